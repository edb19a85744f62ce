#pragma once

#include "editor/configframe.h"

#include <QDate>
#include <QString>

#include <vector>

class TCustomFolder;
class TFolder;
class TIecClient;
class TKompasDevice;
class TKompasDevices;
class TTervix;

// The object kinds of a TERVIX document. The numbers are the kinds the editor window registers; they also
// order the rows of a list (rows sort by kind first).
namespace TrxKind {
enum : int {
    Common = 0, // "Контроллеры", the root
    Tervix = 1,
    CommPort = 2,
    Modem = 3,
    SubscrRoot = 4,
    Subscriber = 5,
    Subscription = 6,
    ServerGroup = 7,
    Server = 8,
    ClientSubscr = 9,
    KompasRoot = 10,
    KompasDevice = 11,
    ModbusRoot = 12, // no folder of this kind is ever made: Modbus RTU devices stay out of the tree
    ModbusDevice = 13,
    ModbusSubscription = 14,
    Aist = 15,
    IecRoot = 16,
    IecDevice = 17,
    GranitRoot = 18,
    GranitPU = 19,
    GranitKP = 20,
    TK113 = 21,
    KonusRoot = 22,
    KonusPu = 23,
    KonusPuPu = 24,
    TM800ARoot = 25,
    TM800ADevice = 26,
    TM512Root = 27,
    TM512Device = 28,
    IcpRoot = 29,
    IcpDevice = 30,
    ServersList = 31,
    ServerConv = 32,
    ModbusTCPRoot = 33,
    ModbusTCPDevice = 34,
};
} // namespace TrxKind

inline constexpr int kTrxKindCount = 35;

// The identifiers of the list columns: a folder answers GetColumnText for these.
namespace TrxColumn {
enum : int {
    Name = 0,
    IP = 1,
    Port = 2,
    Address = 3, // also a subscription's starting address
    Count = 4,
    TargetAddress = 6,
    SourceAddress = 7,
    LocationType = 8,
};
} // namespace TrxColumn

// One object kind as the main window registers it.
struct TTrxKindInfo
{
    int Kind = 0;
    QString Caption;
    // Serves as both the normal and the selected image.
    int ImageIndex = -1;
    // The kinds under which an object of this kind is created, with the group of the "Создать" menus;
    // empty when the kind is not creatable.
    std::vector<int> ParentKinds;
    int Group = 0;
    // The class of the kind's property page; empty for a kind without a page.
    QString PageClass;

    bool Creatable() const { return !ParentKinds.empty(); }
};

// A list view: its columns and the kinds it is assigned to.
struct TTrxViewInfo
{
    std::vector<int> Kinds;
    std::vector<TColumnDef> Columns;
};

// Every kind, in registration order (which orders the entries of one group in the "Создать" menus and on
// the object bar).
const std::vector<TTrxKindInfo>& TrxKinds();
// Null for a number that is no kind.
const TTrxKindInfo* FindTrxKind(int kind);
// The list views in the order they are created; a later view assigned to a kind replaces an earlier one.
const std::vector<TTrxViewInfo>& TrxViews();

// Registers the kinds, their creation rules and their list views on the window. Images are indices into
// the window's object image lists, which the caller fills.
void RegisterTrxObjects(TConfigFrame& frame);

// --- Creation and copies

// Adds a new object of `kind` to the model object `parent` shows (appended with its collection's defaults)
// and its folder as the last child of `parent`, and returns the folder. A new controller's folder is
// expanded. Under one of the editor's generic collection folders (IEC and Modbus TCP devices) a new item of
// that list is made; a new IEC device gets the event queues of its role. Returns null, creating nothing, when
// the kind allows one object and `parent` holds it already. Raises "Невозможно создать элемент" for a kind
// that cannot be created under `parent`.
TFolder* CreateTrxObject(TCustomFolder* parent, int kind);

// Duplicates the object of a controller folder, a KOMPAS device folder or an IEC device folder with a
// folder of its own, and returns that folder: a controller under "Контроллеры" (expanded), a KOMPAS device
// under `target`, the "Устройства КП" of the same controller, an IEC device under `target`, the IEC device
// list. Raises "Невозможно создать копию объекта" for any other folder or target.
TCustomFolder* CopyTrxObject(TCustomFolder* folder, TCustomFolder* target);

// "(Копия от <date>)" with the date in the user's short date format.
QString TervixCopySuffix(const QDate& date = QDate::currentDate());
// Appends a copy of `source` to its controller list. It is named after the source's caption followed by a
// blank and the copy suffix, unless that caption already holds the suffix (then it keeps the copied name).
// A failing copy is removed again and raises "Ошибка создания копии Тервикса "<name>": <reason>".
TTervix* CopyTervix(const TTervix& source);
// Appends a copy of `source` to `devices`. A failing copy is removed again and raises
// "Ошибка создания копии Компас-устройства "<name>": <reason>".
TKompasDevice* CopyKompasDevice(const TKompasDevice& source, TKompasDevices& devices);
// Appends a copy of an IEC device, its event queues included, to the list that holds it; `caption` is its
// folder's caption. A failing copy is removed again and raises "Ошибка создания копии МЭК-устройства
// "<caption>": <reason>".
TIecClient* CopyIecClient(const TIecClient& source, const QString& caption);
