#include "editor/showntext.h"

#include "editor/addrmapframe.h"
#include "editor/gridframe.h"
#include "editor/listview.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTableWidgetItem>
#include <QTest>
#include <QTextBlock>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <gtest/gtest.h>

#include <functional>

namespace {

const QChar kEllipsis(0x2026);

QString repeated(qsizetype count, char16_t c)
{
    return QString(count, QChar(c));
}

// The bound is stated here in numbers of its own, so that a changed bound is a failing test, not a
// silently moved one.
TEST(ShownTextTest, AViewShowsAtMost4096CharactersOfATextAndNeverSplitsACharacter)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    const struct
    {
        const char* what;
        QString text;
        QString shown;
    } cases[] = {
        {"empty", QString(), QString()},
        {"short", QStringLiteral("КП 1"), QStringLiteral("КП 1")},
        {"4095", repeated(4095, u'a'), repeated(4095, u'a')},
        {"4096", repeated(4096, u'a'), repeated(4096, u'a')},
        {"4097", repeated(4097, u'a'), repeated(4096, u'a') + kEllipsis},
        {"a pair across the bound", repeated(4095, u'a') + emoji + u'b', repeated(4095, u'a') + kEllipsis},
        {"a pair just inside", repeated(4094, u'a') + emoji + u'b', repeated(4094, u'a') + emoji + kEllipsis},
        // The lines of a text share the bound: a later line is cut where the whole text reaches it.
        {"a first line of 4096 and a second", repeated(4096, u'a') + QStringLiteral("\nb"),
         repeated(4096, u'a') + kEllipsis},
        {"a later line ending at 4096", QStringLiteral("a\n") + repeated(4094, u'b'),
         QStringLiteral("a\n") + repeated(4094, u'b')},
        {"a later line ending at 4097", QStringLiteral("a\n") + repeated(4095, u'b'),
         QStringLiteral("a\n") + repeated(4094, u'b') + kEllipsis},
    };
    QTreeWidget tree;
    auto* node = new QTreeWidgetItem(&tree);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownText(c.text), c.shown);
        // A tree node shows the same and opens its editor on the whole text.
        SetItemText(*node, 0, c.text);
        EXPECT_EQ(node->text(0), c.shown);
        EXPECT_TRUE(EditorText(tree.indexFromItem(node)) == c.text);
        // So does a grid cell, which gives the whole text back to the page.
        QTableWidgetItem cell;
        SetCellText(cell, c.text);
        EXPECT_EQ(cell.text(), c.shown);
        EXPECT_TRUE(CellText(cell) == c.text);
    }
}

// A line field edits its whole text up to 32767 characters, and leaves a longer one as it is.
TEST(ShownTextTest, AFieldEditsItsWholeTextAndLeavesOneTooLongForItAsStored)
{
    const QString name = repeated(4999, u'ж') + u'Я';
    const struct
    {
        const char* what;
        QString stored;
        QString typedAtEnd;
        QString expected;
        bool readOnly;
    } cases[] = {
        {"5000, typed at its end", name, QStringLiteral("x"), name + u'x', false},
        {"5000, left alone", name, QString(), name, false},
        {"32767, left alone", repeated(32767, u'a'), QString(), repeated(32767, u'a'), false},
        {"32768", repeated(32767, u'a') + u'b', QStringLiteral("x"), repeated(32767, u'a') + u'b', true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QLineEdit edit;
        SetFieldText(edit, c.stored);
        EXPECT_EQ(edit.isReadOnly(), c.readOnly);
        EXPECT_EQ(edit.toolTip(), c.readOnly
                                      ? QStringLiteral("Текст длиннее 32767 символов: показано только его "
                                                       "начало, изменить его здесь нельзя. Он "
                                                       "сохраняется целиком.")
                                      : QString());
        EXPECT_TRUE(edit.text() == (c.readOnly ? ShownText(c.stored) : c.stored)) << edit.text().size();
        QTest::keyClick(&edit, Qt::Key_End);
        QTest::keyClicks(&edit, c.typedAtEnd);
        const QString stored = FieldText(edit, c.stored);
        EXPECT_TRUE(stored == c.expected) << stored.size() << " characters";
        EXPECT_FALSE(stored.contains(kEllipsis));
    }

    // The next object's text is editable again; a field the page keeps read-only stays so.
    QLineEdit edit;
    SetFieldText(edit, repeated(40000, u'a'));
    SetFieldText(edit, QStringLiteral("КП 2"));
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_TRUE(edit.toolTip().isEmpty());
    EXPECT_EQ(FieldText(edit, QStringLiteral("КП 2")), QStringLiteral("КП 2"));
    QLineEdit model;
    model.setReadOnly(true);
    SetFieldText(model, QStringLiteral("ТЕРВИКС"));
    EXPECT_TRUE(model.isReadOnly());
}

// A memo keeps every line the user did not change exactly as stored, whatever the memo makes of it.
TEST(ShownTextTest, AMemoKeepsEveryLineTheUserDidNotChange)
{
    const QString longLine = repeated(5019, u'ы') + u'!';
    const QString nbsp = QStringLiteral("S: 1 = 2\u00A0'с неразрывным пробелом");
    QPlainTextEdit memo;
    const auto typeAtEndOfLine = [&](int line, const QString& text) {
        QTextCursor cursor(memo.document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        memo.setTextCursor(cursor);
        for (const QChar ch : text) {
            if (ch == u'\n')
                QTest::keyClick(&memo, Qt::Key_Return);
            else
                QTest::keyClick(&memo, ch.toLatin1());
        }
    };
    const auto deleteLine = [&](int line) {
        QTextCursor cursor(memo.document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        memo.setTextCursor(cursor);
        QTest::keyClick(&memo, Qt::Key_Delete);
    };
    const struct
    {
        const char* what;
        QString stored;
        std::function<void()> edit;
        QString expected;
    } cases[] = {
        {"a short line edited beside a long one", QStringLiteral("a\n") + longLine,
         [&] { typeAtEndOfLine(0, QStringLiteral(" comment")); }, QStringLiteral("a comment\n") + longLine},
        {"the long line typed into at its end", QStringLiteral("a\n") + longLine,
         [&] { typeAtEndOfLine(1, QStringLiteral("x")); }, QStringLiteral("a\n") + longLine + u'x'},
        {"left alone", nbsp + u'\n' + longLine, [] {}, nbsp + u'\n' + longLine},
        {"lines around the edit", nbsp + QStringLiteral("\nb\n") + nbsp,
         [&] { typeAtEndOfLine(1, QStringLiteral("c")); }, nbsp + QStringLiteral("\nbc\n") + nbsp},
        {"a line added", nbsp + QStringLiteral("\n") + nbsp,
         [&] { typeAtEndOfLine(0, QStringLiteral("\nS: 5 = 6")); },
         nbsp + QStringLiteral("\nS: 5 = 6\n") + nbsp},
        {"a line removed", nbsp + QStringLiteral("\nb\n") + nbsp, [&] { deleteLine(1); },
         nbsp + u'\n' + nbsp},
        {"a line of 32768 is left as it is", QStringLiteral("a\n") + repeated(32768, u'b'),
         [&] { typeAtEndOfLine(0, QStringLiteral("x")); }, QStringLiteral("a\n") + repeated(32768, u'b')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetMemoText(memo, c.stored);
        c.edit();
        const QString stored = MemoText(memo, c.stored);
        EXPECT_TRUE(stored == c.expected)
            << stored.size() << " characters: " << stored.left(40).toStdString();
        EXPECT_FALSE(stored.contains(kEllipsis));
    }
    // The memo shows a line too long to edit cut, as views do, and says why.
    EXPECT_TRUE(memo.isReadOnly());
    EXPECT_EQ(memo.toolTip(),
              QStringLiteral("В тексте есть строка длиннее 32767 символов: показано только её "
                             "начало, изменить текст здесь нельзя. Он сохраняется целиком."));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("a\n") + repeated(4096, u'b') + kEllipsis);
    SetMemoText(memo, QStringLiteral("a"));
    EXPECT_FALSE(memo.isReadOnly());
    EXPECT_TRUE(memo.toolTip().isEmpty());
}

// A grid cell shows a long text cut; its editor starts from the whole text, and one too long for the
// editor opens none. The same for the item grids and the model grids.
TEST(ShownTextTest, AGridCellShowsALongTextCutAndEditsItWhole)
{
    const QString longText = repeated(4999, u'ы') + u'Я';
    const QString tooLong = repeated(32768, u'ц');
    TGridFrame itemGrid;
    itemGrid.Grid()->setColumnCount(2);
    itemGrid.SetRowCount(2);
    TAddrMapFrame modelGrid;
    const struct
    {
        const char* what;
        QTableView* view;
        std::function<void(QPoint, const QString&)> set;
        std::function<QString(QPoint)> get;
        QPoint cell; // column, row
        QPoint other;
    } cases[] = {
        {"item grid", itemGrid.Grid(),
         [&](QPoint at, const QString& t) { itemGrid.SetCell(at.x(), at.y(), t); },
         [&](QPoint at) { return itemGrid.GetCell(at.x(), at.y()); }, QPoint(1, 0), QPoint(1, 1)},
        {"model grid", modelGrid.Grid(),
         [&](QPoint at, const QString& t) { modelGrid.SetCell(at.x(), at.y(), t); },
         [&](QPoint at) { return modelGrid.GetCell(at.x(), at.y()); }, QPoint(0, 0), QPoint(1, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTableView* view = c.view;
        const QModelIndex cell = view->model()->index(c.cell.y(), c.cell.x());
        const QModelIndex other = view->model()->index(c.other.y(), c.other.x());
        c.set(c.cell, longText);
        c.set(c.other, tooLong);
        EXPECT_EQ(cell.data().toString(), repeated(4096, u'ы') + kEllipsis);
        EXPECT_TRUE(c.get(c.cell) == longText);
        EXPECT_TRUE(c.get(c.other) == tooLong);

        const auto openEditor = [&] {
            view->setCurrentIndex(cell);
            view->edit(cell);
            return qobject_cast<QLineEdit*>(view->indexWidget(cell));
        };
        QLineEdit* editor = openEditor();
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->text() == longText);
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, "x");
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_TRUE(c.get(c.cell) == longText + u'x') << c.get(c.cell).size();
        // Its editor now starts from what the user made of the text, not the text the cell was given.
        editor = openEditor();
        ASSERT_TRUE(editor);
        EXPECT_TRUE(editor->text() == longText + u'x');
        QTest::keyClick(editor, Qt::Key_Escape);

        view->setCurrentIndex(other);
        view->edit(other);
        EXPECT_FALSE(view->indexWidget(other));
        EXPECT_FALSE(other.data(Qt::ToolTipRole).toString().isEmpty());
        EXPECT_TRUE(c.get(c.other) == tooLong);

        // A short text set later leaves nothing of the long one behind.
        c.set(c.other, QStringLiteral("17"));
        EXPECT_EQ(c.get(c.other), QStringLiteral("17"));
        EXPECT_TRUE(other.data(Qt::ToolTipRole).toString().isEmpty());
        EXPECT_EQ(EditorText(other), QStringLiteral("17"));
    }
}

// An editor holds 32767 characters: a text of that length opens one and says nothing of being too long; one
// character more opens none and says why, in every kind of view.
TEST(ShownTextTest, OnlyATextLongerThanAnEditorHoldsIsCalledTooLongToEdit)
{
    TGridFrame itemGrid;
    itemGrid.Grid()->setColumnCount(1);
    itemGrid.SetRowCount(1);
    TAddrMapFrame modelGrid;
    QTreeWidget tree;
    auto* node = new QTreeWidgetItem(&tree);
    TListView list;
    list.SetColumns({TListColumn{QStringLiteral("Имя"), 100, Qt::AlignLeft, 0}});
    TListItem* row = list.AddItem();
    const struct
    {
        const char* what;
        std::function<void(const QString&)> set;
        QModelIndex index;
        QAbstractItemView* view; // whose own editor opens, where the test opens one
    } views[] = {
        {"item grid", [&](const QString& t) { itemGrid.SetCell(0, 0, t); },
         itemGrid.Grid()->model()->index(0, 0), itemGrid.Grid()},
        {"model grid", [&](const QString& t) { modelGrid.SetCell(0, 0, t); },
         modelGrid.Grid()->model()->index(0, 0), modelGrid.Grid()},
        {"tree node", [&](const QString& t) { SetItemText(*node, 0, t); }, tree.indexFromItem(node), nullptr},
        {"list row", [&](const QString& t) { row->SetCaption(t); }, list.IndexOf(row), nullptr},
    };
    for (const qsizetype length : {qsizetype(32767), qsizetype(32768)}) {
        const bool fits = length == 32767;
        const QString text = repeated(length, u'ё');
        for (const auto& v : views) {
            SCOPED_TRACE(std::string(v.what) + " " + std::to_string(length));
            v.set(text);
            EXPECT_EQ(FitsEditor(v.index), fits);
            EXPECT_EQ(v.index.data(Qt::ToolTipRole).toString().isEmpty(), fits);
            if (!v.view)
                continue;
            v.view->setCurrentIndex(v.index);
            v.view->edit(v.index);
            auto* editor = qobject_cast<QLineEdit*>(v.view->indexWidget(v.index));
            EXPECT_EQ(editor != nullptr, fits);
            if (editor) {
                EXPECT_TRUE(editor->text() == text) << editor->text().size();
                QTest::keyClick(editor, Qt::Key_Escape);
            }
        }
    }
}

} // namespace
