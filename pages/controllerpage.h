#pragma once

#include <QString>

// What the main window asks of the controller page while it is the page on show: the online watch has
// learnt a new model of the controller, or an IP change gave the controller a new address. The main
// window finds the shown page through Page() and asks it with a dynamic_cast; no other page takes part.
class IControllerPage
{
public:
    virtual ~IControllerPage() = default;

    // Shows the bound controller's model again (the watch changed it).
    virtual void ShowModel() = 0;
    // Puts the new address into the address edit and applies the page as the user's Apply button would.
    virtual void TakeNewAddress(const QString& address) = 0;
};
