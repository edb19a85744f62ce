/*
 * Tests the table of tree-object kinds and the creation and copying of objects through it. The
 * table tests build a bare `FolderFrame` and check three things: each kind's descriptor, its page
 * binding and its list view against the table from `TrxKinds`. The fixture tests start from a
 * filled document and call `CreateTrxObject` and `CopyTrxObject` on real folders. After each call
 * they check both the model's collection counts and the parent folder's subfolders. `messageOf`
 * turns a refused operation's thrown `Exception` into its message, so refusals are compared as
 * text.
 */
#include "trxfolderframe.h"

#include "app/trxpages.h"
#include "editor/folderview.h"
#include "editor/listview.h"
#include "editor/messages.h"
#include "editor/propertyframe.h"
#include "editor/treeview.h"
#include "model/sysutils.h"
#include "support/modelfill.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTreeView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Fixture over the filled frame; its three controllers are reached with `controllerFolder` and
// `controller`.
class TrxKindsTest : public FilledFolderFrameTest
{
protected:
    // Finds the direct child of a controller's folder that has the given kind, for example
    // `block(0, TrxKind::KompasRoot)`.
    TCustomFolder* block(int controllerIndex, int kind)
    {
        return childOfKind(controllerFolder(controllerIndex), kind);
    }
};

// An IEC device's copy keeps its own reserve peer and queue parameters: takes the source's, so that the rest
// of the copy can be compared whole.
void takeUncopiedIecSettings(TIecClient& copy, const TIecClient& source)
{
    copy.SetIPReserve(source.IPReserve());
    copy.SetPortReserve(source.PortReserve());
    copy.SetUseIPReserve(source.UseIPReserve());
    copy.SetQueueParams(source.QueueParams());
}

// Returns the message of the `Exception` that `action` throws, or an empty string when it returns
// normally. Exceptions of other types are not caught and reach the test.
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

TEST(TrxKindTableTest, KindsAreRegisteredInMenuOrderWithTheirCreationRules)
{
    // Registration order differs from numeric order: 4, 5, 6, 10 and 11 precede 2 and 3. The 35
    // entries cover kinds 0 to 34 once each.
    const std::vector<int> order = {0,  1,  4,  5,  6,  10, 11, 2,  3,  7,  8,  31, 32, 9,  12, 13, 14, 15,
                                    16, 17, 19, 20, 18, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 33, 34};
    std::vector<int> registered;
    for (const TTrxKindInfo& kind : TrxKinds())
        registered.push_back(kind.Kind);
    EXPECT_EQ(registered, order);

    // A creatable kind, the single kind of folder it is created under, and its group.
    struct Rule
    {
        int kind;
        int parent;
        int group;
    };
    // A kind listed here must be creatable and a kind not listed must not be. Kinds 10 and 21 name
    // themselves as their parent.
    const Rule rules[] = {{1, 0, 0},   {5, 4, 1},   {6, 5, 1},   {8, 7, 2},    {9, 8, 2},    {10, 10, 7},
                          {11, 10, 3}, {13, 12, 4}, {14, 13, 4}, {17, 16, 5},  {19, 18, 6},  {20, 18, 6},
                          {21, 21, 7}, {23, 22, 8}, {26, 25, 9}, {28, 27, 10}, {30, 29, 11}, {34, 33, 12}};
    FolderFrame frame;
    frame.Init();
    // Every kind below `kTrxKindCount` needs a descriptor whose caption comes from the kind table
    // and whose selected image is its normal image.
    for (int kind = 0; kind < kTrxKindCount; ++kind) {
        SCOPED_TRACE(kind);
        const TObjectDescriptor* d = frame.FindDescriptor(kind);
        ASSERT_TRUE(d);
        EXPECT_EQ(d->Caption, FindTrxKind(kind)->Caption);
        EXPECT_EQ(d->SelectedIndex, d->ImageIndex);
        const auto rule =
            std::find_if(std::begin(rules), std::end(rules), [&](const Rule& r) { return r.kind == kind; });
        EXPECT_EQ(d->Creatable, rule != std::end(rules));
        if (rule != std::end(rules)) {
            EXPECT_EQ(d->ParentKinds, std::vector<int>{rule->parent});
            EXPECT_EQ(d->Group, rule->group);
        }
        // These eight kinds carry an empty page class; every other kind must name one.
        const bool withoutPage = kind == 0 || kind == 4 || kind == 7 || kind == 12 || kind == 25 ||
                                 kind == 27 || kind == 29 || kind == 33;
        EXPECT_EQ(FindTrxKind(kind)->PageClass.isEmpty(), withoutPage);
    }
    // A lookup one past the last kind gives null.
    EXPECT_FALSE(FindTrxKind(kTrxKindCount));
}

// Each page class comes with the line that binds it; a kind without one shows no page.
TEST(TrxKindTableTest, PagesAreBoundToTheKindsThatNameTheirClass)
{
    FolderFrame frame;
    frame.Init();
    // Bindings are registered after `Init`, which created the descriptors they fill in.
    RegisterTrxPages(frame);
    for (const TTrxKindInfo& kind : TrxKinds()) {
        SCOPED_TRACE(kind.Kind);
        // A kind counts as bound when some binding has its `Kind`; its descriptor gets a page
        // class exactly then.
        const auto binding = std::find_if(TrxPageBindings().begin(), TrxPageBindings().end(),
                                          [&](const TTrxPageBinding& b) { return b.Kind == kind.Kind; });
        const bool bound = binding != TrxPageBindings().end();
        TObjectDescriptor& descriptor = frame.GetDescriptor(kind.Kind);
        EXPECT_EQ(descriptor.PageClass != nullptr, bound);
        if (bound) {
            EXPECT_EQ(binding->ClassName, kind.PageClass);
            // Built when first asked for, of the bound class.
            TPropertyFrame* page = frame.DescriptorPage(descriptor);
            ASSERT_NE(page, nullptr);
            // Compares the page's dynamic type with the class the binding names.
            EXPECT_TRUE(typeid(*page) == *binding->PageClass);
        }
    }
}

TEST(TrxKindTableTest, ViewsAreSharedAndReplacedAsCreated)
{
    FolderFrame frame;
    frame.Init();
    // Renders each column as "id caption width side", with the side taken from the right-alignment
    // bit. A kind without a view gives an empty list.
    auto columnsOf = [&](int kind) {
        QStringList columns;
        const TFolderView* view = frame.GetDescriptor(kind).View;
        for (int i = 0; view && i < view->Count(); ++i) {
            const TFolderColumn* c = view->Columns(i);
            columns << QStringLiteral("%1 %2 %3 %4")
                           .arg(c->Id())
                           .arg(c->Caption())
                           .arg(c->Width())
                           .arg(c->Alignment() & Qt::AlignRight ? "right" : "left");
        }
        return columns;
    };
    // Kind 10 got a view of its own after sharing one with kind 12, which keeps the shared one.
    EXPECT_EQ(columnsOf(10),
              (QStringList{QStringLiteral("0 Адрес 150 left"), QStringLiteral("4 Группы 100 right")}));
    EXPECT_EQ(columnsOf(12),
              (QStringList{QStringLiteral("0 Имя 150 left"), QStringLiteral("3 Адрес 100 right")}));
    // The suppliers show the subscribers' columns in a view of their own, so each keeps its own layout; their
    // first column is wide enough for "Преобразования сигналов".
    EXPECT_EQ(columnsOf(4),
              (QStringList{QStringLiteral("1 Адрес IP 150 left"), QStringLiteral("2 Порт 100 right")}));
    ASSERT_EQ(columnsOf(7).size(), 2);
    EXPECT_EQ(columnsOf(7)[1], columnsOf(4)[1]);
    const TFolderColumn* suppliersFirst = frame.GetDescriptor(7).View->Columns(0);
    EXPECT_EQ(suppliersFirst->Caption(), QStringLiteral("Адрес IP"));
    EXPECT_GT(suppliersFirst->Width(), 150);
    EXPECT_NE(frame.GetDescriptor(7).View, frame.GetDescriptor(4).View);
    EXPECT_EQ(columnsOf(8), (QStringList{QStringLiteral("3 Начальный адрес 120 right"),
                                         QStringLiteral("4 Количество 120 right"),
                                         QStringLiteral("6 Конечный адрес 120 right")}));
    // Kinds that own or share a view; the list that follows must have none.
    for (int kind : {0, 4, 5, 7, 8, 10, 12, 16, 18})
        EXPECT_TRUE(frame.GetDescriptor(kind).View) << kind;
    for (int kind : {1, 2, 3, 6, 9, 11, 13, 14, 15, 17, 19, 20, 21, 22, 25, 33})
        EXPECT_FALSE(frame.GetDescriptor(kind).View) << kind;
}

// The suppliers' first column holds the captions of the signal list and the conversions whole, beside their
// picture, and never gets narrower than the subscribers' same column, however small the list's font.
TEST(TrxKindTableTest, SuppliersFirstColumnFitsItsCaptionsAtEveryFontSize)
{
    // The guard restores the application font even when an assertion leaves the test early.
    const QFont previous = QApplication::font();
    const auto restore = qScopeGuard([&] { QApplication::setFont(previous); });
    // A tiny and a large font; a new frame is built for each because the column widths are set
    // during `Init`.
    for (const int pixels : {6, 40}) {
        SCOPED_TRACE(pixels);
        QFont font = previous;
        font.setPixelSize(pixels);
        QApplication::setFont(font);
        FolderFrame frame;
        frame.Init();
        const QTreeView* report = frame.ListView()->ReportView();
        // Ends holding the wider of the two captions in the report view's font.
        int captions = 0;
        for (const char* caption : {"Сигналы списком", "Преобразования сигналов"})
            captions =
                std::max(captions, report->fontMetrics().horizontalAdvance(QString::fromUtf8(caption)));
        const int width = frame.GetDescriptor(TrxKind::ServerGroup).View->Columns(0)->Width();
        EXPECT_GE(width, 150);
        // The width must exceed caption plus icon, and also stay at least 150 however small the
        // font.
        EXPECT_GT(width, captions + report->iconSize().width());
    }
}

TEST_F(TrxKindsTest, NewControllerIsAppendedAndExpanded)
{
    // The fixture holds three controllers, so the new one is the fourth, `controller(3)`, appended
    // last at the root.
    TFolder* folder = CreateTrxObject(frame.root(), TrxKind::Tervix);
    ASSERT_TRUE(folder);
    ASSERT_EQ(frame.doc.Tervixs().Count(), 4);
    EXPECT_EQ(static_cast<TTervixFolder*>(folder)->Data(), controller(3));
    EXPECT_EQ(frame.root()->Subfolders().back(), folder);
    EXPECT_EQ(folder->GetCaption(), QStringLiteral("Без адреса"));
    EXPECT_TRUE(folder->Node()->isExpanded());
    EXPECT_EQ(folder->Subfolders().size(), 15u);
}

TEST_F(TrxKindsTest, CreationAddsOneObjectAndOneFolder)
{
    TModbusDevice* modbus = controller(0)->Modbus().Devices().Add();
    // Adds a Modbus device to the model and gives it a folder directly, so the Modbus subscription
    // case has a parent.
    TCustomFolder* modbusFolder = NewFolder<TModbusDeviceFolder>(controllerFolder(0), modbus);
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> parent;
        int kind;
        std::function<int()> count;
        QString caption;
        int fixedChildren = 0; // children that stand for no item of the collection
    };
    TTervix* first = controller(0);
    TTervix* second = controller(1);
    // Parents and counts are lambdas called inside the loop, so each case sees the tree as earlier
    // cases left it. For example, the Granit KP case counts the client list that the Granit master
    // case already grew by one.
    const Case cases[] = {
        {"subscriber", [&] { return block(0, TrxKind::SubscrRoot); }, TrxKind::Subscriber,
         [&] { return first->Subscribers().Count(); }, QStringLiteral("0.0.0.0 : 0")},
        {"subscription after the used range", [&] { return childOf(block(0, TrxKind::SubscrRoot), 1); },
         TrxKind::Subscription, [&] { return first->Subscribers().Items(1)->Subscriptions().Count(); },
         QStringLiteral("1-1")},
        {"server", [&] { return block(0, TrxKind::ServerGroup); }, TrxKind::Server,
         [&] { return first->Servers().Count(); }, QStringLiteral("0.0.0.0 : 10000"), 2},
        {"client subscription", [&] { return childOf(block(0, TrxKind::ServerGroup), 2); },
         TrxKind::ClientSubscr, [&] { return first->Servers().Items(0)->Subscrs().Count(); },
         QStringLiteral("(1-1) -> (1-1)")},
        {"KOMPAS device with a free name", [&] { return block(0, TrxKind::KompasRoot); },
         TrxKind::KompasDevice, [&] { return first->Kompas().Devices().Count(); }, QStringLiteral("D2")},
        {"Modbus subscription", [&] { return modbusFolder; }, TrxKind::ModbusSubscription,
         [&] { return modbus->Subscrs().Count(); }, QStringLiteral("Биты (1-1) <- (1-1)")},
        {"Konus PU in a list never loaded", [&] { return block(1, TrxKind::KonusRoot); }, TrxKind::KonusPu,
         [&] { return second->KonusDevices().Count(); }, QStringLiteral("Конус ПУ: 1")},
        {"Granit master side", [&] { return block(1, TrxKind::GranitRoot); }, TrxKind::GranitPU,
         [&] { return second->GranitClients().Count(); }, QStringLiteral("МТК-20: адрес 1")},
        {"Granit KP side", [&] { return block(1, TrxKind::GranitRoot); }, TrxKind::GranitKP,
         [&] { return second->GranitClients().Count(); }, QStringLiteral("КП Гранит: адрес 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustomFolder* parent = c.parent();
        const int before = c.count();
        TFolder* folder = CreateTrxObject(parent, c.kind);
        ASSERT_TRUE(folder);
        EXPECT_EQ(c.count(), before + 1);
        EXPECT_EQ(folder->GetKind(), c.kind);
        EXPECT_EQ(folder->GetCaption(), c.caption);
        EXPECT_EQ(parent->Subfolders().back(), folder);
        // Loading the parent's children after the object was added would have shown it twice.
        parent->SetSubfoldersLoaded(true);
        // Once marked loaded, a folder's children equal its collection plus fixed children; the
        // server group holds 2 such extras.
        EXPECT_EQ(int(parent->Subfolders().size()), c.count() + c.fixedChildren);
    }
    // Granit devices get the defaults of their side.
    EXPECT_FALSE(second->GranitClients().Items(0)->Slave());
    EXPECT_EQ(second->GranitClients().Items(0)->Proto(), 1);
    EXPECT_TRUE(second->GranitClients().Items(1)->Slave());
    EXPECT_EQ(second->GranitClients().Items(1)->Proto(), 2);
}

// A second creation of a single-device kind returns null rather than throwing, and leaves the
// count at one.
TEST_F(TrxKindsTest, SingleDeviceKindsAllowOneObject)
{
    struct Case
    {
        int rootKind;
        int kind;
        std::function<int()> count;
    };
    TTervix* second = controller(1);
    const Case cases[] = {
        {TrxKind::TM800ARoot, TrxKind::TM800ADevice, [&] { return second->Tm800aDevices().Count(); }},
        {TrxKind::TM512Root, TrxKind::TM512Device, [&] { return second->Tm512Devices().Count(); }},
        {TrxKind::IcpRoot, TrxKind::IcpDevice, [&] { return second->IcpDevices().Count(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        TCustomFolder* parent = block(1, c.rootKind);
        // The second controller starts with none of these devices, so the first creation must
        // succeed.
        ASSERT_EQ(c.count(), 0);
        EXPECT_TRUE(CreateTrxObject(parent, c.kind));
        EXPECT_EQ(CreateTrxObject(parent, c.kind), nullptr);
        EXPECT_EQ(c.count(), 1);
        EXPECT_EQ(parent->Subfolders().size(), 1u);
    }
}

// Each refusal throws with `kCannotCreate` and leaves both the folder's children and the model
// untouched.
TEST_F(TrxKindsTest, KindsWithoutACreationBranchAreRefused)
{
    const int devices = controller(0)->Kompas().Devices().Count();
    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> parent;
        int kind;
    };
    const Case cases[] = {
        {"KOMPAS driver under itself", [&] { return block(0, TrxKind::KompasRoot); }, TrxKind::KompasRoot},
        {"TK113 under itself", [&] { return block(0, TrxKind::TK113); }, TrxKind::TK113},
        {"IEC device outside a collection folder", [&] { return controllerFolder(0); }, TrxKind::IecDevice},
        {"subscriber under the wrong folder", [&] { return block(0, TrxKind::ServerGroup); },
         TrxKind::Subscriber},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCustomFolder* parent = c.parent();
        // `childrenOf` counts the children before the attempt; the unchanged `Subfolders` size
        // afterwards shows no folder was added.
        const size_t children = childrenOf(parent).size();
        EXPECT_EQ(messageOf([&] { CreateTrxObject(parent, c.kind); }), kCannotCreate);
        EXPECT_EQ(parent->Subfolders().size(), children);
    }
    EXPECT_EQ(controller(0)->Kompas().Devices().Count(), devices);
    // The fixture's two subscribers, untouched by the refused subscriber case.
    EXPECT_EQ(controller(0)->Subscribers().Count(), 2);
}

TEST_F(TrxKindsTest, ControllerCopyIsNamedAfterItsSource)
{
    // A fourth controller filled with distinct values; the root is reloaded so that
    // `controllerFolder(3)` exists for it.
    TTervix* rich = frame.doc.Tervixs().Add();
    fillWithDistinctValues(*rich, 7);
    frame.root()->Reload();
    const QString suffix = TervixCopySuffix();
    EXPECT_TRUE(suffix.startsWith(QStringLiteral("(Копия от "))) << suffix.toStdString();
    EXPECT_TRUE(suffix.endsWith(u')'));

    TCustomFolder* copyFolder = CopyTrxObject(controllerFolder(3), frame.root());
    ASSERT_EQ(frame.doc.Tervixs().Count(), 5);
    TTervix* copy = controller(4);
    EXPECT_EQ(static_cast<TTervixFolder*>(copyFolder)->Data(), copy);
    EXPECT_EQ(frame.root()->Subfolders().back(), copyFolder);
    EXPECT_TRUE(copyFolder->Node()->isExpanded());
    // The copy's name is the source's name, a space and the suffix.
    const QString copyName = rich->Name() + u' ' + suffix;
    EXPECT_EQ(copy->Name(), copyName);
    copy->SetName(rich->Name());
    // The copy's IEC links hold their sources' event queues.
    ASSERT_EQ(copy->IecClients().Count(), rich->IecClients().Count());
    for (int i = 0; i < copy->IecClients().Count(); ++i) {
        // A non-empty queue list keeps the comparison below meaningful.
        ASSERT_GT(rich->IecClients().Items(i)->QueueParams().Count(), 0);
        EXPECT_EQ(propertyDifference(copy->IecClients().Items(i)->QueueParams(),
                                     rich->IecClients().Items(i)->QueueParams()),
                  QString());
    }
    // Aligns each copied IEC link's reserve and queue settings with its source before the
    // whole-object comparison.
    for (int i = 0; i < copy->IecClients().Count() && i < rich->IecClients().Count(); ++i)
        takeUncopiedIecSettings(*copy->IecClients().Items(i), *rich->IecClients().Items(i));
    EXPECT_EQ(propertyDifference(*copy, *rich), QString());
    copy->SetName(copyName);

    struct Case
    {
        const char* name;
        int source;
        QString expected;
    };
    // Without a name the copy is named after the address; without either it uses the unnamed
    // caption, each followed by the suffix.
    const Case cases[] = {
        {"address only", 1, QStringLiteral("10.0.0.2 ") + suffix},
        {"neither name nor address", 2, QStringLiteral("Без адреса ") + suffix},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(static_cast<TTervixFolder*>(CopyTrxObject(controllerFolder(c.source), frame.root()))
                      ->Data()
                      ->Name(),
                  c.expected);
    }
    // A copy made today is copied under its own name.
    TCustomFolder* again = CopyTrxObject(copyFolder, frame.root());
    // A source that already carries the suffix keeps its own name rather than gaining a second
    // suffix.
    EXPECT_EQ(static_cast<TTervixFolder*>(again)->Data()->Name(), copyName);
    // Five controllers, plus the two cases, plus this copy.
    EXPECT_EQ(frame.doc.Tervixs().Count(), 8);
}

TEST_F(TrxKindsTest, DeviceCopiesJoinTheSourceList)
{
    TKompasDevices& devices = controller(0)->Kompas().Devices();
    // Device 1 is filled so that its copy, appended as item 2, can be compared field by field.
    fillWithDistinctValues(*devices.Items(1), 3);
    TCustomFolder* kompasRoot = block(0, TrxKind::KompasRoot);
    TCustomFolder* copyFolder = CopyTrxObject(childOf(kompasRoot, 1), kompasRoot);
    ASSERT_EQ(devices.Count(), 3);
    EXPECT_EQ(kompasRoot->Subfolders().back(), copyFolder);
    EXPECT_EQ(static_cast<TKompasDeviceFolder*>(copyFolder)->Data(), devices.Items(2));
    EXPECT_EQ(propertyDifference(*devices.Items(2), *devices.Items(1)), QString());

    TIecClients& clients = controller(0)->IecClients();
    TIecClient* source = clients.Add();
    fillWithDistinctValues(*source, 5);
    // The copy joins the source's own collection as item 1, with a reserve address of its own.
    TIecClient* copy = CopyIecClient(*source, source->DisplayName());
    ASSERT_EQ(clients.Count(), 2);
    EXPECT_EQ(clients.Items(1), copy);
    EXPECT_NE(copy->IPReserve(), source->IPReserve());
    // A duplicated device holds its source's event queues.
    ASSERT_EQ(source->QueueParams().Count(), 2);
    EXPECT_EQ(propertyDifference(copy->QueueParams(), source->QueueParams()), QString());
    takeUncopiedIecSettings(*copy, *source);
    EXPECT_EQ(propertyDifference(*copy, *source), QString());
}

TEST_F(TrxKindsTest, GenericListsTakeNewItemsAndCopyOnlyIecDevices)
{
    TTervix* c = controller(0);
    TCustomFolder* iecList = block(0, TrxKind::IecRoot);
    TCustomFolder* tcpList = block(0, TrxKind::ModbusTCPRoot);
    // The IEC list starts empty, so the first creation also gives its node children.
    ASSERT_FALSE(iecList->HasSubfolders());

    TFolder* iec = CreateTrxObject(iecList, TrxKind::IecDevice);
    ASSERT_TRUE(iec);
    ASSERT_EQ(c->IecClients().Count(), 1);
    EXPECT_EQ(iec->GetKind(), TrxKind::IecDevice);
    EXPECT_EQ(iec->GetCaption(), c->IecClients().Items(0)->DisplayName());
    EXPECT_EQ(iecList->Subfolders().size(), 1u);
    EXPECT_TRUE(iecList->Node()->HasChildren());
    // A new link starts with its role's event queues, one of each type.
    EXPECT_EQ(c->IecClients().Items(0)->QueueParams().Count(), 5);

    fillWithDistinctValues(*c->IecClients().Items(0), 9);
    TCustomFolder* copyFolder = CopyTrxObject(iec, iecList);
    ASSERT_EQ(c->IecClients().Count(), 2);
    EXPECT_EQ(copyFolder->GetKind(), TrxKind::IecDevice);
    EXPECT_EQ(iecList->Subfolders().back(), copyFolder);
    TIecClient* copy = c->IecClients().Items(1);
    // Whole comparison after aligning the settings that a copy keeps of its own.
    takeUncopiedIecSettings(*copy, *c->IecClients().Items(0));
    EXPECT_EQ(propertyDifference(*copy, *c->IecClients().Items(0)), QString());

    TFolder* tcp = CreateTrxObject(tcpList, TrxKind::ModbusTCPDevice);
    ASSERT_TRUE(tcp);
    ASSERT_EQ(c->ModbusTCPDevices().Count(), 1);
    EXPECT_EQ(tcp->GetKind(), TrxKind::ModbusTCPDevice);

    struct Case
    {
        const char* name;
        TCustomFolder* folder;
        TCustomFolder* target;
    };
    // Only IEC devices copy, and only into their own list; these three attempts must each throw
    // `kCannotCopy`.
    const Case refused[] = {
        {"Modbus TCP device", tcp, tcpList},
        {"IEC device into the Modbus TCP list", iec, tcpList},
        {"IEC device into its controller", iec, controllerFolder(0)},
    };
    for (const Case& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(messageOf([&] { CopyTrxObject(r.folder, r.target); }), kCannotCopy);
    }
    // The refused copies changed no collection.
    EXPECT_EQ(c->IecClients().Count(), 2);
    EXPECT_EQ(c->ModbusTCPDevices().Count(), 1);
}

TEST_F(TrxKindsTest, OtherObjectsCannotBeCopied)
{
    TTervix* c = controller(0);
    const QString cannotCopy = QStringLiteral("Невозможно создать копию объекта");
    // A subscriber, a Granit device, the KOMPAS root and the root folder, each copied into its own
    // parent.
    for (TCustomFolder* folder :
         {childOf(block(0, TrxKind::SubscrRoot), 0), childOf(block(0, TrxKind::GranitRoot), 0),
          block(0, TrxKind::KompasRoot), static_cast<TCustomFolder*>(frame.root())}) {
        SCOPED_TRACE(folder->GetCaption().toStdString());
        EXPECT_EQ(messageOf([&] { CopyTrxObject(folder, folder->Parent()); }), cannotCopy);
    }
    EXPECT_EQ(c->Subscribers().Count(), 2);
    EXPECT_EQ(c->GranitClients().Count(), 2);
    // Still the fixture's three controllers.
    EXPECT_EQ(frame.doc.Tervixs().Count(), 3);
}

} // namespace
