/*
 * Shows long texts cut while keeping them whole for storing. ShownText cuts a text to
 * kShownTextLength characters and adds an ellipsis. A line edit or memo whose text passes the edit
 * limit shows it cut and read-only, marked by a property, and FieldText or MemoText then return
 * the stored text. Table and tree cells keep a cut text whole under kWholeTextRole, which
 * CellText, EditorText and WriteEditorText read or clear.
 */
#include "editor/showntext.h"

#include "editor/unchangedrows.h"
#include "model/sysutils.h"

#include <QAbstractItemModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTableWidgetItem>
#include <QTreeWidgetItem>

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);
const QString kTooLongToEdit = QStringLiteral(
    "Текст длиннее %d символов: показано только его начало, изменить его здесь нельзя. Он сохраняется "
    "целиком.");
const QString kLineTooLongToEdit = QStringLiteral(
    "В тексте есть строка длиннее %d символов: показано только её начало, изменить текст здесь нельзя. Он "
    "сохраняется целиком.");
// Set on a field that shows its text cut and leaves it as it is; the page may make a field read-only of
// its own accord, and that stays.
const char* const kCutProperty = "tervixTextCut";
// What a memo gave back of its text as it was set: the lines the user has not changed since.
const char* const kMemoShownProperty = "tervixMemoShown";

// True where a line has more than limit characters; only LF ends a line. With limit 3, "abcd" is
// true at i = 3, and "abc\ndef" is false.
bool hasLongLine(QStringView text, qsizetype limit)
{
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            lineStart = i + 1;
        else if (i - lineStart >= limit)
            return true;
    }
    return false;
}

// Cuts each line on its own, so the lines stay in place.
QString shownLines(const QString& text)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = ShownText(line);
    return lines.join(u'\n');
}

QString tooLongToEdit(const QString& message = kTooLongToEdit)
{
    return Format(message, int(kEditedTextLength));
}

QString tooLongToEditHint(const QString& text)
{
    return text.size() > kEditedTextLength ? tooLongToEdit() : QString();
}

bool isCut(const QWidget& field)
{
    return field.property(kCutProperty).toBool();
}

// Marks a field as showing its text cut, or no longer, and keeps its read-only state and tooltip in step.
template <class Edit> void markCut(Edit& field, bool cut, const QString& message)
{
    if (cut) {
        field.setReadOnly(true);
        field.setProperty(kCutProperty, true);
        field.setToolTip(tooLongToEdit(message));
    } else if (isCut(field)) {
        field.setReadOnly(false);
        field.setProperty(kCutProperty, QVariant());
        field.setToolTip(QString());
    }
}

} // namespace

QString ShownText(const QString& text)
{
    if (text.size() <= kShownTextLength)
        return text;
    qsizetype length = kShownTextLength;
    // A cut after the first half of a surrogate pair drops that half too, so one character fewer
    // is shown before the ellipsis.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    QString shown;
    shown.reserve(length + 1);
    shown.append(QStringView(text).left(length));
    shown.append(kEllipsis);
    return shown;
}

QVariant TooLongToEditTip(const QString& text)
{
    return text.size() > kEditedTextLength ? QVariant(tooLongToEdit()) : QVariant();
}

void SetFieldText(QLineEdit& edit, const QString& text)
{
    // QLineEdit truncates a text to its maxLength, so a longer text is shown cut rather than
    // shortened on the next read.
    const bool cut = text.size() > std::min<qsizetype>(edit.maxLength(), kEditedTextLength);
    markCut(edit, cut, kTooLongToEdit);
    edit.setText(cut ? ShownText(text) : text);
}

QString FieldText(const QLineEdit& edit, const QString& stored)
{
    return isCut(edit) ? stored : edit.text();
}

bool ShowsTextCut(const QWidget& field)
{
    return isCut(field);
}

void SetMemoText(QPlainTextEdit& memo, const QString& text)
{
    const bool cut = hasLongLine(text, kEditedTextLength);
    markCut(memo, cut, kLineTooLongToEdit);
    memo.setPlainText(cut ? shownLines(text) : text);
    // Keeps what the memo gives back, which may split lines otherwise than text; MemoText compares
    // the user's edits with it.
    memo.setProperty(kMemoShownProperty, memo.toPlainText());
}

QString MemoText(const QPlainTextEdit& memo, const QString& stored)
{
    const QString edited = memo.toPlainText();
    const QString shown = memo.property(kMemoShownProperty).toString();
    // A cut memo is read-only, and an unedited one returns the stored text as it was.
    if (isCut(memo) || edited == shown)
        return stored;
    const QStringList storedLines = stored.split(u'\n');
    const QStringList shownLines = shown.split(u'\n');
    const QStringList editedLines = edited.split(u'\n');
    // Where the memo split the stored text otherwise (a lone CR ends a line there), its lines do not say
    // which stored line they came from.
    if (storedLines.size() != shownLines.size())
        return edited;
    // The lines the memo still gives back as it did keep their stored text.
    const std::vector<int> unchanged = UnchangedRows(shownLines, editedLines);
    QStringList lines;
    for (qsizetype line = 0; line < editedLines.size(); ++line) {
        const int shownLine = unchanged[size_t(line)];
        // A line still matching a shown line takes its stored text; a new or changed line is taken
        // as typed.
        lines << (shownLine >= 0 ? storedLines[shownLine] : editedLines[line]);
    }
    return lines.join(u'\n');
}

void SetCellText(QTableWidgetItem& cell, const QString& text)
{
    const QString shown = ShownText(text);
    const bool cut = text.size() > kShownTextLength;
    // Set only for a cut text, and cleared where an earlier cut left one.
    if (cut || cell.data(kWholeTextRole).isValid())
        cell.setData(kWholeTextRole, cut ? QVariant(text) : QVariant());
    const QString hint = tooLongToEditHint(text);
    // Written only with a hint to show or an earlier tooltip to clear.
    if (!hint.isEmpty() || !cell.toolTip().isEmpty())
        cell.setToolTip(hint);
    cell.setText(shown);
}

void SetItemText(QTreeWidgetItem& item, int column, const QString& text)
{
    const QString shown = ShownText(text);
    const bool cut = text.size() > kShownTextLength;
    if (cut || item.data(column, kWholeTextRole).isValid())
        item.setData(column, kWholeTextRole, cut ? QVariant(text) : QVariant());
    const QString hint = tooLongToEditHint(text);
    if (!hint.isEmpty() || !item.toolTip(column).isEmpty())
        item.setToolTip(column, hint);
    item.setText(column, shown);
}

QString CellText(const QTableWidgetItem& cell)
{
    const QVariant whole = cell.data(kWholeTextRole);
    // Only while the cell still shows the cut form; a text the user changed wins.
    if (whole.isValid() && cell.text() == ShownText(whole.toString()))
        return whole.toString();
    return cell.text();
}

QString EditorText(const QModelIndex& index)
{
    const QVariant whole = index.data(kWholeTextRole);
    return whole.isValid() ? whole.toString() : index.data(Qt::EditRole).toString();
}

bool FitsEditor(const QModelIndex& index)
{
    // Judged on the whole text, so a cut cell never opens an editor holding only its start.
    return EditorText(index).size() <= kEditedTextLength;
}

void WriteEditorText(QAbstractItemModel& model, const QModelIndex& index, const QString& text)
{
    model.setData(index, text, Qt::EditRole);
    // Dropped after the write, so later reads give the written text, not the older whole one.
    if (index.data(kWholeTextRole).isValid())
        model.setData(index, QVariant(), kWholeTextRole);
}
