#include "app/trxpages.h"

#include "app/trxkinds.h"
#include "editor/configframe.h"
#include "pages/commframe.h"
#include "pages/deviceframe.h"
#include "pages/granitclientframe.h"
#include "pages/granitframe.h"
#include "pages/granitkpframe.h"
#include "pages/iecframe.h"
#include "pages/iecclientframe.h"
#include "pages/konuscmnframe.h"
#include "pages/konusframe.h"
#include "pages/konuspupuframe.h"
#include "pages/modemframe.h"
#include "pages/serverframe.h"
#include "pages/serverslistframe.h"
#include "pages/subscriberfrm.h"
#include "pages/subscriptionfrm.h"
#include "pages/tk113frame.h"

namespace {

// One line of the table below: page<TDeviceFrame>(TrxKind::Tervix, "TDeviceFrame").
template <class Page> TTrxPageBinding page(int kind, const char* className)
{
    return TTrxPageBinding{kind, QString::fromLatin1(className), &typeid(Page), [] { return new Page(); }};
}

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
    static const std::vector<TTrxPageBinding> bindings = buildBindings();
    return bindings;
}

void RegisterTrxPages(TConfigFrame& frame)
{
    for (const TTrxPageBinding& binding : TrxPageBindings())
        frame.RegisterPage(binding.Kind, *binding.PageClass, binding.Create);
}
