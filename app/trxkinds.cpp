/*
 * Builds the tables of object kinds and list views for the editor, registers them with the editor
 * window, and creates and copies the document items behind tree folders. TrxKinds and TrxViews
 * build their tables once, on first call, and every later call returns the same table.
 * RegisterTrxObjects registers every kind, then the creation rules, then one view per table entry.
 * CreateTrxObject and CopyTrxObject add an item to the document and build its folder. Whenever
 * building the folder or filling the copy fails, they free the item again, so a failed command
 * leaves the document as it was.
 */
#include "app/trxkinds.h"

#include "app/trxfolders.h"
#include "editor/collectionfolder.h"
#include "editor/listview.h"
#include "editor/messages.h"
#include "model/document.h"
#include "model/sysutils.h"

#include <QLocale>
#include <QTreeView>

#include <algorithm>

namespace {

using namespace TrxKind;

// The one %s takes a date in the system locale's short format (TervixCopySuffix).
const QString kCopySuffix = QStringLiteral("(Копия от %s)");
// In each copy error the first %s is the source's name and the second the reason (assignCopy).
const QString kTervixCopyError = QStringLiteral("Ошибка создания копии Тервикса \"%s\": %s");
const QString kKompasCopyError = QStringLiteral("Ошибка создания копии Компас-устройства \"%s\": %s");
const QString kIecCopyError = QStringLiteral("Ошибка создания копии МЭК-устройства \"%s\": %s");

// Each entry gives a kind number, its caption, its image index, the kinds it may be created under,
// its creation group and the name of its property page. The entries are returned in the order
// listed.
std::vector<TTrxKindInfo> buildKinds()
{
    auto kind = [](int number, const char* caption, int image, std::vector<int> parents = {}, int group = 0,
                   const char* page = "") {
        TTrxKindInfo info;
        info.Kind = number;
        info.Caption = QString::fromUtf8(caption);
        info.ImageIndex = image;
        // A kind with no parent kinds always gets group 0, whatever group is passed; for example,
        // CommPort passes {} and 0 and ends up with group 0.
        info.Group = parents.empty() ? 0 : group;
        info.ParentKinds = std::move(parents);
        info.PageClass = QString::fromLatin1(page);
        return info;
    };
    // Registration order; kinds 10 and 21 may be "created" under themselves only to be refused.
    return {
        kind(Common, "Контроллеры", 8),
        kind(Tervix, "Контроллер", 6, {Common}, 0, "TDeviceFrame"),
        kind(SubscrRoot, "Подписчики данных", 8),
        kind(Subscriber, "Подписчик", 1, {SubscrRoot}, 1, "TSubscriberFrm"),
        kind(Subscription, "Подписка", 2, {Subscriber}, 1, "TSubscriptionFrm"),
        kind(KompasRoot, "Устройства КП", 8, {KompasRoot}, 7, "TKompasFrame"),
        kind(KompasDevice, "Устройство КП КОМПАС ТМ 1.1", 9, {KompasRoot}, 3, "TKompasDeviceFrame"),
        kind(CommPort, "COM-порт", 5, {}, 0, "TCommFrame"),
        kind(Modem, "Модем", 7, {}, 0, "TModemFrame"),
        kind(ServerGroup, "Поставщики данных", 8),
        kind(Server, "Поставщик", 1, {ServerGroup}, 2, "TServerFrame"),
        kind(ServersList, "Сигналы списком", 1, {}, 0, "TServersListFrame"),
        kind(ServerConv, "Преобразования сигналов", 1, {}, 0, "TServersConvFrame"),
        kind(ClientSubscr, "Клиентская подписка", 2, {Server}, 2, "TClientSubscrFrame"),
        kind(ModbusRoot, "Устройства MODBUS", 8),
        kind(ModbusDevice, "Устройство MODBUS", 9, {ModbusRoot}, 4, "TModbusDeviceFrame"),
        kind(ModbusSubscription, "Подписка MODBUS", 2, {ModbusDevice}, 4, "TModbusSubscrFrame"),
        kind(Aist, "Аист", 8, {}, 0, "TAistPropertyFrame"),
        kind(IecRoot, "Устройства МЭК 60870", 8, {}, 0, "TIecFrame"),
        kind(IecDevice, "Устройство", 1, {IecRoot}, 5, "TIecClientFrame"),
        kind(GranitPU, "ГРАНИТ", 1, {GranitRoot}, 6, "TGranitClientFrame"),
        kind(GranitKP, "КП ГРАНИТ", 1, {GranitRoot}, 6, "TGranitKPFrame"),
        kind(GranitRoot, "Устройства ГРАНИТ", 8, {}, 0, "TGranitFrame"),
        kind(TK113, "Устройства ТК113", 1, {TK113}, 7, "TTk113Frame"),
        kind(KonusRoot, "Устройства КОНУС", 8, {}, 0, "TKonusCmnFrame"),
        kind(KonusPu, "КОНУС ПУ", 1, {KonusRoot}, 8, "TKonusFrame"),
        kind(KonusPuPu, "КОНУС ПУ-ПУ", 7, {}, 0, "TKonusPuPuFrame"),
        kind(TM800ARoot, "Устройства ТМ800А", 8),
        kind(TM800ADevice, "ТМ800А", 1, {TM800ARoot}, 9, "TTM800ADevFrame"),
        kind(TM512Root, "Устройства ТМ512", 8),
        kind(TM512Device, "ТМ512", 1, {TM512Root}, 10, "TTM512DevFrame"),
        kind(IcpRoot, "Устройства ICP", 8),
        kind(IcpDevice, "I-7017", 1, {IcpRoot}, 11, "TIcpDevFrame"),
        kind(ModbusTCPRoot, "Устройства Modbus(tcp)", 8),
        kind(ModbusTCPDevice, "Устройство", 1, {ModbusTCPRoot}, 12, "TModbusTCPFrame"),
    };
}

// Converts the caption from UTF-8, so Cyrillic column titles come out whole.
TColumnDef column(int id, const char* caption, int width, Qt::Alignment alignment)
{
    return TColumnDef{id, QString::fromUtf8(caption), width, alignment};
}

std::vector<TTrxViewInfo> buildViews()
{
    using namespace TrxColumn;
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    // Shared by the subscribers' and the suppliers' views; RegisterTrxObjects widens only the
    // suppliers' copy, so the subscribers' IP column stays at 150.
    const std::vector<TColumnDef> addressPort = {column(IP, "Адрес IP", 150, left),
                                                 column(Port, "Порт", 100, right)};
    // Creation order. Kind 10 first shares the Modbus RTU view, then gets one of its own; kind 12 keeps
    // the shared one.
    return {
        {{TrxKind::Common}, {column(Name, "Имя", 150, left), column(IP, "Адрес IP", 150, left)}},
        {{TrxKind::SubscrRoot}, addressPort},
        {{TrxKind::Subscriber},
         {column(Address, "Начальный адрес", 150, right), column(Count, "Количество", 150, right)}},
        {{TrxKind::KompasRoot, TrxKind::ModbusRoot},
         {column(Name, "Имя", 150, left), column(Address, "Адрес", 100, right)}},
        {{TrxKind::ServerGroup}, addressPort},
        {{TrxKind::Server},
         {column(Address, "Начальный адрес", 120, right), column(Count, "Количество", 120, right),
          column(TargetAddress, "Конечный адрес", 120, right)}},
        {{TrxKind::IecRoot}, {column(Name, "IP", 150, left), column(Port, "Порт", 100, right)}},
        {{TrxKind::GranitRoot}, {column(Address, "Адрес", 150, left)}},
        {{TrxKind::KompasRoot}, {column(Name, "Адрес", 150, left), column(Count, "Группы", 100, right)}},
    };
}

} // namespace

// A function-local static: built once, even with concurrent first calls, and the returned
// reference stays valid for the rest of the program, as do pointers into it.
const std::vector<TTrxKindInfo>& TrxKinds()
{
    static const std::vector<TTrxKindInfo> kinds = buildKinds();
    return kinds;
}

// A linear search that returns the first entry with that number, or null for an unregistered kind;
// the pointer refers into the static table.
const TTrxKindInfo* FindTrxKind(int kind)
{
    const std::vector<TTrxKindInfo>& kinds = TrxKinds();
    const auto it =
        std::find_if(kinds.begin(), kinds.end(), [kind](const TTrxKindInfo& k) { return k.Kind == kind; });
    return it == kinds.end() ? nullptr : &*it;
}

const std::vector<TTrxViewInfo>& TrxViews()
{
    static const std::vector<TTrxViewInfo> views = buildViews();
    return views;
}

// The first loop registers every kind before the second loop names any of them as a parent.
// GranitPU, for example, names GranitRoot, which comes later in the table.
void RegisterTrxObjects(TConfigFrame& frame)
{
    for (const TTrxKindInfo& kind : TrxKinds())
        frame.RegisterObject(kind.Kind, kind.Caption, kind.ImageIndex, kind.ImageIndex);
    for (const TTrxKindInfo& kind : TrxKinds()) {
        if (kind.Creatable())
            frame.RegisterCreation(kind.Kind, kind.ParentKinds, kind.Group);
    }
    // The suppliers' list shows the signal list and the conversions under their kinds' captions: its first
    // column fits them whole, with the picture before them and the item's margins.
    const QTreeView* report = frame.ListView()->ReportView();
    // The width in pixels of the wider of the two captions, in the report view's font.
    int captions = 0;
    for (const int kind : {int(TrxKind::ServersList), int(TrxKind::ServerConv)})
        captions = std::max(captions, report->fontMetrics().horizontalAdvance(FindTrxKind(kind)->Caption));
    // Adds the icon width and 24 pixels for the picture and the item's margins. For example, a
    // 140-pixel caption with a 16-pixel icon gives 180, which beats the IP column's 150.
    const int captionColumn = captions + report->iconSize().width() + 24;
    for (const TTrxViewInfo& view : TrxViews()) {
        // A copy, so that widening a column leaves the static view table unchanged.
        std::vector<TColumnDef> columns = view.Columns;
        // Only views that list ServerGroup are widened, and only their first column, and only ever
        // to a larger width.
        const bool suppliers =
            std::find(view.Kinds.begin(), view.Kinds.end(), int(TrxKind::ServerGroup)) != view.Kinds.end();
        if (suppliers && !columns.empty())
            columns[0].Width = std::max(columns[0].Width, captionColumn);
        // Each table entry gets a view of its own, even when two entries have equal columns.
        frame.AssignView(view.Kinds, frame.CreateView(columns));
    }
}

// --- Creation and copies

namespace {

// The folder of a new or copied item; when the folder cannot be built, the item goes again so that the
// document holds nothing the tree does not show.
template <class Folder, class Item> Folder* addFolder(TCustomFolder* parent, Item* item)
{
    // On failure the item is freed and the original exception is raised again unchanged.
    try {
        return NewFolder<Folder>(parent, item);
    } catch (...) {
        trxfolders_detail::freeItem(item);
        throw;
    }
}

// Kinds that hold one device at most: a second one is not made, and nothing is said.
template <class Folder, class Collection> Folder* addSingleDevice(TCustomFolder* parent, Collection& devices)
{
    // Returns null rather than raising; CreateTrxObject passes this null back to its caller.
    if (devices.Count() > 0)
        return nullptr;
    return addFolder<Folder>(parent, devices.Add());
}

// Marks the new controller's children as loaded and expands its node at once.
TTervixFolder* addControllerFolder(TTrxCommonFolder* root, TTervix* controller)
{
    TTervixFolder* folder = addFolder<TTervixFolder>(root, controller);
    folder->SetSubfoldersLoaded(true);
    folder->SetExpanded(true);
    return folder;
}

TGranitClient* addGranitClient(TGranitClients& devices, bool slave)
{
    // The item is added to the list before its side and defaults are set.
    TGranitClient* device = devices.Add();
    // SetDefaults picks the protocol by the side, so the side comes first.
    device->SetSlave(slave);
    device->SetDefaults();
    return device;
}

// Assigns `source` to the just-added `copy`; on failure frees the copy and raises `message` with the
// source's name and the reason.
template <class Item>
void assignCopy(Item* copy, const Item& source, const QString& message, const QString& name)
{
    // An Exception gives its Message; any other std::exception gives its what() text, read as
    // UTF-8.
    try {
        copy->Assign(source);
    } catch (const std::exception& e) {
        const QString reason = dynamic_cast<const Exception*>(&e) ? static_cast<const Exception&>(e).Message()
                                                                  : QString::fromUtf8(e.what());
        trxfolders_detail::freeItem(copy);
        throw Exception(Format(message, name, reason));
    }
}

} // namespace

// A null parent, or a kind that does not match the parent folder's type, raises kCannotCreate. In
// every case but the single-device kinds the result is a new folder.
TFolder* CreateTrxObject(TCustomFolder* parent, int kind)
{
    if (!parent)
        throw Exception(kCannotCreate);
    // The children are loaded before the object exists; loaded afterwards, they would show it twice.
    parent->SetSubfoldersLoaded(true);
    // The IEC and Modbus TCP devices: a plain new item of the list, whatever the kind asked for.
    if (auto* collection = dynamic_cast<TCollectionFolder*>(parent)) {
        // The item joins the list before its folder exists; if CreateItemFolder raises, the item
        // is freed below.
        TCollectionItem* item = collection->AddItem();
        // A new IEC link starts with the event queues of its role; links read back or loaded keep theirs.
        if (auto* link = dynamic_cast<TIecClient*>(item))
            link->QueueParams().setDefaults(link->Slave());
        try {
            return dynamic_cast<TFolder*>(collection->CreateItemFolder(item));
        } catch (...) {
            trxfolders_detail::freeItem(item);
            throw;
        }
    }
    switch (kind) {
    case Tervix:
        // A common folder without a document breaks out to the final throw.
        if (auto* root = dynamic_cast<TTrxCommonFolder*>(parent); root && root->Document())
            return addControllerFolder(root, root->Document()->Tervixs().Add());
        break;
    case Subscriber:
        if (auto* p = dynamic_cast<TTrxSubscrRootFolder*>(parent))
            return addFolder<TSubscriberFolder>(p, p->Data()->Subscribers().Add());
        break;
    case Subscription:
        if (auto* p = dynamic_cast<TSubscriberFolder*>(parent))
            return addFolder<TSubscriptionFolder>(p, p->Data()->Subscriptions().Add());
        break;
    case Server:
        if (auto* p = dynamic_cast<TServerGroupFolder*>(parent))
            return addFolder<TServerFolder>(p, p->Data()->Servers().Add());
        break;
    case ClientSubscr:
        if (auto* p = dynamic_cast<TServerFolder*>(parent))
            return addFolder<TClientSubscrFolder>(p, p->Data()->Subscrs().Add());
        break;
    case KompasDevice:
        if (auto* p = dynamic_cast<TTrxKompasRoot*>(parent))
            return addFolder<TKompasDeviceFolder>(p, p->Data()->Kompas().Devices().Add());
        break;
    case ModbusDevice:
        // Modbus RTU devices have no folder of their own kind in the tree to be created under.
        if (parent->GetKind() == ModbusRoot) {
            // When no controller is found for this parent, nothing is added and the final throw
            // follows.
            if (TTervix* controller = GetSelectedController(parent))
                return addFolder<TModbusDeviceFolder>(parent, controller->Modbus().Devices().Add());
        }
        break;
    case ModbusSubscription:
        if (auto* p = dynamic_cast<TModbusDeviceFolder*>(parent))
            return addFolder<TModbusSubscriptionFolder>(p, p->Data()->Subscrs().Add());
        break;
    case GranitPU:
    case GranitKP:
        if (auto* p = dynamic_cast<TGranitFolder*>(parent)) {
            // A KP device is the slave side, a PU device the master side.
            if (kind == GranitKP)
                return addFolder<TGranitKPFolder>(p, addGranitClient(*p->Data(), true));
            return addFolder<TGranitPUFolder>(p, addGranitClient(*p->Data(), false));
        }
        break;
    case KonusPu:
        if (auto* p = dynamic_cast<TKonusRootFolder*>(parent))
            return addFolder<TKonusPuFolder>(p, p->Data()->Add());
        break;
    case TM800ADevice:
        // A second TM800A, TM512 or ICP device yields null, not an exception.
        if (auto* p = dynamic_cast<TTM800AFolder*>(parent))
            return addSingleDevice<TTM800ADeviceFolder>(p, *p->Data());
        break;
    case TM512Device:
        if (auto* p = dynamic_cast<TTM512Folder*>(parent))
            return addSingleDevice<TTM512DeviceFolder>(p, *p->Data());
        break;
    case IcpDevice:
        if (auto* p = dynamic_cast<TIcpFolder*>(parent))
            return addSingleDevice<TIcpDeviceFolder>(p, *p->Data());
        break;
    default:
        break;
    }
    // Reached by every break: the parent's type did not suit the kind asked for.
    throw Exception(kCannotCreate);
}

// Only a controller, a Kompas device or an IEC link is copied; anything else, or an unsuitable
// target, raises kCannotCopy.
TCustomFolder* CopyTrxObject(TCustomFolder* folder, TCustomFolder* target)
{
    if (auto* controllerFolder = dynamic_cast<TTervixFolder*>(folder)) {
        // A controller copy ignores target: it goes under the nearest common folder above the
        // source. With no such ancestor, the final throw follows.
        for (TCustomFolder* f = folder->Parent(); f; f = f->Parent()) {
            if (auto* root = dynamic_cast<TTrxCommonFolder*>(f)) {
                root->SetSubfoldersLoaded(true);
                return addControllerFolder(root, CopyTervix(*controllerFolder->Data()));
            }
        }
    } else if (auto* deviceFolder = dynamic_cast<TKompasDeviceFolder*>(folder)) {
        // The Kompas copy joins the target root's device list, not necessarily the source's.
        if (auto* kompasRoot = dynamic_cast<TTrxKompasRoot*>(target)) {
            kompasRoot->SetSubfoldersLoaded(true);
            TKompasDevice* copy =
                CopyKompasDevice(*deviceFolder->Data(), kompasRoot->Data()->Kompas().Devices());
            return addFolder<TKompasDeviceFolder>(kompasRoot, copy);
        }
    } else if (auto* itemFolder = dynamic_cast<TCollectionItemFolder*>(folder)) {
        // Of the generic lists only IEC devices are copied; a Modbus TCP device is refused.
        auto* list = dynamic_cast<TCollectionFolder*>(target);
        const auto* source = dynamic_cast<const TIecClient*>(itemFolder->Item());
        // The copy is added to the source's own list (see CopyIecClient), while its folder is
        // built under target.
        if (list && list->ItemKind() == IecDevice && source) {
            list->SetSubfoldersLoaded(true);
            // The folder caption goes only into the error message when assigning fails.
            TIecClient* copy = CopyIecClient(*source, folder->GetCaption());
            try {
                return list->CreateItemFolder(copy);
            } catch (...) {
                trxfolders_detail::freeItem(copy);
                throw;
            }
        }
    }
    throw Exception(kCannotCopy);
}

QString TervixCopySuffix(const QDate& date)
{
    // Fills the suffix pattern with the date in the system locale's short format.
    return Format(kCopySuffix, QLocale::system().toString(date, QLocale::ShortFormat));
}

TTervix* CopyTervix(const TTervix& source)
{
    TTervixCollection* controllers = source.Tervixs();
    // A controller outside any collection is refused before anything is added.
    if (!controllers)
        throw Exception(kCannotCopy);
    TTervix* copy = controllers->Add();
    assignCopy(copy, source, kTervixCopyError, source.Name());
    // Assign leaves each IEC link's event queues as they were: the copy's links hold their sources'.
    for (int i = 0; i < copy->IecClients().Count() && i < source.IecClients().Count(); ++i)
        copy->IecClients().Items(i)->SetQueueParams(source.IecClients().Items(i)->QueueParams());
    const QString caption = TervixCaption(source);
    const QString suffix = TervixCopySuffix();
    // When the caption already holds the suffix, as when a copy is copied again with the same
    // suffix, the copy keeps the name Assign gave it. Otherwise " " and the suffix are appended,
    // e.g. "A" becomes "A (Копия от …)".
    if (!caption.contains(suffix))
        copy->SetName(caption + QLatin1Char(' ') + suffix);
    return copy;
}

// The copy is added to devices, the list given by the caller, which may differ from the source's
// list.
TKompasDevice* CopyKompasDevice(const TKompasDevice& source, TKompasDevices& devices)
{
    TKompasDevice* copy = devices.Add();
    assignCopy(copy, source, kKompasCopyError, source.Name());
    return copy;
}

TIecClient* CopyIecClient(const TIecClient& source, const QString& caption)
{
    // A link outside any IEC list is refused before anything is added.
    auto* clients = dynamic_cast<TIecClients*>(source.Collection());
    if (!clients)
        throw Exception(kCannotCopy);
    TIecClient* copy = clients->Add();
    assignCopy(copy, source, kIecCopyError, caption);
    // Assign leaves a link's event queues as they were; a duplicate holds the source's.
    copy->SetQueueParams(source.QueueParams());
    return copy;
}
