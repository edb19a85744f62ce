#include "app/trxpages.h"

#include "app/trxkinds.h"
#include "editor/configframe.h"

namespace {

// One line of the table below: page<TDeviceFrame>(TrxKind::Tervix, "TDeviceFrame").
template <class Page> [[maybe_unused]] TTrxPageBinding page(int kind, const char* className)
{
    return TTrxPageBinding{kind, QString::fromLatin1(className), &typeid(Page), [] { return new Page(); }};
}

std::vector<TTrxPageBinding> buildBindings()
{
    // Kind → page class, in the order the pages are registered. Kinds 0, 4, 7, 12, 25, 27, 29 and 33 never
    // have a page; every other kind gets its line here together with its page class.
    return {};
}

} // namespace

const std::vector<TTrxPageBinding>& TrxPageBindings()
{
    static const std::vector<TTrxPageBinding> bindings = buildBindings();
    return bindings;
}

void RegisterTrxPages(TConfigFrame& frame)
{
    for (const TTrxPageBinding& binding : TrxPageBindings())
        frame.RegisterPage(binding.Kind, *binding.PageClass, binding.Create);
}
