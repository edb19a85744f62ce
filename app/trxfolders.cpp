/*
 * Builds the configuration tree's folders over a controller document. The root lists the
 * controllers, and each controller folder adds a fixed set of child folders for its ports, device
 * lists, subscribers and servers. Item folders create their own children from the model's
 * collections when loaded. Every folder keeps only a pointer to its model object and reads
 * captions and column text from it at call time, so rows show current values. The
 * trxfolders_detail helpers free and move collection items for the generic folders of the header,
 * and the free functions find the selected controller, caption controllers and decide which rows
 * draw grey.
 */
#include "app/trxfolders.h"

#include "editor/collectionfolder.h"
#include "editor/configframe.h"
#include "model/document.h"
#include "model/sysutils.h"

namespace {

const QString kNoAddress = QStringLiteral("Без адреса");
const QString kSubscriberCaption = QStringLiteral("%s : %d");
const QString kRangeCaption = QStringLiteral("%d-%d");
const QString kClientSubscrCaption = QStringLiteral("(%d-%d) -> (%d-%d)");
const QString kKompasDeviceCaption = QStringLiteral("Устройство КП %d");
const QString kKompasDisabled = QStringLiteral(" (отключено)");
const QString kKompasListening = QStringLiteral(" (прослушка)");
const QString kKompasSimulating = QStringLiteral(" (имитация)");
const QString kModbusDeviceCaption = QStringLiteral("Устройство %d");
const QString kModbusSubscriptionCaption = QStringLiteral("%s (%d-%d) <- (%d-%d)");
const QString kCoils = QStringLiteral("Биты");
const QString kHoldingRegisters = QStringLiteral("Регистры");
const QString kKonusPuCaption = QStringLiteral("Конус ПУ: %d");
const QString kKonusPuPuCaption = QStringLiteral("Конус ПУ-ПУ");

using trxfolders_detail::addItemFolders;

// Takes qint64 so that int model values widen without loss before being formatted in decimal.
QString number(qint64 value)
{
    return QString::number(value);
}

// The first column of a list never stays empty: a row without a value of its own there shows its caption.
QString orCaption(const QString& text, const TCustomFolder& folder)
{
    return text.isEmpty() ? folder.GetCaption() : text;
}

// Any location type other than a coil is named as holding registers.
QString locationTypeName(TModbusLocationType type)
{
    return type == TModbusLocationType::Coil ? kCoils : kHoldingRegisters;
}

// The bytes of local memory a Modbus subscription fills: the controller keeps the size in one byte.
int modbusLocalBytes(const TModbusSubscription& s)
{
    const int count = s.Count();
    // Coils pack eight to a byte, so 20 coils give 19/8+1 = 3 bytes, and 0 coils give 1 because
    // -1/8 truncates to 0. Registers take two bytes each after the count is cut to one byte, so 10
    // registers give 20 bytes, while 200 give 400, which the final modulo reduces to 144.
    const int bytes = s.LocationType() == TModbusLocationType::Coil ? (count - 1) / 8 + 1 : 2 * (count % 256);
    return bytes % 256;
}

} // namespace

namespace trxfolders_detail {

void freeItem(TCollectionItem* item)
{
    // Deletes through the owning collection by index. An item that belongs to no collection is
    // left untouched.
    if (TCollection* collection = item->Collection())
        collection->Delete(collection->IndexOf(item));
}

bool canMoveItem(const TCollectionItem* item, int delta)
{
    const TCollection* collection = item->Collection();
    // A zero delta counts as no move.
    if (!collection || delta == 0)
        return false;
    // The target index is computed in 64 bits so that index plus a large delta cannot overflow
    // int. At index 0, delta -1 gives -1, which is outside, so the result is false. At index 2 of
    // 5, delta 2 gives 4, which is inside.
    const qint64 index = qint64(collection->IndexOf(item)) + delta;
    return index >= 0 && index < collection->Count();
}

void moveItem(TCollectionItem* item, int delta)
{
    // The check is repeated here, so a caller that skips CanMoveItem still never hands SetIndex a
    // place outside the collection.
    if (canMoveItem(item, delta))
        item->SetIndex(item->Collection()->IndexOf(item) + delta);
}

} // namespace trxfolders_detail

// --- Root and controller

TTrxCommonFolder::TTrxCommonFolder(TConfigFrame* frame, TTervixDoc* document)
    : TRootFolder(frame, TrxKind::Common), m_document(document)
{
}

void TTrxCommonFolder::LoadSubfolders()
{
    // The base folders load first, then one controller folder per document controller. Without a
    // document the root keeps only what the base loads.
    TRootFolder::LoadSubfolders();
    if (m_document)
        addItemFolders<TTervixFolder>(this, m_document->Tervixs());
}

TTervixFolder::TTervixFolder(TCustomFolder* parent, TTervix* controller)
    : TTrxOrderedFolder(parent, TrxKind::Tervix, controller)
{
}

QString TTervixFolder::GetCaption() const
{
    // Shares TervixCaption, so the tree caption and other callers show a controller under the same
    // text.
    return TervixCaption(*Data());
}

QString TTervixFolder::GetColumnText(int id) const
{
    // An empty address shows "Без адреса" in the IP column, the same text TervixCaption falls back
    // to last.
    if (id == TrxColumn::IP)
        return Data()->SourceIP().isEmpty() ? kNoAddress : Data()->SourceIP();
    return TTrxItemFolder::GetColumnText(id);
}

void TTervixFolder::LoadSubfolders()
{
    TTrxItemFolder::LoadSubfolders();
    TTervix* c = Data();
    // Children appear in this fixed order. The Modbus TCP list comes last and uses the editor's
    // generic collection folder instead of a class of this file.
    NewFolder<TTrxCommFolder>(this, &c->CommPort());
    NewFolder<TModemFolder>(this, &c->Modem());
    NewFolder<TTrxKompasRoot>(this, c);
    NewFolder<TIecRootFolder>(this, &c->IecClients());
    NewFolder<TGranitFolder>(this, &c->GranitClients());
    NewFolder<TKonusRootFolder>(this, &c->KonusDevices());
    NewFolder<TTM800AFolder>(this, &c->Tm800aDevices());
    NewFolder<TTM512Folder>(this, &c->Tm512Devices());
    NewFolder<TIcpFolder>(this, &c->IcpDevices());
    NewFolder<TTK113Folder>(this, &c->TK113());
    NewFolder<TKonusPuPuFolder>(this, &c->KonusPuPu());
    NewFolder<TAistFolder>(this, c);
    NewFolder<TTrxSubscrRootFolder>(this, c);
    NewFolder<TServerGroupFolder>(this, c);
    addCollectionFolder(this, c->ModbusTCPDevices(), TrxKind::ModbusTCPRoot, TrxKind::ModbusTCPDevice);
}

void TTervixFolder::Delete()
{
    // The window hears of the deletion before the base frees the controller, so it can drop its
    // pointers while they still point at a live object. A frame that is no observer is not told.
    if (auto* observer = dynamic_cast<TControllerObserver*>(GetFrame()))
        observer->ControllerDeleting(Data());
    TTrxItemFolder::Delete();
}

// --- IEC devices

TIecDeviceFolder::TIecDeviceFolder(TCustomFolder* parent, TCollectionItem* device)
    : TCollectionItemFolder(parent, TrxKind::IecDevice, device)
{
}

QString TIecDeviceFolder::GetColumnText(int id) const
{
    const auto* device = dynamic_cast<const TIecClient*>(Item());
    // An item that is no IEC client falls back to the generic columns.
    if (!device)
        return TCollectionItemFolder::GetColumnText(id);
    // A device on a serial line has neither address nor port on the network: its caption names it.
    if (!device->Lan())
        return TCollectionItemFolder::GetColumnText(id);
    // The list of "Устройства МЭК 60870" heads its first column (the name column) "IP".
    switch (id) {
    case TrxColumn::Name:
        // An empty IP shows the caption, so the name column never stays blank.
        return orCaption(device->IP(), *this);
    case TrxColumn::Port:
        return number(device->Port());
    default:
        return TCollectionItemFolder::GetColumnText(id);
    }
}

TIecRootFolder::TIecRootFolder(TCustomFolder* parent, TIecClients* devices)
    : TCollectionFolder(parent, TrxKind::IecRoot, TrxKind::IecDevice, devices)
{
}

TCustomFolder* TIecRootFolder::CreateItemFolder(TCollectionItem* item)
{
    // The generic collection folder calls this for each of its items, which is how IEC rows get
    // the network columns above.
    return NewFolder<TIecDeviceFolder>(this, item);
}

// --- Subscribers

TTrxSubscrRootFolder::TTrxSubscrRootFolder(TCustomFolder* parent, TTervix* controller)
    : TTrxFolderOf(parent, TrxKind::SubscrRoot, controller)
{
}

bool TTrxSubscrRootFolder::HasSubfolders() const
{
    // The folder is always added under a controller but offers to expand only when the controller
    // has subscribers.
    return Data()->Subscribers().Count() > 0;
}

void TTrxSubscrRootFolder::LoadSubfolders()
{
    TTrxFolderOf::LoadSubfolders();
    addItemFolders<TSubscriberFolder>(this, Data()->Subscribers());
}

TSubscriberFolder::TSubscriberFolder(TCustomFolder* parent, TSubscriber* data)
    : TTrxItemFolder(parent, TrxKind::Subscriber, data)
{
}

QString TSubscriberFolder::GetCaption() const
{
    // A name wins. An unnamed subscriber is captioned with its address and port.
    if (!Data()->Name().isEmpty())
        return Data()->Name();
    return Format(kSubscriberCaption, Data()->IP(), Data()->Port());
}

bool TSubscriberFolder::HasSubfolders() const
{
    return Data()->Subscriptions().Count() > 0;
}

QString TSubscriberFolder::GetColumnText(int id) const
{
    switch (id) {
    case TrxColumn::IP:
        return orCaption(Data()->IP(), *this);
    case TrxColumn::Port:
        return number(Data()->Port());
    default:
        return TTrxItemFolder::GetColumnText(id);
    }
}

void TSubscriberFolder::LoadSubfolders()
{
    TTrxItemFolder::LoadSubfolders();
    addItemFolders<TSubscriptionFolder>(this, Data()->Subscriptions());
}

void TSubscriberFolder::Rename(const QString& newName)
{
    // The model name is set first, so the caption, which reads that name, already reflects it when
    // the base rename runs. An empty name makes the caption fall back to address and port.
    Data()->SetName(newName);
    TTrxItemFolder::Rename(newName);
}

TSubscriptionFolder::TSubscriptionFolder(TCustomFolder* parent, TSubscription* data)
    : TTrxItemFolder(parent, TrxKind::Subscription, data)
{
}

QString TSubscriptionFolder::GetCaption() const
{
    // Both values are 32-bit numbers from the document: their sum may not fit 32 bits.
    const qint64 start = Data()->StartingAddress();
    // A start of 10 with a count of 5 gives "10-14". With a count of 0 the end is start - 1.
    return Format(kRangeCaption, start, start + Data()->Count() - 1);
}

QString TSubscriptionFolder::GetColumnText(int id) const
{
    switch (id) {
    case TrxColumn::Address:
        return number(Data()->StartingAddress());
    case TrxColumn::Count:
        return number(Data()->Count());
    default:
        return TTrxItemFolder::GetColumnText(id);
    }
}

// --- Servers

TServerGroupFolder::TServerGroupFolder(TCustomFolder* parent, TTervix* controller)
    : TTrxFolderOf(parent, TrxKind::ServerGroup, controller)
{
}

void TServerGroupFolder::LoadSubfolders()
{
    TTrxFolderOf::LoadSubfolders();
    // The signal list and the conversions always come before the servers. Since HasSubfolders is
    // always true, the group expands even without servers.
    NewFolder<TServersListFolder>(this, Data());
    NewFolder<TServerConvFolder>(this, Data());
    addItemFolders<TServerFolder>(this, Data()->Servers());
}

TServerFolder::TServerFolder(TCustomFolder* parent, TServer* data)
    : TTrxItemFolder(parent, TrxKind::Server, data)
{
}

QString TServerFolder::GetCaption() const
{
    // A server has no name to prefer: the caption is always the address, " : ", then the port.
    return Data()->IP() + QStringLiteral(" : ") + number(Data()->Port());
}

bool TServerFolder::HasSubfolders() const
{
    return Data()->Subscrs().Count() > 0;
}

QString TServerFolder::GetColumnText(int id) const
{
    switch (id) {
    case TrxColumn::IP:
        return orCaption(Data()->IP(), *this);
    case TrxColumn::Port:
        return number(Data()->Port());
    default:
        return TTrxItemFolder::GetColumnText(id);
    }
}

void TServerFolder::LoadSubfolders()
{
    TTrxItemFolder::LoadSubfolders();
    addItemFolders<TClientSubscrFolder>(this, Data()->Subscrs());
}

TClientSubscrFolder::TClientSubscrFolder(TCustomFolder* parent, TClientSubscr* data)
    : TTrxItemFolder(parent, TrxKind::ClientSubscr, data)
{
}

QString TClientSubscrFolder::GetCaption() const
{
    const int s = Data()->StartingAddress();
    const int t = Data()->TargetAddress();
    const int c = Data()->Count();
    // The same count sizes both ranges: s=100, t=200, c=4 gives "(100-103) -> (200-203)".
    return Format(kClientSubscrCaption, s, s + c - 1, t, t + c - 1);
}

QString TClientSubscrFolder::GetColumnText(int id) const
{
    switch (id) {
    case TrxColumn::Address:
        return number(Data()->StartingAddress());
    case TrxColumn::Count:
        return number(Data()->Count());
    case TrxColumn::TargetAddress:
        return number(Data()->TargetAddress());
    default:
        return TTrxItemFolder::GetColumnText(id);
    }
}

// --- KOMPAS TM 1.1

TTrxKompasRoot::TTrxKompasRoot(TCustomFolder* parent, TTervix* controller)
    : TTrxFolderOf(parent, TrxKind::KompasRoot, controller)
{
}

bool TTrxKompasRoot::HasSubfolders() const
{
    return Data()->Kompas().Devices().Count() > 0;
}

void TTrxKompasRoot::LoadSubfolders()
{
    TTrxFolderOf::LoadSubfolders();
    addItemFolders<TKompasDeviceFolder>(this, Data()->Kompas().Devices());
}

TKompasDeviceFolder::TKompasDeviceFolder(TCustomFolder* parent, TKompasDevice* data)
    : TTrxOrderedFolder(parent, TrxKind::KompasDevice, data)
{
}

QString TKompasDeviceFolder::GetCaption() const
{
    const TKompasDevice* device = Data();
    QString text =
        device->Name().isEmpty() ? Format(kKompasDeviceCaption, device->Address()) : device->Name();
    // Disabled wins and ends the caption, so a disabled device never shows a mode mark. An unnamed
    // device at address 5 that is disabled reads "Устройство КП 5 (отключено)".
    if (device->Disabled())
        return text + kKompasDisabled;
    // The driver is reached through the owner of the device's collection. A device outside a
    // KOMPAS device list gets no mode mark.
    const auto* devices = dynamic_cast<const TKompasDevices*>(device->Collection());
    const TKompasProps* driver = devices ? devices->Owner() : nullptr;
    // Listening is checked before simulation, so a driver in both states shows only the listening
    // mark.
    if (driver && driver->ListenMode())
        text += kKompasListening;
    else if (driver && driver->Mode() == KompasModeSimulate)
        text += kKompasSimulating;
    return text;
}

QString TKompasDeviceFolder::GetColumnText(int id) const
{
    if (id == TrxColumn::Address)
        return number(Data()->Address());
    return TTrxItemFolder::GetColumnText(id);
}

// --- Modbus RTU (never part of the tree; the classes serve the kinds)

TModbusDeviceFolder::TModbusDeviceFolder(TCustomFolder* parent, TModbusDevice* data)
    : TTrxItemFolder(parent, TrxKind::ModbusDevice, data)
{
}

QString TModbusDeviceFolder::GetCaption() const
{
    return Format(kModbusDeviceCaption, Data()->Address());
}

bool TModbusDeviceFolder::HasSubfolders() const
{
    return Data()->Subscrs().Count() > 0;
}

QString TModbusDeviceFolder::GetColumnText(int id) const
{
    if (id == TrxColumn::Address)
        return number(Data()->Address());
    return TTrxItemFolder::GetColumnText(id);
}

void TModbusDeviceFolder::LoadSubfolders()
{
    TTrxItemFolder::LoadSubfolders();
    addItemFolders<TModbusSubscriptionFolder>(this, Data()->Subscrs());
}

TModbusSubscriptionFolder::TModbusSubscriptionFolder(TCustomFolder* parent, TModbusSubscription* data)
    : TTrxItemFolder(parent, TrxKind::ModbusSubscription, data)
{
}

QString TModbusSubscriptionFolder::GetCaption() const
{
    const TModbusSubscription* s = Data();
    const int start = s->StartingAddress();
    const int source = s->SourceAddress();
    // The left range counts Modbus items, while the right one counts local bytes from
    // SourceAddress. For example, holding registers from 40, count 10, source 0 give "Регистры
    // (40-49) <- (0-19)".
    return Format(kModbusSubscriptionCaption, locationTypeName(s->LocationType()), start,
                  start + s->Count() - 1, source, source + modbusLocalBytes(*s) - 1);
}

QString TModbusSubscriptionFolder::GetColumnText(int id) const
{
    switch (id) {
    case TrxColumn::Address:
        return number(Data()->StartingAddress());
    case TrxColumn::Count:
        return number(Data()->Count());
    case TrxColumn::SourceAddress:
        return number(Data()->SourceAddress());
    case TrxColumn::LocationType:
        return locationTypeName(Data()->LocationType());
    default:
        return TTrxItemFolder::GetColumnText(id);
    }
}

// --- Granit

void TGranitFolder::LoadSubfolders()
{
    TTrxDevicesFolder::LoadSubfolders();
    for (int i = 0; i < Data()->Count(); ++i) {
        TGranitClient* device = Data()->Items(i);
        // PU and KP devices stay interleaved in list order. Only the folder class, and with it the
        // kind, follows Slave.
        if (device->Slave())
            NewFolder<TGranitKPFolder>(this, device);
        else
            NewFolder<TGranitPUFolder>(this, device);
    }
}

TGranitClientFolder::TGranitClientFolder(TCustomFolder* parent, int kind, TGranitClient* data)
    : TTrxOrderedFolder(parent, kind, data)
{
}

QString TGranitClientFolder::GetCaption() const
{
    return Data()->GetDisplayName();
}

QString TGranitClientFolder::GetColumnText(int id) const
{
    // The list of "Устройства ГРАНИТ" has the address column only; the display name holds the address.
    if (id == TrxColumn::Address)
        return Data()->GetDisplayName();
    return TTrxItemFolder::GetColumnText(id);
}

TGranitPUFolder::TGranitPUFolder(TCustomFolder* parent, TGranitClient* data)
    : TGranitClientFolder(parent, TrxKind::GranitPU, data)
{
}

TGranitKPFolder::TGranitKPFolder(TCustomFolder* parent, TGranitClient* data)
    : TGranitClientFolder(parent, TrxKind::GranitKP, data)
{
}

// --- Konus

TKonusPuFolder::TKonusPuFolder(TCustomFolder* parent, TKonus* data)
    : TTrxOrderedFolder(parent, TrxKind::KonusPu, data)
{
}

QString TKonusPuFolder::GetCaption() const
{
    return Format(kKonusPuCaption, Data()->KpAddr());
}

QString TKonusPuPuFolder::GetCaption() const
{
    return kKonusPuPuCaption;
}

// --- Free functions

TTervix* GetSelectedController(const TCustomFolder* current)
{
    // Walks up through the parents, so a folder deep inside a controller, such as a subscription,
    // resolves to that controller.
    for (const TCustomFolder* f = current; f; f = f->Parent()) {
        if (const auto* controllerFolder = dynamic_cast<const TTervixFolder*>(f))
            return controllerFolder->Data();
    }
    return nullptr;
}

QString TervixCaption(const TTervix& controller)
{
    // The name comes first, then the address, then the fixed text.
    if (!controller.Name().isEmpty())
        return controller.Name();
    if (!controller.SourceIP().isEmpty())
        return controller.SourceIP();
    return kNoAddress;
}

bool IsFolderDimmed(const TCustomFolder* folder)
{
    // The checks run in order and stop at the first class that matches. Any other folder, null
    // included, is never dimmed.
    if (const auto* f = dynamic_cast<const TTervixFolder*>(folder))
        return !f->Data()->Online();
    if (const auto* f = dynamic_cast<const TSubscriberFolder*>(folder))
        return f->Data()->Disabled();
    if (const auto* f = dynamic_cast<const TKompasDeviceFolder*>(folder))
        return f->Data()->Disabled();
    if (const auto* f = dynamic_cast<const TModbusDeviceFolder*>(folder))
        return f->Data()->Disabled();
    return false;
}

void addCollectionFolder(TTervixFolder* controllerFolder, TCollection& collection, int kind, int itemKind)
{
    // NewFolder makes the new folder the controller folder's child, after the children added
    // before it.
    NewFolder<TCollectionFolder>(controllerFolder, kind, itemKind, &collection);
}
