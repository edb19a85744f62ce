#include "editor/showntext.h"

#include "editor/gridframe.h"

#include <QTableWidget>
#include <QTableWidgetItem>

#include <gtest/gtest.h>

namespace {

const QChar kEllipsis(0x2026);

QString repeated(qsizetype count, char16_t c)
{
    return QString(count, QChar(c));
}

TEST(ShownTextTest, ALongTextIsCutAtItsLimitNeverInsideACharacter)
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
        {"at the limit", repeated(kShownTextLength, u'a'), repeated(kShownTextLength, u'a')},
        {"one over", repeated(kShownTextLength + 1, u'a'), repeated(kShownTextLength, u'a') + kEllipsis},
        {"a pair across the limit", repeated(kShownTextLength - 1, u'a') + emoji + u'b',
         repeated(kShownTextLength - 1, u'a') + kEllipsis},
        {"a pair just inside", repeated(kShownTextLength - 2, u'a') + emoji + u'b',
         repeated(kShownTextLength - 2, u'a') + emoji + kEllipsis},
        {"lines count as one text", QStringLiteral("a\n") + repeated(kShownTextLength, u'b'),
         QStringLiteral("a\n") + repeated(kShownTextLength - 2, u'b') + kEllipsis},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownText(c.text), c.shown);
    }
}

// What an edit that was given the shown form of a stored text gives back to store.
TEST(ShownTextTest, AnEditLeftAsShownGivesBackTheWholeText)
{
    const QString longText = repeated(3 * kShownTextLength, u'ж') + QStringLiteral("конец");
    const QString shortText = QStringLiteral("Резерв");
    const QString longLines = QStringLiteral("10.0.0.1\n") + longText + QStringLiteral("\n10.0.0.2");
    const struct
    {
        const char* what;
        QString edited;
        QString stored;
        QString expected;
        bool lines;
    } cases[] = {
        {"long, left as shown", ShownText(longText), longText, longText, false},
        {"long, typed over", shortText, longText, shortText, false},
        {"long, typed after the cut", ShownText(longText) + u'x', longText, ShownText(longText) + u'x',
         false},
        {"long, emptied", QString(), longText, QString(), false},
        {"short, left as it was", shortText, shortText, shortText, false},
        {"short, typed over", QStringLiteral("Основной"), shortText, QStringLiteral("Основной"), false},
        {"lines, left as shown", ShownLines(longLines), longLines, longLines, true},
        {"lines, one line edited",
         QStringLiteral("10.0.0.9\n") + ShownText(longText) + QStringLiteral("\n10.0.0.2"), longLines,
         QStringLiteral("10.0.0.9\n") + ShownText(longText) + QStringLiteral("\n10.0.0.2"), true},
        {"short lines, edited", QStringLiteral("a\nc"), QStringLiteral("a\nb"), QStringLiteral("a\nc"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString result = c.lines ? EditedLines(c.edited, c.stored) : EditedText(c.edited, c.stored);
        EXPECT_TRUE(result == c.expected) << result.size() << " characters";
    }
    EXPECT_EQ(ShownLines(longLines),
              QStringLiteral("10.0.0.1\n") + ShownText(longText) + QStringLiteral("\n10.0.0.2"));
    EXPECT_EQ(ShownLines(QStringLiteral("a\nb")), QStringLiteral("a\nb"));
}

// The grid editor's cells: what the user sees is cut, what the page reads back is whole until typed over.
TEST(ShownTextTest, AGridCellShowsALongTextCutAndGivesItBackWhole)
{
    const QString longText = repeated(2 * kShownTextLength, u'ы');
    TGridFrame frame;
    frame.Grid()->setColumnCount(2);
    frame.SetRowCount(1);
    frame.SetCell(1, 0, longText);
    ASSERT_TRUE(frame.Grid()->item(0, 1));
    EXPECT_EQ(frame.Grid()->item(0, 1)->text(), ShownText(longText));
    EXPECT_TRUE(frame.GetCell(1, 0) == longText);

    // The user's text replaces it; a short text set later leaves nothing of the long one behind.
    frame.Grid()->item(0, 1)->setText(QStringLiteral("Группа ТС"));
    EXPECT_EQ(frame.GetCell(1, 0), QStringLiteral("Группа ТС"));
    frame.SetCell(1, 0, longText);
    frame.SetCell(1, 0, ShownText(longText));
    EXPECT_EQ(frame.GetCell(1, 0), ShownText(longText));
}

} // namespace
