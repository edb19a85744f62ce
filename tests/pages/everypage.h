#pragma once

// Every property page and every dialog that edits an object, each with the object it shows in a controller
// filled with distinct values: the rows the page-wide tests run over. A new page gets them by adding its row.

#include "app/trxkinds.h"
#include "model/aist.h"
#include "model/granit.h"
#include "model/iecclients.h"
#include "model/kompas.h"
#include "model/konus.h"
#include "model/modbus.h"
#include "model/servers.h"
#include "model/tervix.h"
#include "model/tm800a.h"
#include "pages/aistpropertyframe.h"
#include "pages/formtuforpunu.h"
#include "pages/kompasdeviceadditionaldialog.h"
#include "support/modelfill.h"
#include "support/pageharness.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollArea>

#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>

namespace everypage {

// Where a page or dialog shows an object, and how its edits are stored and dropped.
class Surface
{
public:
    virtual ~Surface() = default;
    virtual QWidget* root() const = 0;
    // What the shown controls must lie within: the window's page area, or the dialog.
    virtual QWidget* bounds() const = 0;
    // Stores the controls as Apply (or OK) does, edits or not; true when the object took them.
    virtual bool apply() = 0;
    // Shows the object again, dropping what was not stored.
    virtual void reload() = 0;
    virtual QString lastError() const = 0;
};

class PageSurface : public Surface
{
public:
    PageSurface(int kind, TPersistent* object, bool startSize) : m_h(startSize)
    {
        m_h.Bind<TPropertyFrame>(kind, object);
    }
    QWidget* root() const override { return m_h.page(); }
    QWidget* bounds() const override { return m_h.frame()->DialogView()->widget(); }
    bool apply() override
    {
        m_h.frame()->SetPageModified(true);
        return m_h.Apply() && m_h.errors().size() == m_errors;
    }
    void reload() override
    {
        m_errors = m_h.errors().size();
        m_h.frame()->SetPageModified(true);
        m_h.Cancel();
    }
    QString lastError() const override
    {
        const QStringList all = m_h.errors() + m_h.boxes().texts();
        return all.isEmpty() ? QString() : all.last();
    }

private:
    mutable PageHarness m_h;
    qsizetype m_errors = 0;
};

// The dialogs of a KOMPAS device, shown without a loop of their own: OK either accepts or leaves a
// message and the dialog open.
template <class Dialog> class DialogSurface : public Surface
{
public:
    DialogSurface(TKompasDevice& device, QPushButton* Dialog::*ok) : m_device(device), m_ok(ok)
    {
        m_boxes.allowUnanswered();
        reload();
    }
    QWidget* root() const override { return m_dialog.get(); }
    QWidget* bounds() const override { return m_dialog.get(); }
    bool apply() override
    {
        m_dialog->setResult(0);
        (m_dialog.get()->*m_ok)->click();
        QCoreApplication::processEvents();
        if (m_dialog->result() != QDialog::Accepted)
            return false;
        if constexpr (std::is_same_v<Dialog, TKompasDeviceAdditionalDialog>)
            m_dialog->StoreDevice(m_device);
        m_dialog->show();
        return true;
    }
    void reload() override
    {
        if (!m_dialog)
            m_dialog = std::make_unique<Dialog>();
        if constexpr (std::is_same_v<Dialog, TKompasDeviceAdditionalDialog>)
            m_dialog->LoadDevice(m_device);
        else
            m_dialog->LoadDevice(&m_device);
        m_dialog->show();
        QCoreApplication::processEvents();
    }
    QString lastError() const override
    {
        const QStringList all = m_errors.messages() + m_boxes.texts();
        return all.isEmpty() ? QString() : all.last();
    }

private:
    TKompasDevice& m_device;
    QPushButton* Dialog::*m_ok;
    MessageBoxAnswerer m_boxes;
    ExceptionRecorder m_errors;
    std::unique_ptr<Dialog> m_dialog;
};

// A controller filled with distinct values, the object the row's page shows, and the page on it.
using ObjectOf = std::function<TPersistent*(TTervix&)>;
// The page of a kind (kind -1: a dialog) and how to show an object with it, at the window's start size or
// at a roomy one.
struct SurfaceOn
{
    int kind = -1;
    std::function<std::unique_ptr<Surface>(TPersistent*, bool startSize)> make;
};

struct Row
{
    const char* name;
    ObjectOf object;
    SurfaceOn surface;
    // Values the page shows only in a narrower form than the model holds (an item of a list, whole
    // seconds), set after the fill.
    std::function<void(TTervix&)> adjust = nullptr;
    // Controls that choose how the page shows the object and store nothing ("name", or "name/column" for
    // a grid's column), and choices a single edit cannot make valid.
    QStringList viewOnly = {};
};

inline void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

inline SurfaceOn page(int kind)
{
    return {kind, [kind](TPersistent* object, bool startSize) {
                return std::make_unique<PageSurface>(kind, object, startSize);
            }};
}

template <class Dialog> SurfaceOn dialog(QPushButton* Dialog::*ok)
{
    return {-1, [ok](TPersistent* object, bool) {
                return std::make_unique<DialogSurface<Dialog>>(dynamic_cast<TKompasDevice&>(*object), ok);
            }};
}

template <class T> ObjectOf first(T& (TTervix::*collection)())
{
    return [collection](TTervix& t) -> TPersistent* { return (t.*collection)().Items(0); };
}

template <class T> ObjectOf whole(T& (TTervix::*part)())
{
    return [part](TTervix& t) -> TPersistent* { return &(t.*part)(); };
}

inline ObjectOf controller()
{
    return [](TTervix& t) -> TPersistent* { return &t; };
}

inline TKompasDevice* kompasDevice(TTervix& t)
{
    return t.Kompas().Devices().Items(0);
}

// --- Values as the pages can show them

inline void modemAsShown(TTervix& t)
{
    // Whole seconds above the spin's minimum of 30; the three trace flags the page has boxes for.
    t.Modem().SetActivityTimeoutFn2(45000);
    t.Modem().SetTraceFlags(5);
}

inline void kompasDeviceAsShown(TTervix& t)
{
    TKompasDevice& d = *kompasDevice(t);
    d.SetWriteTimeout(7000); // whole seconds
    // Eight TU links per group, TS inversions in ascending order, as the grids hold them.
    d.SetNumGroupsTu(2);
    d.Controls().SetValues({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    d.TSInversions().SetValues({7, 41});
    d.SetBlock(3); // blocks 1..9
    d.SetBlockCount(d.GetRequiredBlockCount());
    for (int i = 0; i < d.KPNUInfo().Count(); ++i) {
        TKompasKPNUInfoItem& item = *d.KPNUInfo().Items(i);
        item.SetTUChannel(quint16(10 + i));
        item.SetChannelCount(quint16(3 + i));
        item.SetHost1(0);
        item.SetHost2(1);
        item.SetHost3(qint16(2 + i));
        item.SetDir1(quint8(1 + i));
        item.SetDir2(0);
        item.SetDir3(0);
        item.SetKPAddress(quint8(20 + i));
        item.SetKPTUChannel(quint16(30 + i));
    }
}

inline void aistAsShown(TTervix& t)
{
    // Entries as the page reads them from its lines: a bit with a flag and a comment, a word converted.
    t.Aist().SetMaxParamTx(20); // the spin takes up to 31
    TAistAddressMap& map = t.Aist().AddressMap();
    map.Clear();
    TAistPropertyFrame::ParseEntry(QStringLiteral("S: 5.3 = 2000, I\t'Ввод 1"), *map.Add());
    TAistPropertyFrame::ParseEntry(QStringLiteral("T: 6 = 1000, R2"), *map.Add());
    TAistAddressMap& recv = t.Aist().AddressMapRecv();
    recv.Clear();
    TAistPropertyFrame::ParseEntry(QStringLiteral("S: 7.8 = 3000"), *recv.Add());
    TAistPropertyFrame::ParseEntry(QStringLiteral("T: 9 = 4000, R3\t'Ввод 2"), *recv.Add());
}

inline void tm800aAsShown(TTervix& t)
{
    // The second subcycle of each direction a TIT one, so that both grids of a direction hold one.
    TTM800ADevice& d = *t.Tm800aDevices().Items(0);
    d.RecvSCycles().Items(1)->SetTsType(false);
    d.SendSCycles().Items(1)->SetTsType(false);
}

inline void tm512AsShown(TTervix& t)
{
    t.Tm512Devices().Items(0)->SetTITGroupCount(4);
    t.Tm512Devices().Items(0)->SetTsConditionValue(1);
}

inline void granitAsShown(TTervix& t)
{
    // The pause after sending and the wait for the modem's answer exclude each other.
    t.GranitClients().SetWaitModemAck(false);
}

inline void iecDeviceAsShown(TTervix& t)
{
    TIecClient& c = *t.IecClients().Items(0);
    // Link addresses 1..254, field sizes as the lists offer them, up to 100 retries, 0 or 1 as the value
    // generated; the serial port is set elsewhere.
    c.SetAddr(200);
    c.SetIO(0);
    c.SetFldCmn(2);
    c.SetFldObj(3);
    c.SetFldCot(2);
    c.SetFldLnk(1);
    c.SetRetries(5);
    c.SetGenTSVal(1);
    c.SetGenReserveTSVal(1);
    // A 104 master shows none of these boxes and stores them cleared.
    c.SetGenerateEIOnReset(false);
    c.SetUseStopIec101(false);
    c.SetStopOn104Offline(false);
    // Address ranges: the map grids hold a source, a local address and a count.
    resetItemFields(c.Map(), {"Source", "SourceBitNo", "LocalBitNo"});
    resetItemFields(c.MapMasterOut(), {"Source", "SourceBitNo", "LocalBitNo"});
    // Transparent and generated polls exclude each other.
    c.SetGeneratePoll(false);
    // One queue of each type in the page's order; the sizes follow the type for a master.
    c.QueueParams().Clear();
    for (int row = 0; row < 5; ++row) {
        TQueueParam& q = *c.QueueParams().Add();
        q.SetQueueType(TQueueType(row + 1));
        q.SetDataClass(qint16(row % 2 + 1));
        q.SetMaxPopCount(qint16(3 + row));
        q.SetSize(row == 4 ? 256 : 512);
        q.SetPriority(0);
        q.SetFlags(0);
    }
}

inline void granitClientAsShown(TTervix& t)
{
    TGranitClient& c = *t.GranitClients().Items(0);
    // Polls not disabled for every device, so that the device's own query mode shows.
    t.GranitClients().SetMasterEmptyCommonPoll(false);
    // The option bits a page has boxes for; a sporadic Granit is one of protocol 3.
    c.SetFlags(0);
    c.SetProto(3);
    for (auto set :
         {&TGranitClient::SetNoModemProto, &TGranitClient::SetBytesRevers, &TGranitClient::SetQueryMeandr,
          &TGranitClient::SetAfbMapTSEnabled, &TGranitClient::SetAfbMapTIEnabled,
          &TGranitClient::SetAllowOfflineTU, &TGranitClient::SetSporadicGranit})
        (c.*set)(true);
    // Hex texts as typed into them.
    c.SetMeandrIn(QStringLiteral("0A1B"));
    c.SetMeandrOut(QStringLiteral("2C"));
    c.SetMessPreamble(QStringLiteral("3D4E5F"));
    c.SetMeandrInEmpty(false);
    c.SetMeandrOutEmpty(false);
    c.SetMessPreambleEmpty(false);
    // One TS group per AFB, none under AFB 0; TIT groups 1..16 in the map.
    c.AfbMapTS().Clear();
    for (int i = 0; i < 16; ++i)
        c.AfbMapTS().Add()->SetValue(i == 0 ? 0 : 17 - i);
    resetItemFields(c.AfbMapTI(), {"Source", "SourceBitNo", "LocalBitNo"});
    for (int i = 0; i < c.AfbMapTI().Count(); ++i) {
        c.AfbMapTI().Items(i)->SetSourceAddress(2 + 3 * i);
        c.AfbMapTI().Items(i)->SetLocalAddress(3 + 3 * i);
        c.AfbMapTI().Items(i)->SetCount(4 + 3 * i);
    }
}

inline void granitKpAsShown(TTervix& t)
{
    granitClientAsShown(t);
    // A control point speaks protocol 0 only.
    t.GranitClients().Items(0)->SetProto(0);
    t.GranitClients().Items(0)->SetSporadicGranit(false);
}

inline void tk113AsShown(TTervix& t)
{
    t.TK113().SetReceiveTimeout(500);
    // The TU delays the device takes.
    for (int i = 0; i < t.TK113().TuTable().Count(); ++i)
        t.TK113().TuTable().Items(i)->SetExecTime(quint16(2000 * (i + 1)));
}

inline void konusAsShown(TTervix& t)
{
    t.KonusDevices().SetRTSActiveValue(0);
    t.KonusDevices().SetRTSPause(200);
}

inline void konusPuAsShown(TTervix& t)
{
    // Block numbers up to 255, TU blocks from 20.
    TKonus& k = *t.KonusDevices().Items(0);
    // Over a radio link the modem protocol is off, and its box shows that.
    t.KonusDevices().SetUseRadio(false);
    k.SetReceiveTimeout(500);
    int number = 20;
    for (TKonusGroups* groups : {&k.TSGroups(), &k.TITGroups(), &k.TUGroups()})
        for (int i = 0; i < groups->Count(); ++i)
            groups->Items(i)->SetGrpNum(quint16(number++));
}

inline void konusPuPuAsShown(TTervix& t)
{
    t.KonusPuPu().SetReceiveTimeout(500);
    // A start (low byte) and a count of 1..8 words (high byte).
    int start = 10;
    for (TKonusPuPuGrp* groups : {&t.KonusPuPu().TSGroups(), &t.KonusPuPu().TITGroups()})
        for (int i = 0; i < groups->Count(); ++i, ++start)
            groups->Items(i)->SetGrpNum(quint16(start + 256 * (start % 8 + 1)));
}

// The same objects in the other modes their pages know, where other controls are on show.

inline void kompasDevicePolledAsShown(TTervix& t)
{
    kompasDeviceAsShown(t);
    t.Kompas().SetMode(KompasModePoll);
}

inline void aistBothWaysAsShown(TTervix& t)
{
    aistAsShown(t);
    t.Aist().SetMode(AistModeClientServer);
}

inline void granitOwnPollsAsShown(TTervix& t)
{
    granitClientAsShown(t);
    t.GranitClients().SetMasterCommonPollPeriod(0);
}

inline void iec101AsShown(TTervix& t)
{
    iecDeviceAsShown(t);
    TIecClient& c = *t.IecClients().Items(0);
    c.SetLan(false);
    // A 101 master has no 104 connection to break off.
    c.SetUseStopIec101(true);
    c.SetStopOn104Offline(true);
    c.SetStopIec104ByAIST(false);
    c.SetStopIec104ByTK113(false);
    c.SetStopIec104ByTM800A(false);
    c.SetIec104ForceSendAck(false);
    c.SetGenerateReserveTS(false);
}

const Row kRows[] = {
    {"Controller", controller(), page(TrxKind::Tervix)},
    {"SerialPort", whole(&TTervix::CommPort), page(TrxKind::CommPort)},
    {"Modem", whole(&TTervix::Modem), page(TrxKind::Modem), modemAsShown},
    {"Subscriber", first(&TTervix::Subscribers), page(TrxKind::Subscriber)},
    {"Subscription",
     [](TTervix& t) -> TPersistent* { return t.Subscribers().Items(0)->Subscriptions().Items(0); },
     page(TrxKind::Subscription)},
    {"Server", first(&TTervix::Servers), page(TrxKind::Server)},
    {"ServersList", controller(), page(TrxKind::ServersList)},
    {"ClientSubscription",
     [](TTervix& t) -> TPersistent* { return t.Servers().Items(0)->Subscrs().Items(0); },
     page(TrxKind::ClientSubscr)},
    {"ClientSubscriptionRange",
     [](TTervix& t) -> TPersistent* { return t.Servers().Items(0)->Subscrs().Items(0); },
     page(TrxKind::ClientSubscr),
     [](TTervix& t) { t.Servers().Items(0)->Subscrs().Items(0)->SetKind(CSKindRange); }},
    {"Kompas", controller(), page(TrxKind::KompasRoot)},
    {"KompasDevice", [](TTervix& t) -> TPersistent* { return kompasDevice(t); }, page(TrxKind::KompasDevice),
     kompasDeviceAsShown},
    {"KompasDevicePolled", [](TTervix& t) -> TPersistent* { return kompasDevice(t); },
     page(TrxKind::KompasDevice), kompasDevicePolledAsShown},
    // The box only switches the notation of the TU links.
    {"KompasDeviceMore",
     [](TTervix& t) -> TPersistent* { return kompasDevice(t); },
     dialog(&TKompasDeviceAdditionalDialog::Button1),
     kompasDeviceAsShown,
     {"ShowGroupsCheck"}},
    {"KompasPuNu", [](TTervix& t) -> TPersistent* { return kompasDevice(t); },
     dialog(&TFormTUForPUNU::Button2), kompasDeviceAsShown},
    // A conversion tester, and the caption that follows the conversion number typed beside it.
    {"ServersConversion",
     controller(),
     page(TrxKind::ServerConv),
     nullptr,
     {"ComboBoxConvTest", "EditValIr", "EditValEU", "GridChan/4"}},
    {"ModbusDevice", [](TTervix& t) -> TPersistent* { return t.Modbus().Devices().Items(0); },
     page(TrxKind::ModbusDevice)},
    {"ModbusSubscription",
     [](TTervix& t) -> TPersistent* { return t.Modbus().Devices().Items(0)->Subscrs().Items(0); },
     page(TrxKind::ModbusSubscription)},
    {"ModbusTcp", first(&TTervix::ModbusTCPDevices), page(TrxKind::ModbusTCPDevice)},
    {"Aist", controller(), page(TrxKind::Aist), aistAsShown},
    {"AistBothWays", controller(), page(TrxKind::Aist), aistBothWaysAsShown},
    {"TM800A", first(&TTervix::Tm800aDevices), page(TrxKind::TM800ADevice), tm800aAsShown},
    {"TM512", first(&TTervix::Tm512Devices), page(TrxKind::TM512Device), tm512AsShown},
    {"Icp", first(&TTervix::IcpDevices), page(TrxKind::IcpDevice)},
    {"Granit", whole(&TTervix::GranitClients), page(TrxKind::GranitRoot), granitAsShown},
    {"GranitPu", first(&TTervix::GranitClients), page(TrxKind::GranitPU), granitClientAsShown},
    {"GranitPuOwnPolls", first(&TTervix::GranitClients), page(TrxKind::GranitPU), granitOwnPollsAsShown},
    {"GranitKp", first(&TTervix::GranitClients), page(TrxKind::GranitKP), granitKpAsShown},
    {"Iec", whole(&TTervix::IecClients), page(TrxKind::IecRoot)},
    {"IecDevice", first(&TTervix::IecClients), page(TrxKind::IecDevice), iecDeviceAsShown},
    {"IecDevice101", first(&TTervix::IecClients), page(TrxKind::IecDevice), iec101AsShown},
    // The TK-112 TU type takes a delay of 1 ms only: its table has to change with it.
    {"Tk113", whole(&TTervix::TK113), page(TrxKind::TK113), tk113AsShown, {"RadioButtonTk112Tu"}},
    {"Konus", whole(&TTervix::KonusDevices), page(TrxKind::KonusRoot), konusAsShown},
    {"KonusPu", first(&TTervix::KonusDevices), page(TrxKind::KonusPu), konusPuAsShown},
    {"KonusPuPu", whole(&TTervix::KonusPuPu), page(TrxKind::KonusPuPu), konusPuPuAsShown},
};

} // namespace everypage
