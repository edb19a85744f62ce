#pragma once

#include <QString>

#include <functional>
#include <typeinfo>
#include <vector>

class TConfigFrame;
class TPropertyFrame;

// The property page of one object kind: its class (one instance serves every kind bound to the class) and
// how to make it.
struct TTrxPageBinding
{
    int Kind = 0;
    // The class name the kind table names for the kind.
    QString ClassName;
    const std::type_info* PageClass = nullptr;
    std::function<TPropertyFrame*()> Create;
};

// Every kind that has a page, in registration order. A kind missing here shows no page.
const std::vector<TTrxPageBinding>& TrxPageBindings();

// Registers the pages of TrxPageBindings on the window.
void RegisterTrxPages(TConfigFrame& frame);
