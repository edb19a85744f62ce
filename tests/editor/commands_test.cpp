/*
 * Checks the main editor frame's commands against a saved document of three stations, four sensors
 * in the first one, and a relay. The commands covered are menu and toolbar layout, creation menus
 * and the object bar, creating, copying, deleting, renaming, sorting, list styles, moving nodes,
 * history and drag and drop. SetUp builds and saves the document, and each test opens it with
 * start() and drives the frame through clicks, key presses and triggered actions. The fixture's
 * boxes answerer answers message boxes, and its recorded texts show what was reported. Helper
 * methods turn captions, node texts and station names into string lists for comparison.
 */
#include "framefixture.h"

#include "editor/collectionfolder.h"
#include "editor/folderdrag.h"
#include "editor/folderview.h"
#include "editor/listview.h"
#include "editor/treeview.h"
#include "model/sysutils.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Adds to FrameFixture the document file and readers that turn the frame's state into string
// lists.
class CommandsTest : public FrameFixture
{
protected:
    // A station whose sensors sort differently in natural and in plain text order.
    void SetUp() override
    {
        // The base setup runs first, because the file path below is taken from its dir.
        FrameFixture::SetUp();
        TestDoc doc;
        TestStation* kp = doc.addStation(QStringLiteral("КП"), 1);
        doc.addSensor(kp, QStringLiteral("КП10"), 1);
        doc.addSensor(kp, QStringLiteral("КП2"), 3);
        // The fourth argument true marks КП3 as the spare sensor. The tests expect it after the
        // ordinary sensors in every sort and refused by delete.
        doc.addSensor(kp, QStringLiteral("КП3"), 2, true);
        // The over-long number checks that natural sorting handles a digit run that does not fit
        // an int. The expected order puts it as the largest.
        doc.addSensor(kp, QStringLiteral("КП99999999999"), 4);
        doc.addStation(QStringLiteral("Север"), 12);
        doc.addStation(QStringLiteral("Юг"), 7);
        // The relay gives the notes root a relays collection with one item, used by the creation
        // and collection tests.
        doc.relays.Add()->name = QStringLiteral("Реле А");
        kpPath = dir.filePath(QStringLiteral("кп.tvx"));
        doc.save(kpPath);
    }

    // The notes root is the second root folder, after the stations' root.
    TCustomFolder* notes() const { return frame->RootFolders()[1]; }
    TCustomFolder* relays() const
    {
        notes()->SetSubfoldersLoaded(true);
        return notes()->Subfolders().front();
    }

    // Captions of the entries a menu shows, separators as "-", sub-menus by their title.
    static QStringList shownEntries(const QMenu* menu)
    {
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            // Only visible actions count, so entries a menu hides for the current folder drop out
            // of the list.
            if (!action->isVisible())
                continue;
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        }
        return entries;
    }

    // Opens a menu the way clicking it does, and closes it again.
    static void openMenu(QMenu* menu)
    {
        // popup() shows the menu and emits its aboutToShow signal, and processEvents lets the menu
        // finish showing before it is hidden again.
        menu->popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        menu->hide();
    }

    QMenu* createMenu(const char* name) const { return frame->findChild<QMenu*>(QString::fromLatin1(name)); }

    QToolButton* objectButton(int kind) const
    {
        // Object bar buttons are found by an object name built from the kind number.
        return frame->ObjectBar()->findChild<QToolButton*>(QStringLiteral("ObjectButton%1").arg(kind));
    }

    QStringList captions() const
    {
        QStringList list;
        for (int i = 0; i < frame->ListView()->Count(); ++i)
            list << frame->ListView()->Item(i)->Caption();
        return list;
    }

    QStringList stationNames() const
    {
        QStringList names;
        for (const auto& station : frame->doc()->stations)
            names << station->name;
        return names;
    }

    QStringList nodeTexts(const TCustomFolder* f) const
    {
        QStringList texts;
        for (int i = 0; i < f->Node()->childCount(); ++i)
            texts << f->Node()->child(i)->text(0);
        return texts;
    }

    // Sends a drag over a tree node and, when asked, the drop, as Qt delivers them during a drag.
    bool dragOnto(QMimeData* data, TCustomFolder* target, bool drop)
    {
        TTreeView* tree = frame->TreeView();
        tree->scrollToItem(target->Node());
        const QPoint pos = tree->visualItemRect(target->Node()).center();
        // Enter and move are sent in the order Qt sends them during a drag, at the node's centre
        // after scrolling it into view. The result is whether the move was accepted, meaning
        // whether the tree would take a drop there. The drop is sent only when it was accepted and
        // requested.
        QDragEnterEvent enter(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &move);
        if (move.isAccepted() && drop) {
            QDropEvent dropEvent(QPointF(pos), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(tree->viewport(), &dropEvent);
        }
        return move.isAccepted();
    }

    // What the list puts on a drag of its selected rows.
    std::unique_ptr<QMimeData> listDrag() const
    {
        QAbstractItemView* view = listView();
        // The mime data is built from the selected rows, as a drag from the list would build it.
        // The caller owns what mimeData returns, hence the unique_ptr.
        return std::unique_ptr<QMimeData>(view->model()->mimeData(view->selectionModel()->selectedIndexes()));
    }

    // What the tree puts on a drag of its current node.
    std::unique_ptr<QMimeData> treeDrag() const
    {
        TTreeView* tree = frame->TreeView();
        // The tree's drag carries just its current node.
        return std::unique_ptr<QMimeData>(tree->model()->mimeData({tree->currentIndex()}));
    }

    QString kpPath;
};

TEST_F(CommandsTest, MenusAndToolBarsHoldTheCommandsInTheirPlaces)
{
    start(kpPath);
    // The main menu holds these four top menus, in this order.
    const QStringList menus{QStringLiteral("Файл"), QStringLiteral("Правка"), QStringLiteral("Вид"),
                            QStringLiteral("Справка")};
    QStringList shown;
    for (const QAction* action : frame->MainMenu()->actions())
        shown << action->text();
    EXPECT_EQ(shown, menus);
    EXPECT_EQ(shownEntries(frame->FileMenu()),
              (QStringList{"Создать", "-", "Открыть...", "Сохранить", "Сохранить как...", "-", "Выход"}));
    EXPECT_EQ(shownEntries(frame->ViewMenu()),
              (QStringList{"Назад", "Вперед", "На уровень вверх", "-", "Большие значки", "Маленькие значки",
                           "Список", "Таблица", "-", "Обновить", "Свойства"}));
    EXPECT_EQ(shownEntries(frame->HelpMenu()), QStringList{"О программе..."});
    EXPECT_EQ(shownEntries(frame->ObjectMenu()), (QStringList{"Создать", "Создать копию", "-", "Применить",
                                                              "Отменить", "-", "Переименовать", "Удалить"}));
    EXPECT_EQ(shownEntries(frame->TreePopup()),
              (QStringList{"Создать", "Создать копию", "-", "Переименовать", "Удалить"}));

    QStringList tools;
    for (QAction* action : frame->ToolBar()->actions())
        tools << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    // The toolbar is compared by action object names, with separators shown as "-".
    EXPECT_EQ(tools, (QStringList{"acFileNew",
                                  "acFileOpen",
                                  "acFileSave",
                                  "-",
                                  "acViewBack",
                                  "acViewForward",
                                  "acViewLevelUp",
                                  "-",
                                  "acViewUpNode",
                                  "acViewDownNode",
                                  "-",
                                  "acEditDelete",
                                  "acViewRefresh",
                                  "-",
                                  "acViewProperties",
                                  "-",
                                  "acViewLargeIcons",
                                  "acViewSmallIcons",
                                  "acViewList",
                                  "acViewReport"}));
    // Both bars stay where the window puts them: neither has a handle to drag it away.
    EXPECT_FALSE(frame->ToolBar()->isMovable());
    EXPECT_FALSE(frame->ObjectBar()->isMovable());

    struct Hint
    {
        QAction* action;
        QString toolTip;
        QString statusTip;
        QKeySequence key;
    };
    const Hint hints[] = {
        {frame->acEditDelete(), "Удалить", "Удалить|Удаление выделенного объекта", {}},
        {frame->acEditRename(), "Переименовать", "Переименовать|Переименование выделенного объекта",
         QKeySequence(Qt::Key_F2)},
        {frame->acEditCancel(), "Вернуть", "Вернуть", {}},
        {frame->acViewUpNode(), "Перместить элемент выше", "Перместить элемент выше", {}},
        {frame->acViewRefresh(), "Обновить", "Обновить", QKeySequence(Qt::Key_F5)},
        {frame->acViewList(), "Список", "Список|Показывать объекты простым списком", {}},
    };
    for (const Hint& h : hints) {
        SCOPED_TRACE(h.action->objectName().toStdString());
        EXPECT_EQ(h.action->toolTip(), h.toolTip);
        EXPECT_EQ(h.action->statusTip(), h.statusTip);
        EXPECT_EQ(h.action->shortcut(), h.key);
        // Every action listed needs an icon, except rename and cancel, which may have none.
        EXPECT_FALSE(h.action->icon().isNull() && h.action != frame->acEditRename() &&
                     h.action != frame->acEditCancel());
    }
}

TEST_F(CommandsTest, CreateMenusAndObjectBarFollowTheRegistryAndTheCurrentFolder)
{
    start(kpPath);
    // Kinds by group, each with the object commands it offers in the "Создать" menus.
    const QStringList all{"Станция", "-", "Датчик", "Датчик по образцу...", "Резервный датчик", "-", "Реле"};
    for (const char* name : {"miCreate1", "miCreate2", "miCreate3"}) {
        SCOPED_TRACE(name);
        QMenu* menu = createMenu(name);
        ASSERT_TRUE(menu);
        QStringList entries;
        for (const QAction* action : menu->actions())
            entries << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(entries, all);
    }
    ASSERT_TRUE(objectButton(kSensorKind));
    EXPECT_EQ(objectButton(kSensorKind)->toolTip(), QStringLiteral("Создать Датчик"));
    // Only the kind with a command of its own in the "Создать" menus gets a drop-down, led by the bold
    // default entry.
    QMenu* dropDown = objectButton(kSensorKind)->menu();
    ASSERT_TRUE(dropDown);
    // In MenuButtonPopup mode a click on the button creates the kind, and the arrow opens the
    // drop-down.
    EXPECT_EQ(objectButton(kSensorKind)->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(shownEntries(dropDown), (QStringList{"Датчик", "Датчик по образцу..."}));
    // The first drop-down entry is the kind itself, set in bold as the default.
    EXPECT_TRUE(dropDown->actions()[0]->font().bold());
    EXPECT_FALSE(objectButton(kStationKind)->menu());

    struct Case
    {
        const char* name;
        std::function<TCustomFolder*()> current;
        QStringList entries;
        std::vector<int> enabledButtons;
    };
    const Case cases[] = {
        // A single parent kind falls back to the root of that kind; two parent kinds do not.
        {"root", [&] { return root(); }, {"Станция"}, {kStationKind}},
        {"station",
         [&] { return folder({QStringLiteral("КП")}); },
         {"Станция", "-", "Датчик", "Датчик по образцу...", "Резервный датчик"},
         {kStationKind, kSensorKind, kSpareKind}},
        // The nearest ancestor that may hold the kind is used.
        {"sensor",
         [&] {
             return folder({QStringLiteral("КП"), QStringLiteral("КП2")});
         },
         {"Станция", "-", "Датчик", "Датчик по образцу...", "Резервный датчик"},
         {kStationKind, kSensorKind, kSpareKind}},
        // The spare sensor's second parent kind is above the relays.
        {"relays",
         [&] { return relays(); },
         {"Станция", "-", "Резервный датчик", "-", "Реле"},
         {kStationKind, kSpareKind, kRelayKind}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickNode(c.current());
        // The object menu and then the creation menu are opened as a user would. Anything done on
        // showing them has run before the entries are read.
        openMenu(frame->ObjectMenu());
        openMenu(createMenu("miCreate1"));
        // Separators of groups without a shown entry fold away in the menu itself.
        QStringList entries = shownEntries(createMenu("miCreate1"));
        // Trailing separators are trimmed so each case lists only its entries.
        while (!entries.isEmpty() && entries.last() == QStringLiteral("-"))
            entries.removeLast();
        EXPECT_EQ(entries, c.entries);
        for (int kind : {kStationKind, kSensorKind, kSpareKind, kRelayKind}) {
            // A kind's button should be enabled exactly when the case lists it.
            const bool enabled =
                std::find(c.enabledButtons.begin(), c.enabledButtons.end(), kind) != c.enabledButtons.end();
            EXPECT_EQ(objectButton(kind)->isEnabled(), enabled) << kind;
        }
    }
}

// An object command offered with its kind in the "Создать" menus and the object bar's drop-down is greyed
// wherever it appears while the command itself is disabled.
TEST_F(CommandsTest, CreationEntriesOfACommandFollowItsEnabledState)
{
    start(kpPath);
    clickNode(folder({QStringLiteral("КП")}));
    // Collects the wizard's entries from two creation menus and the sensor button's drop-down. The
    // command is expected to appear once in each.
    const auto commandEntries = [&] {
        std::vector<QAction*> found;
        for (QMenu* menu :
             {createMenu("miCreate1"), createMenu("miCreate3"), objectButton(kSensorKind)->menu()}) {
            for (QAction* entry : menu->actions()) {
                if (entry->text() == QStringLiteral("Датчик по образцу..."))
                    found.push_back(entry);
            }
        }
        return found;
    };
    ASSERT_EQ(commandEntries().size(), 3u);
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled);
        // The command's enabled state alone decides the state of every entry that offers it.
        frame->acSensorWizard->setEnabled(enabled);
        for (QAction* entry : commandEntries())
            EXPECT_EQ(entry->isEnabled(), enabled);
    }
    frame->acSensorWizard->setEnabled(false);
    openMenu(createMenu("miCreate1"));
    for (QAction* entry : commandEntries()) {
        EXPECT_FALSE(entry->isEnabled()) << "opening the menu shows the entry, it does not enable it";
        EXPECT_TRUE(entry->isVisible());
    }
}

TEST_F(CommandsTest, CreatingPutsTheNewObjectWhereItBelongsAndShowsIt)
{
    start(kpPath);
    TCustomFolder* kp = folder({QStringLiteral("КП")});
    clickNode(folder({QStringLiteral("КП"), QStringLiteral("КП2")}));
    // The history is saved before creating, to show that creation adds nothing to it.
    const std::vector<TCustomFolder*> history = frame->History();

    // The object bar button of a kind; the sensor goes into the station above the current sensor.
    QTest::mouseClick(objectButton(kSensorKind), Qt::LeftButton);
    ASSERT_EQ(frame->doc()->stations[0]->sensors.size(), 5u);
    EXPECT_EQ(frame->Folder()->Parent(), kp);
    EXPECT_EQ(frame->Folder()->GetCaption(), QStringLiteral("Новый датчик"));
    EXPECT_EQ(frame->TreeView()->currentItem(), frame->Folder()->Node());
    EXPECT_EQ(frame->Page(), sensorPage());
    EXPECT_TRUE(frame->Modified());
    // The folder made current by a creation is not recorded.
    EXPECT_EQ(frame->History(), history);

    // A "Создать" menu entry; from a sensor, a station goes into the root of its single parent kind.
    frame->SetModified(false);
    openMenu(createMenu("miCreate3"));
    const auto entries = createMenu("miCreate3")->actions();
    const auto station = std::find_if(entries.begin(), entries.end(),
                                      [](QAction* a) { return a->text() == QStringLiteral("Станция"); });
    ASSERT_NE(station, entries.end());
    (*station)->trigger();
    ASSERT_EQ(frame->doc()->stations.size(), 4u);
    EXPECT_EQ(frame->Folder()->Parent(), root());
    EXPECT_EQ(frame->Folder()->Node()->text(0), QStringLiteral("Станция 4"));
    EXPECT_TRUE(frame->Modified());

    // The object command offered with a kind in the "Создать" menus runs the command.
    QMenu* dropDown = objectButton(kSensorKind)->menu();
    clickNode(kp);
    // Entry 1 of the drop-down is the wizard command (kind first, then wizard). Triggering it runs
    // the wizard, counted once.
    dropDown->actions()[1]->trigger();
    EXPECT_EQ(frame->wizardCount, 1);
}

TEST_F(CommandsTest, CollectionFolderTakesNewItemsThroughTheBaseCreation)
{
    start(kpPath);
    TCustomFolder* relaysFolder = relays();
    // The relays folder must be a collection folder, whose items become TCollectionItemFolder
    // subfolders.
    auto* collectionFolder = dynamic_cast<TCollectionFolder*>(relaysFolder);
    ASSERT_TRUE(collectionFolder);
    EXPECT_TRUE(relaysFolder->Node()->HasChildren());
    clickNode(relaysFolder);
    EXPECT_EQ(captions(), QStringList{QStringLiteral("Реле А")});

    // Emptied through the list: the node loses its expansion button.
    activate();
    clickRows({QStringLiteral("Реле А")});
    // idle() lets the delete action's state catch up with the new list selection before it is
    // triggered.
    idle();
    frame->acEditDelete()->trigger();
    EXPECT_EQ(frame->doc()->relays.Count(), 0);
    EXPECT_FALSE(relaysFolder->HasSubfolders());
    EXPECT_FALSE(relaysFolder->Node()->HasChildren());
    EXPECT_TRUE(frame->Modified());

    // The first item added gives the node its expansion button back.
    frame->SetModified(false);
    QTest::mouseClick(objectButton(kRelayKind), Qt::LeftButton);
    ASSERT_EQ(frame->doc()->relays.Count(), 1);
    EXPECT_TRUE(relaysFolder->Node()->HasChildren());
    EXPECT_EQ(relaysFolder->Subfolders().size(), 1u);
    // The new item's folder becomes current and wraps the relay just added to the document.
    auto* itemFolder = dynamic_cast<TCollectionItemFolder*>(frame->Folder());
    ASSERT_TRUE(itemFolder);
    EXPECT_EQ(itemFolder->Item(), frame->doc()->relays[0]);
    EXPECT_EQ(itemFolder->Node()->text(0), QStringLiteral("Реле 1"));
    EXPECT_EQ(itemFolder->GetKind(), kRelayKind);
    EXPECT_TRUE(frame->Modified());

    // Deleting the item's folder in the tree frees the item and asks nothing: it has no children.
    frame->SetModified(false);
    // With the tree focused, delete acts on the tree's current folder. The frame then shows the
    // parent, the relays folder.
    frame->TreeView()->setFocus();
    frame->acEditDelete()->trigger();
    EXPECT_EQ(frame->doc()->relays.Count(), 0);
    EXPECT_EQ(frame->Folder(), relaysFolder);
    EXPECT_TRUE(frame->Modified());
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(CommandsTest, RefusedCreationsAndCopiesAreReported)
{
    start(kpPath);
    // Two parent kinds, one of them the notes, which hold no sensors: the base creation refuses.
    clickNode(notes());
    EXPECT_TRUE(objectButton(kSpareKind)->isEnabled());
    // The button is enabled, yet the click is refused: the expected outcome is the refusal message
    // and an unmodified document.
    QTest::mouseClick(objectButton(kSpareKind), Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Невозможно создать элемент")});
    EXPECT_FALSE(frame->Modified());

    clickNode(folder({QStringLiteral("КП"), QStringLiteral("КП2")}));
    frame->acEditDublicate()->trigger();
    // Copying a sensor is refused. The sensor count stays at four and the document stays
    // unmodified.
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Невозможно создать копию объекта"));
    EXPECT_EQ(frame->doc()->stations[0]->sensors.size(), 4u);
    EXPECT_FALSE(frame->Modified());
}

TEST_F(CommandsTest, DuplicateShowsTheCopyAndRecordsIt)
{
    start(kpPath);
    TCustomFolder* south = folder({QStringLiteral("Юг")});
    clickNode(south);
    frame->acEditDublicate()->trigger();
    ASSERT_EQ(frame->doc()->stations.size(), 4u);
    // The copy goes to the end of the stations and gets the original name with " (копия)"
    // appended.
    EXPECT_EQ(frame->doc()->stations[3]->name, QStringLiteral("Юг (копия)"));
    EXPECT_EQ(frame->Folder()->Parent(), root());
    EXPECT_EQ(frame->Folder()->Node()->text(0), QStringLiteral("Юг (копия)"));
    EXPECT_EQ(frame->History().back(), frame->Folder());
    // The copy is recorded as the last history entry, with the original just before it.
    EXPECT_EQ(frame->History()[size_t(frame->HistoryIndex()) - 1], south);
    EXPECT_TRUE(frame->Modified());
}

TEST_F(CommandsTest, DeletingInTheTreeAsksOnlyAboutFoldersWithChildren)
{
    struct Case
    {
        const char* name;
        QStringList path;
        bool asks;
        QMessageBox::StandardButton answer;
        bool deleted;
        bool locked = false;
    };
    const Case cases[] = {
        {"children, answered No", {QStringLiteral("КП")}, true, QMessageBox::No, false},
        {"children, answered Yes", {QStringLiteral("КП")}, true, QMessageBox::Yes, true},
        {"no children", {QStringLiteral("Юг")}, false, QMessageBox::NoButton, true},
        // The failure is shown; the cursor and the tree come back and the station stays shown.
        {"delete fails", {QStringLiteral("Юг")}, false, QMessageBox::NoButton, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh answerer and a fresh start() for each case, so requests and document state do
        // not carry over between cases.
        MessageBoxAnswerer answerer;
        start(kpPath);
        clickNode(folder({QStringLiteral("Север")}));
        TCustomFolder* target = folder(c.path);
        clickNode(target);
        // stations[2] is Юг, since the document keeps SetUp's order КП, Север, Юг. Locking it
        // makes its delete fail.
        frame->doc()->stations[2]->locked = c.locked;
        if (c.asks)
            answerer.answer(c.answer);
        frame->TreeView()->setFocus();
        frame->acEditDelete()->trigger();

        const QStringList failure{QStringLiteral("Станция заблокирована")};
        EXPECT_EQ(answerer.texts().filter(failure[0]), c.locked ? failure : QStringList());
        // At most one box per case: either the confirmation question for a folder with children or
        // the failure message.
        ASSERT_EQ(answerer.requests().size(), c.asks || c.locked ? 1u : 0u);
        if (c.asks) {
            EXPECT_EQ(answerer.requests()[0].text, QStringLiteral("Удалить объект и все вложенные объекты?"));
            EXPECT_EQ(answerer.requests()[0].caption, QStringLiteral("Подтверждение"));
            EXPECT_EQ(answerer.requests()[0].buttons, QMessageBox::Yes | QMessageBox::No);
            EXPECT_EQ(answerer.requests()[0].icon, QMessageBox::Warning);
        }
        EXPECT_EQ(frame->doc()->stations.size(), c.deleted ? 2u : 3u);
        EXPECT_EQ(frame->Modified(), c.deleted);
        // Whether the delete succeeds or fails, the override cursor has to be gone and tree
        // updates turned back on.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(frame->TreeView()->updatesEnabled());
        if (c.deleted) {
            // The parent is shown, and the history starts anew with it.
            EXPECT_EQ(frame->Folder(), root());
            // After a delete the history is reset to hold only the parent, so both Back and
            // Forward are disabled.
            EXPECT_EQ(frame->History(), std::vector<TCustomFolder*>{root()});
            EXPECT_FALSE(frame->acViewBack()->isEnabled());
            EXPECT_FALSE(frame->acViewForward()->isEnabled());
            EXPECT_EQ(root()->Node()->childCount(), 2);
        } else {
            EXPECT_EQ(frame->Folder(), target);
            EXPECT_EQ(frame->TreeView()->currentItem(), target->Node());
            // Back stays enabled because Север was chosen before the target.
            EXPECT_TRUE(frame->acViewBack()->isEnabled());
        }
        // Tears the frame down at the end of each case, so the next start() begins clean.
        TearDown();
    }
}

TEST_F(CommandsTest, DeletingInTheListTakesOnlyRowsThatMayGoAndAsksNothing)
{
    start(kpPath);
    TCustomFolder* kp = folder({QStringLiteral("КП")});
    // Choosing Север before КП fills the history, so the test can show that the list delete
    // empties it.
    clickNode(folder({QStringLiteral("Север")}));
    clickNode(kp);
    activate();
    // The spare sensor refuses to be deleted.
    clickRows({QStringLiteral("КП10"), QStringLiteral("КП3"), QStringLiteral("КП2")});
    ASSERT_TRUE(frame->ListView()->HasFocus());
    idle();
    EXPECT_TRUE(frame->acEditDelete()->isEnabled());
    frame->acEditDelete()->trigger();

    EXPECT_TRUE(boxes.requests().empty());
    QStringList left;
    for (const auto& sensor : frame->doc()->stations[0]->sensors)
        left << sensor->name;
    EXPECT_EQ(left, (QStringList{QStringLiteral("КП3"), QStringLiteral("КП99999999999")}));
    // The list keeps its sort, descending with the spare sensor last. The tree keeps document
    // order.
    EXPECT_EQ(captions(), (QStringList{QStringLiteral("КП99999999999"), QStringLiteral("КП3")}));
    EXPECT_EQ(nodeTexts(kp), (QStringList{QStringLiteral("КП3"), QStringLiteral("КП99999999999")}));
    EXPECT_EQ(frame->Folder(), kp);
    EXPECT_TRUE(frame->Modified());
    EXPECT_TRUE(frame->History().empty());
    EXPECT_FALSE(frame->acViewBack()->isEnabled());

    // With only the refusing row selected the command is disabled.
    clickRows({QStringLiteral("КП3")});
    idle();
    // With only the refusing row selected, nothing may go, so the command is disabled.
    EXPECT_FALSE(frame->acEditDelete()->isEnabled());
}

TEST_F(CommandsTest, RenamingInTheTreeStoresTheNameAndShowsTheFoldersCaption)
{
    start(kpPath);
    TCustomFolder* north = folder({QStringLiteral("Север")});
    clickNode(north);
    activate();
    frame->TreeView()->setFocus();
    QTest::keyClick(frame->TreeView(), Qt::Key_F2);
    QLineEdit* editor = inPlaceEditor(frame->TreeView());
    ASSERT_TRUE(editor);
    // F2 opens the tree's in-place editor, and confirming it stores the typed text as the
    // station's name.
    retype(editor, QStringLiteral("Северная"));
    confirm(editor);
    EXPECT_EQ(frame->doc()->stations[1]->name, QStringLiteral("Северная"));
    EXPECT_EQ(north->Node()->text(0), QStringLiteral("Северная"));
    // The page's name control follows without counting as an edit.
    EXPECT_EQ(stationPage()->nameEdit->text(), QStringLiteral("Северная"));
    EXPECT_FALSE(frame->PageModified());
    EXPECT_TRUE(frame->Modified());

    // An empty name leaves the caption the station computes, not an empty node.
    QTest::keyClick(frame->TreeView(), Qt::Key_F2);
    editor = inPlaceEditor(frame->TreeView());
    ASSERT_TRUE(editor);
    retype(editor, QString());
    confirm(editor);
    EXPECT_EQ(frame->doc()->stations[1]->name, QString());
    // The empty name is stored as is, and the node falls back to the station caption built from
    // number 12, given to Север in SetUp.
    EXPECT_EQ(north->Node()->text(0), QStringLiteral("Станция 12"));

    // Not while the page has edits pending.
    retype(stationPage()->numberEdit, QStringLiteral("13"));
    frame->TreeView()->setFocus();
    QTest::keyClick(frame->TreeView(), Qt::Key_F2);
    EXPECT_EQ(inPlaceEditor(frame->TreeView()), nullptr);
}

TEST_F(CommandsTest, RenamingInTheListRenamesTheRowAndItsNode)
{
    start(kpPath);
    activate();
    clickRows({QStringLiteral("Север")});
    idle();
    QTest::keyClick(listView(), Qt::Key_F2);
    QLineEdit* editor = inPlaceEditor(listView());
    ASSERT_TRUE(editor);
    retype(editor, QStringLiteral("Арктика"));
    confirm(editor);
    EXPECT_EQ(frame->doc()->stations[1]->name, QStringLiteral("Арктика"));
    EXPECT_EQ(folder({QStringLiteral("Арктика")})->Node()->text(0), QStringLiteral("Арктика"));
    EXPECT_TRUE(frame->Modified());
    // The list keeps its order after the new text.
    EXPECT_EQ(captions(),
              (QStringList{QStringLiteral("Юг"), QStringLiteral("КП"), QStringLiteral("Арктика")}));

    // F2 with the focus in the list but no row selected does nothing.
    frame->ListView()->SetSelected(nullptr);
    idle();
    QTest::keyClick(listView(), Qt::Key_F2);
    EXPECT_FALSE(frame->acEditRename()->isEnabled());
    EXPECT_EQ(inPlaceEditor(listView()), nullptr);
    EXPECT_EQ(inPlaceEditor(frame->TreeView()), nullptr);
}

TEST_F(CommandsTest, ListSortsByKindThenNaturalTextStartingDescending)
{
    start(kpPath);
    clickNode(folder({QStringLiteral("КП")}));
    // Sensors before the spare sensor in either direction; the over-long number counts as the largest.
    EXPECT_EQ(captions(), (QStringList{"КП99999999999", "КП10", "КП2", "КП3"}));
    QHeaderView* header = frame->ListView()->Header();
    // Clicking five pixels inside the first header section at half height switches that column to
    // ascending.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(0) + 5, header->height() / 2));
    EXPECT_TRUE(frame->SortAscending());
    EXPECT_EQ(captions(), (QStringList{"КП2", "КП10", "КП99999999999", "КП3"}));
    // Another column sorts ascending by its own texts.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(frame->SortColumn(), 1);
    EXPECT_TRUE(frame->SortAscending());
    EXPECT_EQ(captions(), (QStringList{"КП10", "КП2", "КП99999999999", "КП3"}));
    // A second click on the same column reverses it, again keeping the spare sensor last.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    EXPECT_EQ(captions(), (QStringList{"КП99999999999", "КП2", "КП10", "КП3"}));
}

TEST_F(CommandsTest, ListStylesShowTheSameRowsAndSelection)
{
    start(kpPath);
    // The report style is checked on start. The styles act as a group, so triggering one unchecks
    // the rest.
    EXPECT_TRUE(frame->acViewReport()->isChecked());
    activate();
    clickRows({QStringLiteral("Юг")});
    struct Case
    {
        QAction* action;
        TViewStyle style;
        QSize iconSize;
    };
    const Case cases[] = {
        {frame->acViewLargeIcons(), TViewStyle::Icon, QSize(32, 32)},
        {frame->acViewSmallIcons(), TViewStyle::SmallIcon, QSize(16, 16)},
        {frame->acViewList(), TViewStyle::List, QSize(16, 16)},
        {frame->acViewReport(), TViewStyle::Report, QSize(16, 16)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action->objectName().toStdString());
        c.action->trigger();
        EXPECT_EQ(frame->ListView()->ViewStyle(), c.style);
        for (const Case& other : cases)
            EXPECT_EQ(other.action->isChecked(), other.action == c.action);
        const bool report = c.style == TViewStyle::Report;
        EXPECT_EQ(frame->ListView()->ReportView()->isHidden(), !report);
        EXPECT_EQ(frame->ListView()->IconView()->isHidden(), report);
        EXPECT_EQ(listView()->iconSize(), c.iconSize);
        // The picture the model gives for a row must have the view's icon size, 32 for large icons
        // and 16 for all others.
        const QIcon icon = listView()->model()->index(0, 0).data(Qt::DecorationRole).value<QIcon>();
        EXPECT_EQ(icon.availableSizes().value(0), c.iconSize);
        ASSERT_NE(frame->ListView()->Selected(), nullptr);
        EXPECT_EQ(frame->ListView()->Selected()->Caption(), QStringLiteral("Юг"));
        // Every row is laid out with room for its picture, apart from the others.
        std::vector<QRect> rows;
        for (int i = 0; i < frame->ListView()->Count(); ++i)
            rows.push_back(listView()->visualRect(frame->ListView()->IndexOf(frame->ListView()->Item(i))));
        ASSERT_EQ(rows.size(), 3u);
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_GE(rows[i].width(), c.iconSize.width()) << i;
            EXPECT_GE(rows[i].height(), c.iconSize.height()) << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_FALSE(rows[i].intersects(rows[j])) << j << " and " << i;
        }
    }
}

TEST_F(CommandsTest, PropertiesSwitchHidesThePageAreaOfKindsWithColumns)
{
    start(kpPath);
    clickNode(folder({QStringLiteral("КП")}));
    EXPECT_TRUE(frame->acViewProperties()->isEnabled());
    EXPECT_TRUE(frame->acViewProperties()->isChecked());
    EXPECT_FALSE(frame->DialogView()->isHidden());
    // Turning the switch off hides the page area and leaves the list shown, and turning it on
    // shows the page again.
    frame->acViewProperties()->trigger();
    EXPECT_TRUE(frame->DialogView()->isHidden());
    EXPECT_FALSE(frame->acViewProperties()->isChecked());
    EXPECT_FALSE(frame->ListView()->isHidden());
    frame->acViewProperties()->trigger();
    EXPECT_FALSE(frame->DialogView()->isHidden());
    EXPECT_TRUE(frame->acViewProperties()->isChecked());

    // A kind without columns always shows its page: the switch is checked and disabled.
    frame->acViewProperties()->trigger();
    clickNode(folder({QStringLiteral("КП"), QStringLiteral("КП2")}));
    EXPECT_FALSE(frame->acViewProperties()->isEnabled());
    EXPECT_TRUE(frame->acViewProperties()->isChecked());
    EXPECT_FALSE(frame->DialogView()->isHidden());
}

TEST_F(CommandsTest, UpAndDownMoveOnlyFoldersWithAStoredOrder)
{
    start(kpPath);
    TCustomFolder* kp = folder({QStringLiteral("КП")});
    TCustomFolder* north = folder({QStringLiteral("Север")});
    // КП is expanded so the test can check that its open subtree survives making room for Север.
    kp->SetExpanded(true);
    clickNode(north);
    EXPECT_TRUE(frame->acViewUpNode()->isEnabled());
    EXPECT_TRUE(frame->acViewDownNode()->isEnabled());
    // The up command is run by clicking its toolbar button. It reorders both the stations in the
    // document and the root's nodes.
    QTest::mouseClick(frame->ToolBar()->widgetForAction(frame->acViewUpNode()), Qt::LeftButton);
    EXPECT_EQ(stationNames(), (QStringList{"Север", "КП", "Юг"}));
    EXPECT_EQ(nodeTexts(root()), (QStringList{"Север", "КП", "Юг"}));
    EXPECT_EQ(root()->Subfolders()[0], north);
    EXPECT_EQ(frame->TreeView()->currentItem(), north->Node());
    EXPECT_EQ(frame->Folder(), north);
    // The sibling that made room keeps its open subtree.
    EXPECT_TRUE(kp->Node()->isExpanded());
    EXPECT_EQ(kp->Node()->childCount(), 4);
    EXPECT_TRUE(frame->Modified());

    idle();
    // Север is now first, so after idle() the up command is disabled.
    EXPECT_FALSE(frame->acViewUpNode()->isEnabled());
    frame->acViewDownNode()->trigger();
    EXPECT_EQ(stationNames(), (QStringList{"КП", "Север", "Юг"}));
    EXPECT_EQ(nodeTexts(root()), (QStringList{"КП", "Север", "Юг"}));

    // Sensors keep no order of their own: neither command is offered, although the node has siblings.
    clickNode(folder({QStringLiteral("КП"), QStringLiteral("КП2")}));
    EXPECT_FALSE(frame->acViewUpNode()->isEnabled());
    EXPECT_FALSE(frame->acViewDownNode()->isEnabled());
}

TEST_F(CommandsTest, HistoryGoesBackAndForwardOverTheFoldersTheUserChose)
{
    start(kpPath);
    TCustomFolder* kp = folder({QStringLiteral("КП")});
    TCustomFolder* north = folder({QStringLiteral("Север")});
    TCustomFolder* south = folder({QStringLiteral("Юг")});
    clickNode(kp);
    clickNode(north);
    clickNode(south);
    // The history starts with the root, and each clicked node is appended to it.
    EXPECT_EQ(frame->History(), (std::vector<TCustomFolder*>{root(), kp, north, south}));

    frame->acViewBack()->trigger();
    frame->acViewBack()->trigger();
    EXPECT_EQ(frame->Folder(), kp);
    EXPECT_EQ(frame->TreeView()->currentItem(), kp->Node());
    // Two steps back from south at index 3 land on КП at index 1.
    EXPECT_EQ(frame->HistoryIndex(), 1);
    frame->acViewForward()->trigger();
    EXPECT_EQ(frame->Folder(), north);
    EXPECT_TRUE(frame->acViewForward()->isEnabled());

    // Level up and a double-click in the list are not recorded; choosing a node drops what lay ahead.
    frame->acViewLevelUp()->trigger();
    EXPECT_EQ(frame->Folder(), root());
    // Events are processed so the list layout is current before a row's rectangle is taken.
    QCoreApplication::processEvents();
    const QRect rect = listView()->visualRect(frame->ListView()->IndexOf(listItem(QStringLiteral("Юг"))));
    QTest::mouseClick(listView()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(listView()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(frame->Folder(), south);
    // The level up and the double-click changed the folder but not the position, which is still 2
    // from the forward step.
    EXPECT_EQ(frame->HistoryIndex(), 2);
    clickNode(kp);
    // Choosing КП drops south, which lay after position 2, and appends КП.
    EXPECT_EQ(frame->History(), (std::vector<TCustomFolder*>{root(), kp, north, kp}));
    EXPECT_FALSE(frame->acViewForward()->isEnabled());

    // The position moves only when the folder was shown: a page that cannot apply keeps it.
    retype(stationPage()->numberEdit, QStringLiteral("x"));
    frame->acViewBack()->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("'x' is not a valid integer value")});
    EXPECT_EQ(frame->Folder(), kp);
    EXPECT_EQ(frame->HistoryIndex(), 3);
}

TEST_F(CommandsTest, RefreshRebuildsTheCurrentFolderAndHistoryNeverReachesFreedFolders)
{
    start(kpPath);
    TCustomFolder* kp = folder({QStringLiteral("КП")});
    clickNode(kp);
    clickNode(folder({QStringLiteral("Север")}));
    clickNode(root());
    // The station is added straight to the document, so only the refresh can bring it into the
    // tree and the list.
    frame->doc()->addStation(QStringLiteral("Восток"), 3);
    activate();
    QTest::keyClick(frame->TreeView(), Qt::Key_F5);
    EXPECT_EQ(frame->Folder(), root());
    EXPECT_EQ(captions(), (QStringList{"Юг", "Север", "КП", "Восток"}));
    EXPECT_EQ(root()->Node()->childCount(), 4);
    // The stations' folders were rebuilt: the history holds only what is still in the tree.
    EXPECT_EQ(frame->History(), (std::vector<TCustomFolder*>{root(), root()}));
    EXPECT_EQ(frame->HistoryIndex(), 1);
}

TEST_F(CommandsTest, PopUpMenusCarryTheObjectCommandsOfTheCurrentKindOnce)
{
    start(kpPath);
    TCustomFolder* kp = folder({QStringLiteral("КП")});
    TTreeView* tree = frame->TreeView();
    const QPoint pos = tree->visualItemRect(kp->Node()).center();
    // The menu is opened twice to show that the kind's command is added only once, not once per
    // opening.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // A right click selects the node before the menu opens.
        QTest::mousePress(tree->viewport(), Qt::RightButton, {}, pos);
        QTest::mouseRelease(tree->viewport(), Qt::RightButton, {}, pos);
        // The context menu event is sent on its own, because the press and release only select the
        // node.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, pos, tree->viewport()->mapToGlobal(pos));
        QCoreApplication::sendEvent(tree->viewport(), &menuEvent);
        EXPECT_EQ(frame->Folder(), kp);
        EXPECT_TRUE(frame->TreePopup()->isVisible());
        EXPECT_EQ(shownEntries(frame->TreePopup()),
                  (QStringList{"Создать", "Создать копию", "-", "Проверить станцию", "-", "Переименовать",
                               "Удалить"}));
        frame->TreePopup()->hide();
    }
    openMenu(frame->ObjectMenu());
    EXPECT_EQ(shownEntries(frame->ObjectMenu()),
              (QStringList{"Создать", "Создать копию", "-", "Проверить станцию", "-", "Применить", "Отменить",
                           "-", "Переименовать", "Удалить"}));
    // The station check command added for this kind is expected to run the frame's check once.
    frame->acCheckStation->trigger();
    EXPECT_EQ(frame->checkCount, 1);

    // Another kind takes them out again.
    clickNode(root());
    openMenu(frame->ObjectMenu());
    EXPECT_FALSE(frame->ObjectMenu()->actions().contains(frame->acCheckStation));
    openMenu(frame->ListPopup());
    EXPECT_EQ(shownEntries(frame->ListPopup()),
              (QStringList{"Создать", "Создать копию", "-", "Переименовать", "Удалить"}));
}

TEST_F(CommandsTest, DraggingRefusesTheParentTheFolderItselfAndItsSubtree)
{
    start(kpPath);
    TCustomFolder* kp = folder({QStringLiteral("КП")});
    TCustomFolder* sensor = folder({QStringLiteral("КП"), QStringLiteral("КП2")});
    TCustomFolder* north = folder({QStringLiteral("Север")});
    clickNode(kp);
    {
        // A station may only live in the root, which already holds it.
        const auto data = treeDrag();
        // КП's only valid parent is the root, which already holds it, so every target is refused,
        // including itself and its sensor.
        EXPECT_FALSE(dragOnto(data.get(), root(), false));
        EXPECT_FALSE(dragOnto(data.get(), kp, false));
        EXPECT_FALSE(dragOnto(data.get(), sensor, false));
        EXPECT_FALSE(dragOnto(data.get(), north, false));
    }
    clickNode(sensor);
    {
        const auto data = treeDrag();
        EXPECT_FALSE(dragOnto(data.get(), kp, false));
        EXPECT_FALSE(dragOnto(data.get(), sensor, false));
        // A sensor may not go to its own station, onto itself, or into the notes.
        EXPECT_FALSE(dragOnto(data.get(), notes(), false));
        // Anything else than our own drag is refused.
        QMimeData text;
        text.setText(QStringLiteral("КП2"));
        EXPECT_FALSE(dragOnto(&text, north, false));

        // The window does not move objects of its own: the drop ends with the message.
        EXPECT_TRUE(dragOnto(data.get(), north, true));
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Невозможно переместить объект")});
    EXPECT_EQ(frame->doc()->stations[0]->sensors.size(), 4u);
    EXPECT_EQ(sensor->Parent(), kp);
    EXPECT_FALSE(frame->Modified());
}

TEST_F(CommandsTest, DroppingMovesTheDraggedObjects)
{
    start(kpPath);
    // This flag makes the frame carry out sensor moves, which the previous test refused.
    frame->movesSensors = true;
    TCustomFolder* kp = folder({QStringLiteral("КП")});
    TCustomFolder* north = folder({QStringLiteral("Север")});
    clickNode(kp);
    activate();
    clickRows({QStringLiteral("КП10"), QStringLiteral("КП2")});
    {
        const auto data = listDrag();
        // The list's drag data is the frame's own drag type, which the tree accepts.
        ASSERT_TRUE(dynamic_cast<TFolderDragData*>(data.get()));
        // Dropping onto the station the sensors already belong to is refused.
        EXPECT_FALSE(dragOnto(data.get(), kp, false));
        EXPECT_TRUE(dragOnto(data.get(), north, true));
    }
    QStringList moved;
    for (const auto& s : frame->doc()->stations[1]->sensors)
        moved << s->name;
    // Both sensors end up in Север in the order they were selected. Neither the list nor the tree
    // of КП keeps them.
    EXPECT_EQ(moved, (QStringList{"КП10", "КП2"}));
    EXPECT_EQ(captions(), (QStringList{"КП99999999999", "КП3"}));
    EXPECT_EQ(nodeTexts(kp), (QStringList{"КП3", "КП99999999999"}));
    EXPECT_TRUE(frame->Modified());

    // A node dragged in the tree: the current folder moves and stays shown.
    north->SetSubfoldersLoaded(true);
    TCustomFolder* sensor = folder({QStringLiteral("Север"), QStringLiteral("КП2")});
    clickNode(sensor);
    frame->SetModified(false);
    {
        const auto data = treeDrag();
        EXPECT_TRUE(dragOnto(data.get(), kp, true));
    }
    EXPECT_TRUE(frame->Modified()) << "closing must ask to save the move";
    EXPECT_EQ(frame->Folder(), sensor);
    EXPECT_EQ(sensor->Parent(), kp);
    EXPECT_EQ(frame->TreeView()->currentItem(), sensor->Node());
    // Dropped onto КП, the sensor is appended at the end of its sensors. No question or message is
    // shown.
    EXPECT_EQ(frame->doc()->stations[0]->sensors.back()->name, QStringLiteral("КП2"));
    EXPECT_TRUE(boxes.requests().empty());
}

} // namespace
