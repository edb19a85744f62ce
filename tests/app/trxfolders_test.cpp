/*
 * Tests the folder tree that the frame builds for a filled document of three controllers. It
 * checks the order and kinds of a controller's blocks, expansion buttons, captions, list columns
 * and row order, deleting, moving, renaming, the selected controller and dimming. Most tests run a
 * table of cases under SCOPED_TRACE. Each case looks up its folder through a lambda at the moment
 * it runs, so a case sees the tree as the cases before it left it. The first file's helpers read
 * both the folder objects and their tree nodes, so each check also proves that the two agree.
 */
#include "trxfolderframe.h"

#include "editor/listview.h"
#include "editor/treeview.h"
#include "model/sysutils.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds list-view readers and a shortcut to the blocks of controller 0 on top of the filled-folder
// fixture.
class TrxFoldersTest : public FilledFolderFrameTest
{
protected:
    // A child of the given kind of the first controller's folder.
    TCustomFolder* block(int kind) { return childOfKind(controllerFolder(0), kind); }

    // The rows of the list after showing `folder`, each as its caption followed by its further columns.
    std::vector<QStringList> listRows(TCustomFolder* folder)
    {
        // Showing the folder fills the list view, so the rows below are those of this folder and
        // not of the one shown before.
        frame.ShowFolder(folder);
        std::vector<QStringList> rows;
        for (int i = 0; i < frame.ListView()->Count(); ++i) {
            const TListItem* item = frame.ListView()->Item(i);
            // Caption and sub-items are joined into one list, so each row compares whole against
            // an expected row and a missing column shows up as a size difference.
            rows.push_back(QStringList{item->Caption()} + item->SubItems());
        }
        return rows;
    }

    // Reads the columns left in place by the last ShowFolder call, so it must run after listRows
    // for the folder whose header is wanted.
    QStringList listHeader()
    {
        QStringList header;
        for (int i = 0; i < frame.ListView()->ColumnCount(); ++i)
            header << frame.ListView()->Column(i).caption;
        return header;
    }
};

// Captions as the folder objects report them, in the order the parent keeps its subfolders.
QStringList captionsOf(const std::vector<TCustomFolder*>& folders)
{
    QStringList captions;
    for (const TCustomFolder* f : folders)
        captions << f->GetCaption();
    return captions;
}

// Texts of the tree nodes under the folder's node, for comparing the tree widget against
// captionsOf.
QStringList nodeTexts(const TCustomFolder* folder)
{
    QStringList texts;
    for (int i = 0; i < folder->Node()->childCount(); ++i)
        texts << folder->Node()->child(i)->text(0);
    return texts;
}

// Checks the fifteen blocks of controller 0: their kinds, their captions and the tree node texts,
// all in one fixed order.
TEST_F(TrxFoldersTest, ControllerShowsItsBlocksInFixedOrder)
{
    // The filled document holds exactly three controllers; the tests below address them by index 0
    // to 2.
    ASSERT_EQ(childrenOf(frame.root()).size(), 3u);
    TCustomFolder* folder = controllerFolder(0);
    // The IEC devices and the Modbus TCP devices are lists of the editor's generic collection folder.
    const std::vector<int> kinds = {TrxKind::CommPort,   TrxKind::Modem,       TrxKind::KompasRoot,
                                    TrxKind::IecRoot,    TrxKind::GranitRoot,  TrxKind::KonusRoot,
                                    TrxKind::TM800ARoot, TrxKind::TM512Root,   TrxKind::IcpRoot,
                                    TrxKind::TK113,      TrxKind::KonusPuPu,   TrxKind::Aist,
                                    TrxKind::SubscrRoot, TrxKind::ServerGroup, TrxKind::ModbusTCPRoot};
    const QStringList captions = {
        QStringLiteral("COM-порт"),
        QStringLiteral("Модем"),
        QStringLiteral("Устройства КП"),
        QStringLiteral("Устройства МЭК 60870"),
        QStringLiteral("Устройства ГРАНИТ"),
        QStringLiteral("Устройства КОНУС"),
        QStringLiteral("Устройства ТМ800А"),
        QStringLiteral("Устройства ТМ512"),
        QStringLiteral("Устройства ICP"),
        QStringLiteral("Устройства ТК113"),
        QStringLiteral("Конус ПУ-ПУ"),
        QStringLiteral("Аист"),
        QStringLiteral("Подписчики данных"),
        QStringLiteral("Поставщики данных"),
        QStringLiteral("Устройства Modbus(tcp)"),
    };
    const std::vector<TCustomFolder*>& children = childrenOf(folder);
    std::vector<int> childKinds;
    for (const TCustomFolder* child : children)
        childKinds.push_back(child->GetKind());
    // Kinds are compared as a whole vector, so a missing, extra or swapped block fails here.
    EXPECT_EQ(childKinds, kinds);
    EXPECT_EQ(captionsOf(children), captions);
    // The node texts must equal the same list, so the nodes were added in the order of the
    // subfolders.
    EXPECT_EQ(nodeTexts(folder), captions);

    // The suppliers' group lists the signal list and the conversions before the servers.
    EXPECT_EQ(captionsOf(childrenOf(block(TrxKind::ServerGroup))),
              (QStringList{QStringLiteral("Сигналы списком"), QStringLiteral("Преобразования сигналов"),
                           QStringLiteral("192.168.1.2 : 10000")}));
    // Granit devices keep the collection order, each in the folder class of its side.
    const std::vector<TCustomFolder*>& granit = childrenOf(block(TrxKind::GranitRoot));
    // ASSERT rather than EXPECT, so the test stops before indexing granit[1] on a shorter list.
    ASSERT_EQ(granit.size(), 2u);
    EXPECT_EQ(granit[0]->GetKind(), TrxKind::GranitPU);
    EXPECT_EQ(granit[1]->GetKind(), TrxKind::GranitKP);
}

// Checks that a folder reports subfolders exactly when its tree node shows an expansion button.
// Named, non-empty objects show one; the empty lists of controller 1 and the unnamed subscriber
// show none.
TEST_F(TrxFoldersTest, ExpansionButtonFollowsTheDocument)
{
    struct Case
    {
        const char* name;
        // Deferred so that the lookup runs inside the case, under its SCOPED_TRACE.
        std::function<TCustomFolder*()> folder;
        bool expected;
    };
    const Case cases[] = {
        {"comm port", [&] { return block(TrxKind::CommPort); }, false},
        {"subscribers", [&] { return block(TrxKind::SubscrRoot); }, true},
        {"server group", [&] { return block(TrxKind::ServerGroup); }, true},
        {"konus", [&] { return block(TrxKind::KonusRoot); }, true},
        {"aist", [&] { return block(TrxKind::Aist); }, false},
        {"unnamed subscriber", [&] { return childOf(block(TrxKind::SubscrRoot), 1); }, false},
        {"named subscriber", [&] { return childOf(block(TrxKind::SubscrRoot), 0); }, true},
        {"KOMPAS list of another controller",
         [&] { return childOfKind(controllerFolder(2), TrxKind::KompasRoot); }, true},
        {"empty Granit list", [&] { return childOfKind(controllerFolder(1), TrxKind::GranitRoot); }, false},
        {"empty TM800A list", [&] { return childOfKind(controllerFolder(1), TrxKind::TM800ARoot); }, false},
        {"empty IEC list", [&] { return childOfKind(controllerFolder(1), TrxKind::IecRoot); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustomFolder* folder = c.folder();
        // A failed lookup stops the test here, before the folder is dereferenced.
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->HasSubfolders(), c.expected);
        // The node's HasChildren must match the folder's answer, so the button shown agrees with
        // the document.
        EXPECT_EQ(folder->Node()->HasChildren(), c.expected);
    }
}

// Checks the caption of each kind of object, both on the folder and on its tree node.
TEST_F(TrxFoldersTest, CaptionsTellEachObjectApart)
{
    // Modbus RTU devices have no place in the tree: their folders are built here by hand.
    TModbusDevice* modbus = controller(0)->Modbus().Devices().Add();
    // Address 17 gives the caption "Устройство 17" checked below.
    modbus->SetAddress(17);
    struct Subscription
    {
        TModbusLocationType type;
        int start, count, source;
    };
    // Each row is type, starting address, count and source address. The captions below show the
    // derived ranges, e.g. 16 coils from 1 give (1-16) and take two source bytes, 10-11.
    for (const Subscription s : {Subscription{TModbusLocationType::Coil, 1, 16, 10},
                                 Subscription{TModbusLocationType::HoldingRegister, 1, 200, 1},
                                 Subscription{TModbusLocationType::Coil, 1, 0, 5},
                                 Subscription{TModbusLocationType::HoldingRegister, 3, 1, 40}}) {
        TModbusSubscription* item = modbus->Subscrs().Add();
        item->SetLocationType(s.type);
        // Casts to quint16; every value in the table fits.
        item->SetStartingAddress(quint16(s.start));
        item->SetCount(quint16(s.count));
        item->SetSourceAddress(quint16(s.source));
    }
    // The Modbus folder is made under controller 0's folder by hand, as the tree builds none for
    // it.
    TCustomFolder* modbusFolder = NewFolder<TModbusDeviceFolder>(controllerFolder(0), modbus);

    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> folder;
        QString caption;
    };
    // Ranges print as start to start+count-1. Subscription 1 with count 2048 gives 1-2048, and
    // start 2147483647 with count 2 gives 2147483648, past the int range, without wrapping.
    const Case cases[] = {
        {"named controller", [&] { return controllerFolder(0); }, QStringLiteral("ПС Северная")},
        {"controller with address only", [&] { return controllerFolder(1); }, QStringLiteral("10.0.0.2")},
        {"controller without name and address", [&] { return controllerFolder(2); },
         QStringLiteral("Без адреса")},
        {"named subscriber", [&] { return childOf(block(TrxKind::SubscrRoot), 0); },
         QStringLiteral("Диспетчер")},
        {"unnamed subscriber", [&] { return childOf(block(TrxKind::SubscrRoot), 1); },
         QStringLiteral("10.0.0.5 : 10000")},
        {"subscription", [&] { return childOf(childOf(block(TrxKind::SubscrRoot), 0), 0); },
         QStringLiteral("1-2048")},
        {"subscription at the top of the range",
         [&] { return childOf(childOf(block(TrxKind::SubscrRoot), 0), 1); },
         QStringLiteral("2147483647-2147483648")},
        {"server", [&] { return childOf(block(TrxKind::ServerGroup), 2); },
         QStringLiteral("192.168.1.2 : 10000")},
        {"client subscription", [&] { return childOf(childOf(block(TrxKind::ServerGroup), 2), 0); },
         QStringLiteral("(100-107) -> (500-507)")},
        {"disabled KOMPAS device", [&] { return childOf(block(TrxKind::KompasRoot), 0); },
         QStringLiteral("Устройство КП 5 (отключено)")},
        {"named KOMPAS device, polling driver", [&] { return childOf(block(TrxKind::KompasRoot), 1); },
         QStringLiteral("КП-2")},
        {"KOMPAS device, listening driver",
         [&] { return childOf(childOfKind(controllerFolder(1), TrxKind::KompasRoot), 0); },
         QStringLiteral("Устройство КП 5 (прослушка)")},
        {"KOMPAS device, simulating driver",
         [&] { return childOf(childOfKind(controllerFolder(2), TrxKind::KompasRoot), 0); },
         QStringLiteral("Устройство КП 5 (имитация)")},
        {"Modbus device", [&] { return modbusFolder; }, QStringLiteral("Устройство 17")},
        {"coils", [&] { return childOf(modbusFolder, 0); }, QStringLiteral("Биты (1-16) <- (10-11)")},
        {"holding registers, bytes modulo 256", [&] { return childOf(modbusFolder, 1); },
         QStringLiteral("Регистры (1-200) <- (1-144)")},
        {"no coils take one byte", [&] { return childOf(modbusFolder, 2); },
         QStringLiteral("Биты (1-0) <- (5-5)")},
        {"one holding register", [&] { return childOf(modbusFolder, 3); },
         QStringLiteral("Регистры (3-3) <- (40-41)")},
        {"Granit master side", [&] { return childOf(block(TrxKind::GranitRoot), 0); },
         QStringLiteral("МТК-20: адрес 3")},
        {"Granit KP side", [&] { return childOf(block(TrxKind::GranitRoot), 1); },
         QStringLiteral("КП Гранит: адрес 4")},
        {"Konus PU", [&] { return childOf(block(TrxKind::KonusRoot), 1); }, QStringLiteral("Конус ПУ: 9")},
        {"TM800A", [&] { return childOf(block(TrxKind::TM800ARoot), 0); }, QStringLiteral("TM800A")},
        {"TM512", [&] { return childOf(block(TrxKind::TM512Root), 0); }, QStringLiteral("TM512")},
        {"ICP", [&] { return childOf(block(TrxKind::IcpRoot), 0); }, QStringLiteral("I-7017")},
        {"Konus PU-PU differs from its kind's caption", [&] { return block(TrxKind::KonusPuPu); },
         QStringLiteral("Конус ПУ-ПУ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustomFolder* folder = c.folder();
        ASSERT_TRUE(folder);
        EXPECT_EQ(folder->GetCaption(), c.caption);
        // The node text must match the caption too, so the tree shows what the folder reports.
        EXPECT_EQ(folder->Node()->text(0), c.caption);
    }
}

// Checks the column header and the rows of each list kind. The rows compare in full, so their
// order follows the sort rule stated in the case table.
TEST_F(TrxFoldersTest, ListsShowTheColumnsOfTheirKind)
{
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> folder;
        QStringList header;
        std::vector<QStringList> rows;
    };
    // Rows sort by kind, then by the first column in descending natural order, where a text that begins
    // with a number counts after every other text.
    const Case cases[] = {
        {"controllers",
         [&] { return frame.root(); },
         {QStringLiteral("Имя"), QStringLiteral("Адрес IP")},
         {{QStringLiteral("10.0.0.2"), QStringLiteral("10.0.0.2")},
          {QStringLiteral("ПС Северная"), QStringLiteral("10.0.0.1")},
          {QStringLiteral("Без адреса"), QStringLiteral("Без адреса")}}},
        {"subscribers",
         [&] { return block(TrxKind::SubscrRoot); },
         {QStringLiteral("Адрес IP"), QStringLiteral("Порт")},
         {{QStringLiteral("10.0.0.9"), QStringLiteral("20000")},
          {QStringLiteral("10.0.0.5"), QStringLiteral("10000")}}},
        {"subscriptions",
         [&] { return childOf(block(TrxKind::SubscrRoot), 0); },
         {QStringLiteral("Начальный адрес"), QStringLiteral("Количество")},
         {{QStringLiteral("2147483647"), QStringLiteral("2")},
          {QStringLiteral("1"), QStringLiteral("2048")}}},
        {"suppliers: servers (kind 8) before the signal list and the conversions, captioned under the "
         "address",
         [&] { return block(TrxKind::ServerGroup); },
         {QStringLiteral("Адрес IP"), QStringLiteral("Порт")},
         {{QStringLiteral("192.168.1.2"), QStringLiteral("10000")},
          {QStringLiteral("Сигналы списком"), QString()},
          {QStringLiteral("Преобразования сигналов"), QString()}}},
        {"client subscriptions",
         [&] { return childOf(block(TrxKind::ServerGroup), 2); },
         {QStringLiteral("Начальный адрес"), QStringLiteral("Количество"), QStringLiteral("Конечный адрес")},
         {{QStringLiteral("100"), QStringLiteral("8"), QStringLiteral("500")}}},
        {"KOMPAS devices: caption, and no groups",
         [&] { return block(TrxKind::KompasRoot); },
         {QStringLiteral("Адрес"), QStringLiteral("Группы")},
         {{QStringLiteral("Устройство КП 5 (отключено)"), QString()}, {QStringLiteral("КП-2"), QString()}}},
        {"Granit devices show their display name as the address",
         [&] { return block(TrxKind::GranitRoot); },
         {QStringLiteral("Адрес")},
         {{QStringLiteral("МТК-20: адрес 3")}, {QStringLiteral("КП Гранит: адрес 4")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // listRows shows the folder; the next line reads the header that this same ShowFolder
        // left, so the two lines may not swap.
        EXPECT_EQ(listRows(c.folder()), c.rows);
        EXPECT_EQ(listHeader(), c.header);
    }
}

// Deletes one object of each collection and checks the document's count, the parent's subfolders
// and the modified flag. It then checks that fixed blocks and the root refuse deletion.
TEST_F(TrxFoldersTest, DeletingAFolderFreesItsObject)
{
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> folder;
        std::function<int()> count;
        int before;
    };
    TTervix* c = controller(0);
    // The cases run in order on one document, and each folder is looked up after the deletions
    // before it. The client subscription goes first, so its server is still child 2 of the
    // suppliers' group for the next case.
    const Case cases[] = {
        {"subscriber", [&] { return childOf(block(TrxKind::SubscrRoot), 1); },
         [&] { return c->Subscribers().Count(); }, 2},
        {"subscription", [&] { return childOf(childOf(block(TrxKind::SubscrRoot), 0), 1); },
         [&] { return c->Subscribers().Items(0)->Subscriptions().Count(); }, 2},
        {"client subscription", [&] { return childOf(childOf(block(TrxKind::ServerGroup), 2), 0); },
         [&] { return c->Servers().Items(0)->Subscrs().Count(); }, 1},
        {"server", [&] { return childOf(block(TrxKind::ServerGroup), 2); },
         [&] { return c->Servers().Count(); }, 1},
        {"KOMPAS device", [&] { return childOf(block(TrxKind::KompasRoot), 1); },
         [&] { return c->Kompas().Devices().Count(); }, 2},
        {"Granit KP", [&] { return childOf(block(TrxKind::GranitRoot), 1); },
         [&] { return c->GranitClients().Count(); }, 2},
        {"Konus PU", [&] { return childOf(block(TrxKind::KonusRoot), 0); },
         [&] { return c->KonusDevices().Count(); }, 2},
        {"TM800A", [&] { return childOf(block(TrxKind::TM800ARoot), 0); },
         [&] { return c->Tm800aDevices().Count(); }, 1},
        {"TM512", [&] { return childOf(block(TrxKind::TM512Root), 0); },
         [&] { return c->Tm512Devices().Count(); }, 1},
        {"ICP", [&] { return childOf(block(TrxKind::IcpRoot), 0); }, [&] { return c->IcpDevices().Count(); },
         1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TCustomFolder* folder = k.folder();
        TCustomFolder* parent = folder->Parent();
        // Counted before the delete, so a stale folder left in the parent fails the check below.
        const size_t siblings = parent->Subfolders().size();
        // The count must start at the table's value; an earlier case that removed the wrong object
        // stops the test here.
        ASSERT_EQ(k.count(), k.before);
        ASSERT_TRUE(folder->CanDelete());
        // Cleared first, so a set flag afterwards can only come from Delete.
        frame.SetModified(false);
        folder->Delete();
        EXPECT_EQ(k.count(), k.before - 1);
        EXPECT_EQ(parent->Subfolders().size(), siblings - 1);
        EXPECT_TRUE(frame.Modified());
    }
    // Only the objects of a collection can go.
    for (int kind : {TrxKind::CommPort, TrxKind::KompasRoot, TrxKind::Aist, TrxKind::KonusPuPu})
        EXPECT_FALSE(block(kind)->CanDelete()) << kind;
    // The root, which holds the controllers, cannot be deleted either.
    EXPECT_FALSE(frame.root()->CanDelete());
}

// Deleting a controller reports it to the window while it is still in the document; afterwards the
// document and the root keep the other two.
TEST_F(TrxFoldersTest, DeletingAControllerTellsTheWindowFirst)
{
    TTervix* second = controller(1);
    TCustomFolder* folder = controllerFolder(1);
    folder->SetSubfoldersLoaded(true);
    ASSERT_TRUE(folder->CanDelete());
    folder->Delete();
    // One notification, for exactly this controller.
    EXPECT_EQ(frame.deleting, std::vector<TTervix*>{second});
    // true: when the window was told, the controller had not yet left the document.
    EXPECT_EQ(frame.stillInDocument, std::vector<bool>{true});
    ASSERT_EQ(frame.doc.Tervixs().Count(), 2);
    EXPECT_EQ(captionsOf(childrenOf(frame.root())),
              (QStringList{QStringLiteral("ПС Северная"), QStringLiteral("Без адреса")}));
}

// MoveItem shifts an object by the given step. A move that would leave the collection is ignored.
TEST_F(TrxFoldersTest, MovingReordersTheCollectionWithinItsBounds)
{
    auto names = [&] {
        QStringList list;
        for (int i = 0; i < frame.doc.Tervixs().Count(); ++i)
            list << TervixCaption(*controller(i));
        return list;
    };
    const QString north = QStringLiteral("ПС Северная");
    const QString second = QStringLiteral("10.0.0.2");
    const QString bare = QStringLiteral("Без адреса");

    auto* first = static_cast<TFolder*>(controllerFolder(0));
    // Index 0 moved by -1 would go to -1, so the order stays as it is.
    first->MoveItem(-1);
    EXPECT_EQ(names(), (QStringList{north, second, bare}));
    // From 0 to 1: it swaps with the second controller.
    first->MoveItem(+1);
    EXPECT_EQ(names(), (QStringList{second, north, bare}));
    // From 1 to 3 in a collection of three is out of range, so nothing moves.
    first->MoveItem(+2);
    EXPECT_EQ(names(), (QStringList{second, north, bare}));
    // From 1 to 2, the last place.
    first->MoveItem(+1);
    EXPECT_EQ(names(), (QStringList{second, bare, north}));

    // The Granit list mixes both sides in one collection.
    auto* kp = static_cast<TFolder*>(childOf(block(TrxKind::GranitRoot), 1));
    // After the moves above, the controller that was first sits at index 2 of the document.
    TGranitClient* kpDevice = frame.doc.Tervixs().Items(2)->GranitClients().Items(1);
    kp->MoveItem(-1);
    // The KP was second behind the master-side device in the shared collection; one step up puts
    // it first.
    EXPECT_EQ(kpDevice->Index(), 0);

    // Folders whose objects keep their order leave them alone.
    TTervix* c = frame.doc.Tervixs().Items(2);
    TSubscription* firstSubscription = c->Subscribers().Items(0)->Subscriptions().Items(0);
    static_cast<TFolder*>(childOf(childOf(block(TrxKind::SubscrRoot), 0), 0))->MoveItem(+1);
    // Moving the first subscription down leaves it at index 0, as this collection keeps its own
    // order.
    EXPECT_EQ(firstSubscription->Index(), 0);
}

// Only a subscriber can be renamed. The new name reaches both the subscriber object and its node.
TEST_F(TrxFoldersTest, OnlyASubscriberTakesANewName)
{
    TCustomFolder* subscriber = childOf(block(TrxKind::SubscrRoot), 1);
    ASSERT_TRUE(subscriber->CanRename());
    subscriber->Rename(QStringLiteral("Резерв"));
    // Subscriber 1 had no name; the rename sets it in the document.
    EXPECT_EQ(controller(0)->Subscribers().Items(1)->Name(), QStringLiteral("Резерв"));
    EXPECT_EQ(subscriber->Node()->text(0), QStringLiteral("Резерв"));

    for (TCustomFolder* other :
         {controllerFolder(0), block(TrxKind::KompasRoot), childOf(block(TrxKind::KompasRoot), 1),
          childOf(block(TrxKind::ServerGroup), 2)})
        EXPECT_FALSE(other->CanRename()) << other->GetCaption().toStdString();
}

// The selected controller is the folder itself when it is a controller, else the nearest
// controller above it. The root and a null folder give none.
TEST_F(TrxFoldersTest, SelectedControllerIsTheNearestControllerAbove)
{
    TTervix* first = controller(0);
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> folder;
        TTervix* expected;
    };
    const Case cases[] = {
        {"controller", [&] { return controllerFolder(0); }, first},
        {"KOMPAS device", [&] { return childOf(block(TrxKind::KompasRoot), 0); }, first},
        {"client subscription", [&] { return childOf(childOf(block(TrxKind::ServerGroup), 2), 0); }, first},
        {"another controller's block", [&] { return childOfKind(controllerFolder(2), TrxKind::Modem); },
         controller(2)},
        {"root", [&] { return frame.root(); }, nullptr},
        {"no folder", [&] { return nullptr; }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The free function is called with the folder directly, so no tree selection is involved.
        EXPECT_EQ(GetSelectedController(c.folder()), c.expected);
    }
}

// Dimming follows only the object's own state. An offline controller and disabled subscribers and
// devices are dimmed; a block under an offline controller and the root are not.
TEST_F(TrxFoldersTest, OfflineAndDisabledObjectsAreDimmed)
{
    TTervix* c = controller(0);
    // Set before the cases, so controller 0 counts as offline in all of them.
    c->SetOnline(false);
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> folder;
        bool dimmed;
    };
    const Case cases[] = {
        {"offline controller", [&] { return controllerFolder(0); }, true},
        {"online controller", [&] { return controllerFolder(1); }, false},
        {"disabled subscriber", [&] { return childOf(block(TrxKind::SubscrRoot), 1); }, true},
        {"enabled subscriber", [&] { return childOf(block(TrxKind::SubscrRoot), 0); }, false},
        {"disabled KOMPAS device", [&] { return childOf(block(TrxKind::KompasRoot), 0); }, true},
        {"enabled KOMPAS device", [&] { return childOf(block(TrxKind::KompasRoot), 1); }, false},
        {"block of an offline controller", [&] { return block(TrxKind::Modem); }, false},
        {"root", [&] { return frame.root(); }, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(IsFolderDimmed(k.folder()), k.dimmed);
    }
    TModbusDevice* modbus = c->Modbus().Devices().Add();
    modbus->SetDisabled(true);
    // A disabled Modbus device is dimmed through its hand-built folder as well.
    EXPECT_TRUE(IsFolderDimmed(NewFolder<TModbusDeviceFolder>(controllerFolder(0), modbus)));
}

} // namespace
