#include "framefixture.h"

#include "editor/application.h"
#include "editor/folderview.h"
#include "editor/listview.h"
#include "editor/treeview.h"
#include "model/sysutils.h"
#include "support/dialoganswerer.h"
#include "support/messageboxanswerer.h"
#include "support/statewait.h"

#include <QAbstractButton>
#include <QAction>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QProxyStyle>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QSplitterHandle>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

namespace {

class ConfigFrameTest : public FrameFixture
{
};

TEST_F(ConfigFrameTest, FirstActivationShowsAnEmptyUntitledDocument)
{
    start();
    EXPECT_EQ(frame->windowTitle(), kTitle);
    EXPECT_EQ(frame->StatusPanel()->text(), QStringLiteral("Готов"));
    EXPECT_EQ(frame->TreeView()->topLevelItemCount(), 2);
    EXPECT_EQ(frame->Folder(), root());
    EXPECT_EQ(frame->TreeView()->currentItem(), root()->Node());
    EXPECT_TRUE(root()->Node()->isExpanded());
    EXPECT_EQ(frame->History(), std::vector<TCustomFolder*>{root()});
    EXPECT_TRUE(frame->Untitled());
    EXPECT_FALSE(frame->Modified());
    EXPECT_FALSE(frame->acFileSave()->isEnabled());
    EXPECT_FALSE(frame->acEditApply()->isEnabled());
    // The root kind has columns and no page.
    EXPECT_FALSE(frame->ListView()->isHidden());
    EXPECT_TRUE(frame->DialogView()->isHidden());
    const QHeaderView* header = frame->ListView()->Header();
    EXPECT_EQ(header->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
    EXPECT_EQ(header->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Номер"));
    EXPECT_TRUE(listRows().isEmpty());
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(ConfigFrameTest, OpenedDocumentFillsCaptionTreeAndList)
{
    start(docPath);
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" - ") + docPath);
    EXPECT_FALSE(frame->Untitled());
    EXPECT_FALSE(frame->Modified());
    // The list starts in descending text order; the tree keeps the document's order.
    EXPECT_EQ(listRows(), (QStringList{QStringLiteral("Юг|7"), QStringLiteral("Север|12")}));
    ASSERT_EQ(root()->Node()->childCount(), 2);
    EXPECT_EQ(root()->Node()->child(0)->text(0), QStringLiteral("Север"));
    // Only a station with sensors offers to expand, although neither has loaded its sensors yet.
    const TCustomFolder* north = root()->Subfolders()[0];
    const TCustomFolder* south = root()->Subfolders()[1];
    EXPECT_FALSE(north->SubfoldersLoaded());
    EXPECT_TRUE(north->Node()->HasChildren());
    EXPECT_FALSE(south->Node()->HasChildren());
}

TEST_F(ConfigFrameTest, PageEditsApplyWithButtonAndEnterAndCancelRereads)
{
    start(docPath);
    TCustomFolder* north = folder({QStringLiteral("Север")});
    clickNode(north);
    ASSERT_EQ(frame->Folder(), north);
    StationPage* page = stationPage();
    ASSERT_TRUE(page);
    EXPECT_EQ(frame->Page(), page);
    EXPECT_FALSE(page->isHidden());
    EXPECT_EQ(page->nameEdit->text(), QStringLiteral("Север"));
    EXPECT_EQ(iconColour(page->Image()), kindColour(kStationKind));
    EXPECT_EQ(listRows(), (QStringList{QStringLiteral("Датчик 1|3"), QStringLiteral("Датчик 2|4")}));
    // Filling the page fired its change handlers; binding the page cleared the flag afterwards.
    EXPECT_FALSE(frame->PageModified());
    EXPECT_FALSE(page->ApplyButton()->isEnabled());

    retype(page->nameEdit, QStringLiteral("Северная"));
    EXPECT_TRUE(frame->PageModified());
    EXPECT_TRUE(page->ApplyButton()->isEnabled());
    EXPECT_TRUE(page->CancelButton()->isEnabled());
    EXPECT_TRUE(frame->acFileSave()->isEnabled());
    EXPECT_FALSE(frame->Modified());

    QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);
    const TestStation* station = frame->doc()->stations[0].get();
    EXPECT_EQ(station->name, QStringLiteral("Северная"));
    EXPECT_EQ(north->Node()->text(0), QStringLiteral("Северная"));
    EXPECT_FALSE(frame->PageModified());
    EXPECT_TRUE(frame->Modified());
    EXPECT_FALSE(page->ApplyButton()->isEnabled());
    EXPECT_EQ(frame->applyCount, 1);

    retype(page->numberEdit, QStringLiteral("15"));
    QTest::keyClick(page->numberEdit, Qt::Key_Return);
    EXPECT_EQ(station->number, 15);
    EXPECT_FALSE(frame->PageModified());
    EXPECT_EQ(frame->applyCount, 2);
    // Without pending edits Enter finds the Apply button disabled and does nothing.
    QTest::keyClick(page->numberEdit, Qt::Key_Return);
    EXPECT_EQ(frame->applyCount, 2);

    retype(page->nameEdit, QStringLiteral("Восток"));
    QTest::mouseClick(page->CancelButton(), Qt::LeftButton);
    EXPECT_EQ(page->nameEdit->text(), QStringLiteral("Северная"));
    EXPECT_EQ(station->name, QStringLiteral("Северная"));
    EXPECT_FALSE(frame->PageModified());
    EXPECT_FALSE(page->ApplyButton()->isEnabled());
    EXPECT_FALSE(page->CancelButton()->isEnabled());
    EXPECT_EQ(frame->cancelCount, 1);

    clickNode(root());
    EXPECT_EQ(listRows(), (QStringList{QStringLiteral("Юг|7"), QStringLiteral("Северная|15")}));
    EXPECT_TRUE(boxes.requests().empty());
}

TEST_F(ConfigFrameTest, RejectedValueIsReportedAndKeepsTheUsersText)
{
    start(docPath);
    clickNode(folder({QStringLiteral("Север")}));
    StationPage* page = stationPage();
    retype(page->nameEdit, QStringLiteral("Новая"));
    retype(page->numberEdit, QStringLiteral("abc"));
    QTest::mouseClick(page->ApplyButton(), Qt::LeftButton);

    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_EQ(boxes.requests()[0].text, QStringLiteral("'abc' is not a valid integer value"));
    EXPECT_EQ(boxes.requests()[0].caption, kTitle);
    EXPECT_EQ(boxes.requests()[0].icon, QMessageBox::Critical);
    EXPECT_EQ(page->numberEdit->text(), QStringLiteral("abc"));
    EXPECT_TRUE(frame->PageModified());
    EXPECT_FALSE(frame->Modified());
    EXPECT_TRUE(page->ApplyButton()->isEnabled());
    // Values before the bad one are stored; the node is refreshed only by a complete apply.
    EXPECT_EQ(frame->doc()->stations[0]->name, QStringLiteral("Новая"));
    EXPECT_EQ(frame->doc()->stations[0]->number, 12);
    EXPECT_EQ(root()->Subfolders()[0]->Node()->text(0), QStringLiteral("Север"));
}

TEST_F(ConfigFrameTest, FailedApplyOnTreeSelectionKeepsTheShownNodeSelected)
{
    start(docPath);
    TCustomFolder* north = folder({QStringLiteral("Север")});
    TCustomFolder* south = folder({QStringLiteral("Юг")});
    clickNode(north);
    StationPage* page = stationPage();
    retype(page->numberEdit, QStringLiteral("abc"));

    clickNode(south);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("'abc' is not a valid integer value")});
    EXPECT_EQ(frame->Folder(), north);
    EXPECT_EQ(frame->TreeView()->currentItem(), north->Node());
    EXPECT_EQ(page->Folder(), north);
    EXPECT_EQ(page->numberEdit->text(), QStringLiteral("abc"));
    EXPECT_TRUE(frame->PageModified());

    retype(page->numberEdit, QStringLiteral("5"));
    clickNode(south);
    EXPECT_EQ(frame->Folder(), south);
    EXPECT_EQ(frame->doc()->stations[0]->number, 5);
    EXPECT_EQ(page->nameEdit->text(), QStringLiteral("Юг"));
    EXPECT_EQ(frame->History(), (std::vector<TCustomFolder*>{root(), north, south}));
}

TEST_F(ConfigFrameTest, ShowingTheCurrentFolderAgainDoesNothing)
{
    start(docPath);
    TCustomFolder* north = folder({QStringLiteral("Север")});
    clickNode(north);
    retype(stationPage()->nameEdit, QStringLiteral("Другая"));
    const TListItem* firstRow = frame->ListView()->Item(0);
    frame->ShowFolder(north);
    EXPECT_TRUE(frame->PageModified());
    EXPECT_EQ(frame->applyCount, 0);
    EXPECT_EQ(stationPage()->nameEdit->text(), QStringLiteral("Другая"));
    EXPECT_EQ(frame->ListView()->Item(0), firstRow);
}

TEST_F(ConfigFrameTest, CloseQuestionDecidesWhetherTheWindowCloses)
{
    struct Case
    {
        const char* name;
        bool untitled;
        QMessageBox::StandardButton answer;
        std::optional<QString> saveAsAnswer; // only asked for an untitled document answered Yes
        bool closes;
        QString question;
    };
    const QString named =
        QStringLiteral("Конфигурация станции.tvx была изменена. Вы хотите сохранить изменения?");
    const QString untitled = QStringLiteral("Конфигурация  была изменена. Вы хотите сохранить изменения?");
    const Case cases[] = {
        {"cancel", false, QMessageBox::Cancel, std::nullopt, false, named},
        {"no", false, QMessageBox::No, std::nullopt, true, named},
        {"yes", false, QMessageBox::Yes, std::nullopt, true, named},
        {"yes, save dialog cancelled", true, QMessageBox::Yes, std::nullopt, false, untitled},
        {"yes, saved under a name", true, QMessageBox::Yes, QStringLiteral("новая.tvx"), true, untitled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBoxAnswerer answerer;
        DialogAnswerer dialogs;
        start(c.untitled ? QString() : docPath);
        if (c.untitled)
            frame->SetModified(true);
        // A sensor has a page and no columns: closing must not need a list layout.
        TCustomFolder* sensor =
            c.untitled ? root() : folder({QStringLiteral("Север"), QStringLiteral("Датчик 1")});
        clickNode(sensor);
        if (!c.untitled) {
            retype(sensorPage()->nameEdit, QStringLiteral("Новый"));
            EXPECT_EQ(frame->CurrentView(), nullptr);
        }
        answerer.answer(c.answer);
        if (c.untitled && c.answer == QMessageBox::Yes)
            dialogs.answer(c.saveAsAnswer ? std::optional(dir.filePath(*c.saveAsAnswer)) : std::nullopt);

        frame->close();
        EXPECT_EQ(!frame->isVisible(), c.closes);
        ASSERT_EQ(answerer.requests().size(), 1u);
        const TMessageBoxRequest& asked = answerer.requests()[0];
        EXPECT_EQ(asked.text, c.question);
        EXPECT_EQ(asked.caption, kTitle);
        EXPECT_EQ(asked.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        EXPECT_EQ(asked.icon, QMessageBox::Warning);
        if (!c.untitled) {
            const TestSensor* stored = frame->doc()->stations[0]->sensors[0].get();
            const QString expected =
                c.answer == QMessageBox::Yes ? QStringLiteral("Новый") : QStringLiteral("Датчик 1");
            EXPECT_EQ(stored->name, expected);
            // No re-reads the page; Cancel leaves the edits pending.
            EXPECT_EQ(sensorPage()->nameEdit->text(),
                      c.answer == QMessageBox::Cancel ? QStringLiteral("Новый") : expected);
            EXPECT_EQ(frame->PageModified(), c.answer == QMessageBox::Cancel);
        }
        if (c.saveAsAnswer) {
            EXPECT_TRUE(QFile::exists(dir.filePath(*c.saveAsAnswer)));
        }
        TearDown();
    }
}

TEST_F(ConfigFrameTest, SavingChangesTheNameAndFlagsOnlyAfterTheFileIsWritten)
{
    DialogAnswerer dialogs;
    start(docPath);
    clickNode(folder({QStringLiteral("Север")}));

    // A shown page counts as applied even without edits, so the document is modified when written.
    ASSERT_TRUE(frame->Save());
    EXPECT_EQ(frame->modifiedAtSave, std::vector<bool>{true});
    EXPECT_FALSE(frame->Modified());
    EXPECT_TRUE(dialogs.fileRequests().empty());

    retype(stationPage()->nameEdit, QStringLiteral("Центр"));
    dialogs.answer(std::nullopt);
    frame->acFileSaveAs()->trigger();
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].kind, TFileDialogRequest::Kind::Save);
    EXPECT_EQ(dialogs.fileRequests()[0].fileName, docPath);
    EXPECT_TRUE(dialogs.fileRequests()[0].overwritePrompt);
    EXPECT_TRUE(frame->Modified());
    EXPECT_EQ(frame->FileName(), docPath);

    const QString unwritable = dir.filePath(QStringLiteral("нет/такой/папки.tvx"));
    dialogs.answer(unwritable);
    frame->acFileSaveAs()->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Не удается создать файл %1").arg(unwritable)});
    EXPECT_TRUE(frame->Modified());
    EXPECT_EQ(frame->FileName(), docPath);
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" - ") + docPath);

    const QString other = dir.filePath(QStringLiteral("центр.tvx"));
    dialogs.answer(other);
    frame->acFileSaveAs()->trigger();
    EXPECT_FALSE(frame->Modified());
    EXPECT_EQ(frame->FileName(), other);
    EXPECT_EQ(frame->windowTitle(), kTitle + QStringLiteral(" - ") + other);
    EXPECT_EQ(TestDoc::load(other)->stations[0]->name, QStringLiteral("Центр"));
    EXPECT_FALSE(frame->acFileSave()->isEnabled());
}

// The commands follow the state once the event loop has drained after an event, but not after the events
// of quiet background work, which may wake the loop thousands of times a second; what that work changes
// it says itself, and the commands show it at the next idle moment.
TEST_F(ConfigFrameTest, QuietBackgroundWorkLeavesTheCommandsAlone)
{
    class CountingFrame : public TestFrame
    {
    public:
        void UpdateActions() override
        {
            ++updates;
            TestFrame::UpdateActions();
        }
        int updates = 0;
    };
    makeFrame = [] { return std::make_unique<CountingFrame>(); };
    start(docPath);
    auto& counting = static_cast<CountingFrame&>(*frame);
    frame->SetModified(false);
    idle();
    ASSERT_FALSE(frame->acFileSave()->isEnabled());

    constexpr int kTurns = 300;
    QTimer work;
    work.setSingleShot(true);
    work.setInterval(0);
    frame->AddQuietObject(&work);
    int turns = 0;
    int updatesBetweenTurns = 0;
    int updatesAtLastTurn = 0;
    QEventLoop loop;
    QObject::connect(&work, &QTimer::timeout, [&] {
        if (turns > 0)
            updatesBetweenTurns += counting.updates - updatesAtLastTurn;
        updatesAtLastTurn = counting.updates;
        if (++turns < kTurns) {
            work.start();
            return;
        }
        frame->SetModified(true);
        loop.quit();
    });
    work.start();
    loop.exec();
    // Other events of the window may come meanwhile; a turn each would be hundreds.
    EXPECT_LT(updatesBetweenTurns, kTurns / 10);

    // The change the work made is shown when the loop next goes idle.
    bool shown = false;
    QEventLoop idleLoop;
    actWhen(
        frame.get(), [&] { return frame->acFileSave()->isEnabled(); },
        [&] {
            shown = true;
            idleLoop.quit();
        });
    QTimer::singleShot(20000, &idleLoop, &QEventLoop::quit);
    idleLoop.exec();
    EXPECT_TRUE(shown);
}

TEST_F(ConfigFrameTest, UntitledSaveAsksForAName)
{
    DialogAnswerer dialogs;
    start();
    frame->SetModified(true);
    frame->UpdateActions(); // as the idle update would
    const QString target = dir.filePath(QStringLiteral("первый.tvx"));
    dialogs.answer(target);
    frame->acFileSave()->trigger();
    ASSERT_EQ(dialogs.fileRequests().size(), 1u);
    EXPECT_EQ(dialogs.fileRequests()[0].fileName, QString());
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_FALSE(frame->Untitled());
    EXPECT_EQ(frame->FileName(), target);
}

TEST_F(ConfigFrameTest, UnreadableFileLeavesAnEmptyUntitledDocument)
{
    DialogAnswerer dialogs;
    start(docPath);
    const QString broken = dir.filePath(QStringLiteral("испорчен.tvx"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a document\n");
    file.close();

    dialogs.answer(broken);
    frame->acFileOpen()->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Ошибка чтения файла %1").arg(broken)});
    EXPECT_TRUE(frame->Untitled());
    EXPECT_TRUE(frame->FileName().isEmpty());
    EXPECT_FALSE(frame->Modified());
    EXPECT_EQ(frame->windowTitle(), kTitle);
    EXPECT_TRUE(frame->doc()->stations.empty());
    EXPECT_EQ(frame->Folder(), root());
    EXPECT_TRUE(listRows().isEmpty());
}

TEST_F(ConfigFrameTest, NewFileAsksFirstAndNoDiscardsThePageEdits)
{
    start(docPath);
    clickNode(folder({QStringLiteral("Юг")}));
    retype(stationPage()->nameEdit, QStringLiteral("Запад"));

    boxes.answer(QMessageBox::Cancel);
    frame->acFileNew()->trigger();
    EXPECT_EQ(frame->FileName(), docPath);
    EXPECT_TRUE(frame->PageModified());
    EXPECT_EQ(stationPage()->nameEdit->text(), QStringLiteral("Запад"));

    boxes.answer(QMessageBox::No);
    frame->acFileNew()->trigger();
    EXPECT_EQ(frame->cancelCount, 1);
    EXPECT_TRUE(frame->doc()->stations.empty());
    EXPECT_TRUE(frame->Untitled());
    EXPECT_FALSE(frame->Modified());
    EXPECT_FALSE(frame->PageModified());
    EXPECT_EQ(frame->windowTitle(), kTitle);
    EXPECT_EQ(boxes.requests().size(), 2u);
}

TEST_F(ConfigFrameTest, FailingStartDocumentGivesAnEmptyDocumentWithoutAMessage)
{
    start(QString(), true);
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_TRUE(frame->Untitled());
    EXPECT_EQ(frame->Folder(), root());
    EXPECT_EQ(frame->StatusPanel()->text(), QStringLiteral("Готов"));
}

// The list's columns grow to the widest of their texts and titles, as measuring every row tells, and no
// further. Most texts are known to fit without laying them out; those that might not are measured.
TEST_F(ConfigFrameTest, ListColumnsGrowJustToTheirWidestTexts)
{
    const auto repeated = [](const QString& piece, int count) { return piece.repeated(count); };
    QStringList manyShort;
    for (int i = 0; i < 300; ++i)
        manyShort << QStringLiteral("Станция %1").arg(i);
    QStringList oneLongAmongMany = manyShort;
    // Listed in the middle and sorted last.
    oneLongAmongMany.insert(150, QStringLiteral("Аллея ") + repeated(QStringLiteral("Ш"), 20));
    struct Case
    {
        const char* what;
        QStringList names;
    };
    const std::vector<Case> cases = {
        {"short names", {QStringLiteral("Юг"), QStringLiteral("Север")}},
        {"many short names", manyShort},
        {"one long name among many", oneLongAmongMany},
        {"8 wide letters", {repeated(QStringLiteral("W"), 8)}},
        {"12 wide letters", {repeated(QStringLiteral("W"), 12)}},
        {"14 wide letters", {repeated(QStringLiteral("W"), 14)}},
        {"16 wide letters", {repeated(QStringLiteral("W"), 16)}},
        {"24 wide letters", {repeated(QStringLiteral("Ж"), 24)}},
        {"letters a kerning table moves",
         {repeated(QStringLiteral("AV"), 7), repeated(QStringLiteral("Т."), 7)}},
        // The layout moves each tab to the next tab stop, far beyond a letter's width.
        {"tabs", {QStringLiteral("a\tb\tc\td\te")}},
        {"letters of a script set apart", {repeated(QStringLiteral("漢字"), 8)}},
    };
    const int defaults[] = {160, 70};
    const auto expectColumnsFit = [&] {
        const QTreeView* report = frame->ListView()->ReportView();
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE(column);
            const int widest =
                std::max(report->header()->sectionSizeHint(column),
                         static_cast<const QAbstractItemView*>(report)->sizeHintForColumn(column));
            EXPECT_EQ(report->columnWidth(column), std::max(defaults[column], widest));
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opened with the names (a tab cannot be stored: a space stands for it), then renamed row by row.
        TestDoc doc;
        int number = 0;
        for (const QString& name : c.names)
            doc.addStation(QString(name).replace(u'\t', u' '), ++number);
        doc.save(docPath);
        if (frame)
            frame->SetModified(false);
        frame.reset();
        start(docPath);
        QCoreApplication::processEvents();
        TListView* list = frame->ListView();
        ASSERT_EQ(list->Count(), c.names.size());
        expectColumnsFit();
        for (int i = 0; i < list->Count(); ++i)
            list->Item(i)->SetCaption(c.names[i]);
        QCoreApplication::processEvents();
        expectColumnsFit();
    }
}

// Counts the item layouts the style makes for one view: laying out a row's text is what fitting the list's
// columns costs.
class LayoutCountingStyle : public QProxyStyle
{
public:
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget) const override
    {
        if (type == CT_ItemViewItem && widget == counted)
            ++layouts;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }

    const QWidget* counted = nullptr;
    mutable int layouts = 0;
};

class ListFitTest : public ConfigFrameTest
{
protected:
    void TearDown() override
    {
        if (frame) {
            frame->ListView()->ReportView()->setStyle(nullptr);
            frame->TreeView()->setStyle(nullptr);
        }
        ConfigFrameTest::TearDown();
    }

    // Opens a document of the stations, their numbers counted from 1, and counts the layouts of the list's
    // rows from then on. The tree and the list share what they know of their captions: both get the style.
    void open(const QStringList& stations, const std::function<std::unique_ptr<TestFrame>()>& make = {})
    {
        TestDoc doc;
        int number = 0;
        for (const QString& name : stations)
            doc.addStation(name, ++number);
        doc.save(docPath);
        makeFrame = make;
        start(docPath);
        QCoreApplication::processEvents();
        style.counted = report();
        report()->setStyle(&style);
        frame->TreeView()->setStyle(&style);
        QCoreApplication::processEvents();
    }

    QTreeView* report() const { return frame->ListView()->ReportView(); }
    int widest(int column) const
    {
        return std::max(report()->header()->sectionSizeHint(column),
                        static_cast<const QAbstractItemView*>(report())->sizeHintForColumn(column));
    }

    LayoutCountingStyle style;
};

// A refit after the rows changed lays out none of the texts that surely fit their columns: letters, digits
// and spaces are measured by their advances alone.
TEST_F(ListFitTest, TextsThatSurelyFitAreNotLaidOutAgain)
{
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("КП %1").arg(i);
    open(names);
    TListView* list = frame->ListView();
    ASSERT_EQ(list->Count(), 300);
    style.layouts = 0;
    for (int i = 0; i < list->Count(); ++i)
        list->Item(i)->SetCaption(list->Item(i)->Caption() + QStringLiteral(" б"));
    QCoreApplication::processEvents();
    EXPECT_LT(style.layouts, 10) << "rows laid out to fit the columns";
    EXPECT_EQ(report()->columnWidth(0), std::max(160, widest(0)));
    EXPECT_EQ(report()->columnWidth(1), std::max(70, widest(1)));
}

// A row with an icon and a short caption: the icon counts, however short the caption, and the column grows
// to show both. (The relays' list has a short title, which leaves the column as narrow as such a row.)
TEST_F(ListFitTest, AShortCaptionBesideItsIconIsNotCut)
{
    open({});
    frame->doc()->relays.Add();
    TCustomFolder* notes = frame->RootFolders()[1];
    notes->SetExpanded(true);
    notes->SetSubfoldersLoaded(true);
    clickNode(notes->Subfolders().front());
    QCoreApplication::processEvents();
    TListView* list = frame->ListView();
    ASSERT_EQ(list->Count(), 1);
    QHeaderView* header = report()->header();
    for (const QString& caption : {QStringLiteral("Ж"), QStringLiteral("ЖЖ"), QStringLiteral("WW"),
                                   QStringLiteral("Щит"), QStringLiteral("Ш 1")}) {
        SCOPED_TRACE(caption.toStdString());
        list->Item(0)->SetCaption(caption);
        const int needed = static_cast<const QAbstractItemView*>(report())->sizeHintForColumn(0);
        // The user made the column a pixel narrower than the row needs, yet as wide as its title.
        const int narrower = needed - 1;
        ASSERT_GE(narrower, header->sectionSizeHint(0));
        header->resizeSection(0, narrower);
        list->Sort();
        EXPECT_EQ(report()->columnWidth(0), needed);
    }
}

// A row the window draws in another font is fitted in that font, whichever rows come before it.
TEST_F(ListFitTest, ARowInALargerFontIsFittedInItsFont)
{
    class LargeRowFrame : public TestFrame
    {
    public:
        void DrawFolder(QStyleOptionViewItem& option, TCustomFolder* folder) override
        {
            TestFrame::DrawFolder(option, folder);
            if (folder->GetCaption() == QStringLiteral("Крупная")) {
                option.font.setPointSizeF(option.font.pointSizeF() * 4);
                option.font.setBold(true);
            }
        }
    };
    open({QStringLiteral("А"), QStringLiteral("Крупная"), QStringLiteral("Я")},
         [] { return std::make_unique<LargeRowFrame>(); });
    ASSERT_EQ(frame->ListView()->Item(1)->Caption(), QStringLiteral("Крупная"));
    for (int column = 0; column < 2; ++column) {
        SCOPED_TRACE(column);
        EXPECT_GE(report()->columnWidth(column), widest(column));
    }
    EXPECT_GT(report()->columnWidth(0), 160);
}

// The sizes of the captions are remembered up to a bound: past it, what was measured long ago is measured
// again instead of the memory growing with every caption ever shown.
TEST_F(ListFitTest, RememberedCaptionSizesAreBounded)
{
    open({QStringLiteral("Юг")});
    TListItem* row = frame->ListView()->Item(0);
    const QModelIndex index = frame->ListView()->IndexOf(row);
    QAbstractItemDelegate* delegate = report()->itemDelegate();
    QStyleOptionViewItem option;
    option.widget = report();
    option.font = report()->font();
    option.decorationSize = report()->iconSize();
    // The layouts a row with this caption takes, as the view shows it and as its size is asked for.
    const auto measure = [&](const QString& caption) {
        const int before = style.layouts;
        row->SetCaption(caption);
        delegate->sizeHint(option, index);
        return style.layouts - before;
    };
    EXPECT_GE(measure(QStringLiteral("Первая")), 1);
    EXPECT_EQ(measure(QStringLiteral("Первая")), 0) << "not remembered";
    for (int i = 0; i < 25000; ++i)
        measure(QString::number(i));
    EXPECT_GE(measure(QStringLiteral("Первая")), 1) << "still remembered after 25000 other captions";
}

TEST_F(ConfigFrameTest, PageAreaAndListFollowTheKind)
{
    struct Case
    {
        const char* name;
        bool activated; // the page area is switched on at first activation
        QStringList path;
        bool list;
        bool pageArea;
        const char* page;
    };
    const QString north = QStringLiteral("Север");
    const Case cases[] = {
        {"root: columns only", true, {}, true, false, nullptr},
        {"station: columns and page", true, {north}, true, true, "StationPage"},
        {"station, page area off", false, {north}, true, false, "StationPage"},
        {"sensor: page only", true, {north, QStringLiteral("Датчик 1")}, false, true, "SensorPage"},
        {"sensor, page area off", false, {north, QStringLiteral("Датчик 1")}, false, true, "SensorPage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.activated) {
            start(docPath);
        } else {
            frame = std::make_unique<TestFrame>();
            frame->Init();
            frame->OpenFile(docPath);
        }
        frame->ShowFolder(folder(c.path));
        EXPECT_EQ(!frame->ListView()->isHidden(), c.list);
        EXPECT_EQ(!frame->DialogView()->isHidden(), c.pageArea);
        ASSERT_EQ(frame->Page() != nullptr, c.page != nullptr);
        if (c.page) {
            EXPECT_EQ(frame->Page()->objectName(), QString::fromUtf8(c.page));
        }
        frame.reset();
    }

    // A kind with neither columns nor page shows the empty page area.
    start(docPath);
    frame->ShowFolder(frame->RootFolders()[1]);
    EXPECT_TRUE(frame->ListView()->isHidden());
    EXPECT_FALSE(frame->DialogView()->isHidden());
    EXPECT_EQ(frame->Page(), nullptr);
}

// Drags a splitter's first handle by delta pixels, as the user does with the mouse.
void dragSplitter(QSplitter* splitter, int delta)
{
    QSplitterHandle* handle = splitter->handle(1);
    ASSERT_NE(handle, nullptr);
    const QPoint from = handle->rect().center();
    const QPoint to =
        from + (splitter->orientation() == Qt::Horizontal ? QPoint(delta, 0) : QPoint(0, delta));
    const auto send = [handle](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

// The list above a page and the tree beside it give up room only while the page needs it, never below a
// few rows or a readable width, and take back what the user gave them once there is room again; what the
// user dragged to stays through other folders and resizes.
TEST_F(ConfigFrameTest, TheListHeightAndTreeWidthTheUserChoseAreKept)
{
    start(docPath);
    auto* treeSplitter = frame->findChild<QSplitter*>(QStringLiteral("Splitter1"));
    QSplitter* listSplitter = frame->DialogSplitter();
    ASSERT_NE(treeSplitter, nullptr);
    const auto listHeight = [&] { return listSplitter->sizes().value(0); };
    const auto treeWidth = [&] { return treeSplitter->sizes().value(0); };
    const auto pageSide = [&] { return treeSplitter->sizes().value(1); };
    const auto resize = [&](int width, int height) {
        frame->resize(width, height);
        QCoreApplication::processEvents();
    };
    frame->ShowFolder(folder({QStringLiteral("Север")}));
    // The page asks for more height than a short window leaves beside a full list.
    frame->Page()->setMinimumHeight(300);
    resize(1400, 900);
    ASSERT_FALSE(frame->ListView()->isHidden());
    ASSERT_FALSE(frame->DialogView()->isHidden());
    const int wideTree = treeWidth();
    const int tallList = listHeight();
    // Where the window has room, the tree and the list start at the sizes the window was designed with.
    EXPECT_EQ(wideTree, 257);
    EXPECT_EQ(tallList, 256);
    // On a narrow window the tree leaves the widest pages their 820 pixels, down to a width of 160.
    resize(1000, 900);
    EXPECT_LT(treeWidth(), wideTree);
    EXPECT_EQ(pageSide() + treeSplitter->handleWidth(), 820);
    resize(700, 900);
    EXPECT_EQ(treeWidth(), 160);
    resize(1400, 900);
    EXPECT_EQ(treeWidth(), wideTree);

    // On a short window the list gives up height for the page, keeping its titles and a few rows.
    QHeaderView* header = frame->ListView()->ReportView()->header();
    const int fewRows = header->sizeHint().height() + 2 * frame->ListView()->ReportView()->sizeHintForRow(0);
    resize(1400, 500);
    EXPECT_LT(listHeight(), tallList);
    EXPECT_GE(listHeight(), fewRows);
    EXPECT_GE(frame->DialogView()->viewport()->height(), 300);
    resize(1400, 300);
    EXPECT_GE(listHeight(), fewRows);
    EXPECT_EQ(listHeight(), 96);
    resize(1400, 900);
    EXPECT_EQ(listHeight(), tallList);

    // What the user drags to is kept, on other folders and through resizes; the tree keeps it also where
    // the window is narrow.
    dragSplitter(listSplitter, 30);
    dragSplitter(treeSplitter, -40);
    const int chosenList = listHeight();
    const int chosenTree = treeWidth();
    EXPECT_EQ(chosenList, tallList + 30);
    EXPECT_EQ(chosenTree, wideTree - 40);
    frame->ShowFolder(folder({QStringLiteral("Север"), QStringLiteral("Датчик 1")}));
    frame->ShowFolder(folder({QStringLiteral("Юг")}));
    frame->Page()->setMinimumHeight(300);
    resize(1000, 600);
    EXPECT_EQ(treeWidth(), chosenTree);
    resize(1400, 900);
    EXPECT_EQ(listHeight(), chosenList);
    EXPECT_EQ(treeWidth(), chosenTree);
}

// A page wider than its area scrolls sideways: the list above it leaves room for the scroll bar as well,
// so that the page's last row stays above the bar rather than under it. A page exactly as wide as its area
// needs no bar, and the list keeps that height.
TEST_F(ConfigFrameTest, APageWiderThanItsAreaKeepsItsLastRowAboveTheScrollBar)
{
    start(docPath);
    frame->ShowFolder(folder({QStringLiteral("Север")}));
    QScrollArea* area = frame->DialogView();
    QSplitter* listSplitter = frame->DialogSplitter();
    frame->resize(1400, 900);
    QCoreApplication::processEvents();
    ASSERT_FALSE(frame->ListView()->isHidden());
    ASSERT_FALSE(area->isHidden());
    const int areaWidth = area->width();
    const struct
    {
        const char* what;
        int pageWidth;
        bool scrolls;
    } cases[] = {
        {"far wider", 1200 + areaWidth, true},
        {"one pixel wider", areaWidth + 1, true},
        {"exactly as wide", areaWidth, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The page asks for more height than the window leaves beside a full list; a change of the window's
        // height alone fits the list again and leaves the area its width.
        frame->Page()->setMinimumSize(c.pageWidth, 500);
        for (const int height : {900, 800}) {
            frame->resize(1400, height);
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(area->width(), areaWidth);
        EXPECT_EQ(area->horizontalScrollBar()->maximum() > 0, c.scrolls);
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0);
        const int bar = c.scrolls ? area->horizontalScrollBar()->height() : 0;
        // The list gives up only what the page, and the bar where it scrolls, take: nothing is left empty.
        EXPECT_EQ(listSplitter->sizes().value(1), frame->Page()->UnscrolledSize().height() + bar);
        EXPECT_EQ(area->viewport()->height(), frame->Page()->UnscrolledSize().height());
    }
}

// A window placed partly off the free area of its screen opens moved into it, as far as its size allows; one
// placed within it stays where it was placed.
TEST_F(ConfigFrameTest, AWindowPlacedPartlyOffTheScreenOpensWithinIt)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize size(400, 300);
    const struct
    {
        const char* what;
        QPoint placed;
        bool inside;
    } cases[] = {
        {"beyond the bottom right corner", area.bottomRight() - QPoint(100, 100), false},
        {"before the top left corner", area.topLeft() - QPoint(150, 80), false},
        {"within", area.topLeft() + QPoint(50, 40), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestFrame window;
        window.Init();
        window.resize(size);
        window.move(c.placed);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_TRUE(area.contains(window.frameGeometry()))
            << window.frameGeometry().x() << "," << window.frameGeometry().y();
        EXPECT_EQ(window.size(), size);
        if (c.inside) {
            EXPECT_EQ(window.pos(), c.placed);
        }
        window.SetModified(false);
    }
}

TEST_F(ConfigFrameTest, KindsRegisteredWithOnePageClassShareTheInstance)
{
    start(docPath);
    // A page is built when a folder of its kind is first shown.
    EXPECT_EQ(sensorPage(), nullptr);
    EXPECT_EQ(frame->GetDescriptor(kSensorKind).Page, nullptr);
    clickNode(folder({QStringLiteral("Север"), QStringLiteral("Датчик 1")}));
    ASSERT_NE(sensorPage(), nullptr);
    const size_t built = frame->Pages().size();
    frame->RegisterPage<SensorPage>(kSensorKind);
    EXPECT_EQ(frame->GetDescriptor(kSensorKind).Page, sensorPage());

    TCustomFolder* spare = folder({QStringLiteral("Север"), QStringLiteral("Датчик 2")});
    clickNode(spare);
    EXPECT_EQ(frame->Pages().size(), built);
    EXPECT_EQ(frame->GetDescriptor(kSpareKind).Page, sensorPage());
    EXPECT_EQ(spare->GetKind(), kSpareKind);
    EXPECT_EQ(frame->Page(), sensorPage());
    EXPECT_EQ(sensorPage()->Folder(), spare);
    EXPECT_EQ(sensorPage()->nameEdit->text(), QStringLiteral("Датчик 2"));
    EXPECT_EQ(iconColour(sensorPage()->Image()), kindColour(kSpareKind));
}

// Every folder the window refers to must still be in the tree.
bool isInTree(const TConfigFrame& frame, const TCustomFolder* f)
{
    std::function<bool(const TCustomFolder*)> below = [&](const TCustomFolder* folder) {
        if (folder == f)
            return true;
        for (const TCustomFolder* sub : folder->Subfolders()) {
            if (below(sub))
                return true;
        }
        return false;
    };
    for (const TCustomFolder* root : frame.RootFolders()) {
        if (below(root))
            return true;
    }
    return false;
}

TEST_F(ConfigFrameTest, FreedCurrentFolderHandsOverToItsNearestSurvivingAncestor)
{
    start(docPath);
    TCustomFolder* north = folder({QStringLiteral("Север")});
    clickNode(north);
    clickNode(folder({QStringLiteral("Север"), QStringLiteral("Датчик 1")}));
    // Pending edits of the object that goes away must not be applied to it.
    retype(sensorPage()->nameEdit, QStringLiteral("Удаляемый"));
    QTest::mouseClick(sensorPage()->deleteButton, Qt::LeftButton);
    QCoreApplication::processEvents();

    ASSERT_EQ(frame->doc()->stations[0]->sensors.size(), 1u);
    EXPECT_EQ(frame->Folder(), north);
    EXPECT_EQ(frame->TreeView()->currentItem(), north->Node());
    EXPECT_EQ(frame->Page(), stationPage());
    EXPECT_TRUE(sensorPage()->isHidden());
    EXPECT_EQ(sensorPage()->Folder(), nullptr);
    EXPECT_FALSE(frame->PageModified());
    EXPECT_TRUE(frame->Modified());
    EXPECT_EQ(listRows(), QStringList{QStringLiteral("Датчик 2|4")});
    for (const TCustomFolder* entry : frame->History())
        EXPECT_TRUE(isInTree(*frame, entry));

    // Reloading the root frees every station folder, the current one's parent included.
    clickNode(folder({QStringLiteral("Север"), QStringLiteral("Датчик 2")}));
    root()->Reload();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->Folder(), root());
    EXPECT_EQ(frame->TreeView()->currentItem(), root()->Node());
    EXPECT_EQ(listRows(), (QStringList{QStringLiteral("Юг|7"), QStringLiteral("Север|12")}));
    for (const TCustomFolder* entry : frame->History())
        EXPECT_TRUE(isInTree(*frame, entry));
    EXPECT_EQ(frame->HistoryIndex(), int(frame->History().size()) - 1);
}

TEST_F(ConfigFrameTest, LookupsAndUnsupportedOperationsRaiseTheirMessages)
{
    start(docPath);
    TCustomFolder* north = folder({QStringLiteral("Север")});
    struct Case
    {
        const char* name;
        std::function<void()> run;
        QString message;
    };
    const Case cases[] = {
        {"unknown kind", [&] { frame->GetDescriptor(99); }, QStringLiteral("Не найдено описание объекта 99")},
        {"folder of an unknown kind", [&] { NewFolder<TFolder>(north, 42); },
         QStringLiteral("Не найдено описание объекта 42")},
        // Only a collection folder takes new objects without the window's help.
        {"create", [&] { frame->CreateObject(frame->RootFolders()[1], kSpareKind); },
         QStringLiteral("Невозможно создать элемент")},
        {"move", [&] { north->MoveTo(frame->RootFolders()[1]); },
         QStringLiteral("Невозможно переместить объект")},
        {"copy",
         [&] {
             folder({QStringLiteral("Север"), QStringLiteral("Датчик 1")})->CopyTo(north);
         },
         QStringLiteral("Невозможно создать копию объекта")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.run();
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // A failed move leaves the folder where it was.
    EXPECT_EQ(north->Parent(), root());
    EXPECT_EQ(root()->Subfolders().size(), 2u);
}

TEST_F(ConfigFrameTest, StatusBarShowsTheLongHintOrReady)
{
    start();
    struct Case
    {
        QString hint;
        QString shown;
    };
    const Case cases[] = {
        {QStringLiteral("Удалить|Удаление выделенного объекта"),
         QStringLiteral("Удаление выделенного объекта")},
        {QStringLiteral("Сохранить"), QStringLiteral("Сохранить")},
        {QStringLiteral("Применить|"), QStringLiteral("Готов")},
        {QString(), QStringLiteral("Готов")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hint.toStdString());
        // Status tips reach the window the way Qt delivers them for hovered widgets and actions.
        QStatusTipEvent tip(c.hint);
        QCoreApplication::sendEvent(frame.get(), &tip);
        EXPECT_EQ(frame->StatusPanel()->text(), c.shown);
    }
    frame.reset();
    // The destroyed window no longer listens.
    Application().SetHint(QStringLiteral("после окна"));
    Application().SetHint(QString());
}

} // namespace

namespace {

// Texts that do not fit their control are cut off on screen: every visible label, button and line edit
// of the window must get at least the size it asks for. Set TERVIX_SCREENSHOT_DIR to look at the window.
TEST_F(ConfigFrameTest, WindowTextsFitTheirControls)
{
    start(docPath);
    frame->resize(800, 560);
    struct Case
    {
        const char* name;
        QStringList path;
    };
    const Case cases[] = {
        {"station", {QStringLiteral("Север")}},
        {"sensor", {QStringLiteral("Север"), QStringLiteral("Датчик 1")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clickNode(folder(c.path));
        retype(frame->Page()->findChild<QLineEdit*>(QStringLiteral("NameEdit")), QStringLiteral("Изменено"));
        QCoreApplication::processEvents();
        for (QWidget* w : frame->findChildren<QWidget*>()) {
            if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w) ||
                                     qobject_cast<QLineEdit*>(w)))
                continue;
            const QSize wanted = w->minimumSizeHint();
            EXPECT_GE(w->width(), wanted.width()) << w->objectName().toStdString();
            EXPECT_GE(w->height(), wanted.height()) << w->objectName().toStdString();
        }
        const QString shots = qEnvironmentVariable("TERVIX_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            frame->grab().save(QStringLiteral("%1/ed-%2.png").arg(shots, QString::fromUtf8(c.name)));
            QTest::qWait(1000); // time for a screenshot of the whole display
        }
    }
}

} // namespace
