/*
 * Binds each object kind that has a property page to that page's class. A table built once pairs
 * the kind with the class name, the class's type_info and a factory, and RegisterTrxPages hands
 * every pair to the window in table order. Callers must read the table through TrxPageBindings,
 * because it lives in a function-local static built on the first call. Giving a kind a page takes
 * one page<...> line in buildBindings naming the kind, the class and the class name.
 */
#include "app/trxpages.h"

#include "app/trxkinds.h"
#include "editor/configframe.h"
#include "pages/clientsubscrframe.h"
#include "pages/aistpropertyframe.h"
#include "pages/commframe.h"
#include "pages/deviceframe.h"
#include "pages/kompasdeviceframe.h"
#include "pages/kompasframe.h"
#include "pages/granitclientframe.h"
#include "pages/granitframe.h"
#include "pages/granitkpframe.h"
#include "pages/icpdevframe.h"
#include "pages/iecclientframe.h"
#include "pages/iecframe.h"
#include "pages/konuscmnframe.h"
#include "pages/konusframe.h"
#include "pages/konuspupuframe.h"
#include "pages/modbusdeviceframe.h"
#include "pages/modbussubscrframe.h"
#include "pages/modbustcpframe.h"
#include "pages/modemframe.h"
#include "pages/serverframe.h"
#include "pages/serversconvframe.h"
#include "pages/serverslistframe.h"
#include "pages/subscriberfrm.h"
#include "pages/subscriptionfrm.h"
#include "pages/tk113frame.h"
#include "pages/tm512devframe.h"
#include "pages/tm800adevframe.h"

namespace {

// One line of the table below: page<TDeviceFrame>(TrxKind::Tervix, "TDeviceFrame").
template <class Page> TTrxPageBinding page(int kind, const char* className)
{
    // Only the kind and the name come from the caller; the rest comes from the template argument.
    // typeid(Page) refers to a type_info that lives for the whole program, so keeping its address
    // stays valid. The capture-free lambda makes a new Page on every call. It converts to the
    // binding's std::function only when Page* converts to TPropertyFrame*, so any other class
    // fails to compile here. The name is read as Latin-1.
    return TTrxPageBinding{kind, QString::fromLatin1(className), &typeid(Page), [] { return new Page(); }};
}

// The 27 lines here and the 8 kinds without a page together cover all 35 kinds of kTrxKindCount.
// Each kind and each page class appears exactly once.
std::vector<TTrxPageBinding> buildBindings()
{
    // Kind → page class, in the order the pages are registered. Kinds 0, 4, 7, 12, 25, 27, 29 and 33 never
    // have a page; every other kind gets its line here together with its page class.
    return {
        page<TDeviceFrame>(TrxKind::Tervix, "TDeviceFrame"),
        page<TCommFrame>(TrxKind::CommPort, "TCommFrame"),
        page<TModemFrame>(TrxKind::Modem, "TModemFrame"),
        page<TSubscriberFrm>(TrxKind::Subscriber, "TSubscriberFrm"),
        page<TSubscriptionFrm>(TrxKind::Subscription, "TSubscriptionFrm"),
        page<TServerFrame>(TrxKind::Server, "TServerFrame"),
        page<TServersListFrame>(TrxKind::ServersList, "TServersListFrame"),
        page<TClientSubscrFrame>(TrxKind::ClientSubscr, "TClientSubscrFrame"),
        page<TKompasFrame>(TrxKind::KompasRoot, "TKompasFrame"),
        page<TKompasDeviceFrame>(TrxKind::KompasDevice, "TKompasDeviceFrame"),
        page<TServersConvFrame>(TrxKind::ServerConv, "TServersConvFrame"),
        page<TModbusDeviceFrame>(TrxKind::ModbusDevice, "TModbusDeviceFrame"),
        page<TModbusSubscrFrame>(TrxKind::ModbusSubscription, "TModbusSubscrFrame"),
        page<TModbusTCPFrame>(TrxKind::ModbusTCPDevice, "TModbusTCPFrame"),
        page<TAistPropertyFrame>(TrxKind::Aist, "TAistPropertyFrame"),
        page<TTM800ADevFrame>(TrxKind::TM800ADevice, "TTM800ADevFrame"),
        page<TTM512DevFrame>(TrxKind::TM512Device, "TTM512DevFrame"),
        page<TIcpDevFrame>(TrxKind::IcpDevice, "TIcpDevFrame"),
        page<TGranitFrame>(TrxKind::GranitRoot, "TGranitFrame"),
        page<TGranitClientFrame>(TrxKind::GranitPU, "TGranitClientFrame"),
        page<TGranitKPFrame>(TrxKind::GranitKP, "TGranitKPFrame"),
        page<TIecFrame>(TrxKind::IecRoot, "TIecFrame"),
        page<TIecClientFrame>(TrxKind::IecDevice, "TIecClientFrame"),
        page<TTk113Frame>(TrxKind::TK113, "TTk113Frame"),
        page<TKonusCmnFrame>(TrxKind::KonusRoot, "TKonusCmnFrame"),
        page<TKonusFrame>(TrxKind::KonusPu, "TKonusFrame"),
        page<TKonusPuPuFrame>(TrxKind::KonusPuPu, "TKonusPuPuFrame"),
    };
}

} // namespace

const std::vector<TTrxPageBinding>& TrxPageBindings()
{
    // Built on the first call under C++ static-initialization rules, so concurrent first calls
    // wait for that one build. Later calls return the same vector, so references to it stay valid.
    static const std::vector<TTrxPageBinding> bindings = buildBindings();
    return bindings;
}

void RegisterTrxPages(TConfigFrame& frame)
{
    // The window gets the class's type_info rather than ClassName, so ClassName plays no part in
    // registration.
    for (const TTrxPageBinding& binding : TrxPageBindings())
        frame.RegisterPage(binding.Kind, *binding.PageClass, binding.Create);
}
