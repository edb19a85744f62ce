#pragma once

#include <QString>

class QAbstractItemModel;
class QLineEdit;
class QModelIndex;
class QPlainTextEdit;
class QTableWidgetItem;
class QWidget;
class QTreeWidgetItem;
class QVariant;

// The most characters of a text from a document or a controller that any view shows. Laying out a text of
// millions of characters holds the window for minutes, and a few hundred million crash Qt's text layout;
// nobody reads that far on a screen. The model always keeps the whole text.
inline constexpr qsizetype kShownTextLength = 4096;

// The most characters a field edits in one line: a line edit holds no more. Fields show and edit their
// whole text up to it; a longer text is shown as a view shows it, and the field leaves it as it is.
inline constexpr qsizetype kEditedTextLength = 32767;

// Where an item of a view that shows a text cut keeps the whole of it, for the in-place editor.
inline constexpr int kWholeTextRole = Qt::UserRole + 1;

// What a view shows of a text: the whole text when it is short enough, else its first kShownTextLength
// characters (a character outside the basic plane is never split) followed by "…".
QString ShownText(const QString& text);

// A line field given a stored text: the whole text, editable, when the field can hold it; else the text as
// a view shows it, read-only, with a tooltip saying why. FieldText is what to store from the field: what
// the user made of the text, or the stored text whole where the field could not hold it.
void SetFieldText(QLineEdit& edit, const QString& text);
QString FieldText(const QLineEdit& edit, const QString& stored);
// Whether a field shows its stored text cut: what it shows is no value to check or to store.
bool ShowsTextCut(const QWidget& field);

// The same for a memo given a text of lines joined by LF: read-only while any line is longer than a field
// edits. MemoText keeps every line the user did not change exactly as stored, even where the memo would
// give it back otherwise (a no-break space comes back as a space).
void SetMemoText(QPlainTextEdit& memo, const QString& text);
QString MemoText(const QPlainTextEdit& memo, const QString& stored);

// A table cell or tree node that shows ShownText(text) and keeps the whole text for its in-place editor.
void SetCellText(QTableWidgetItem& cell, const QString& text);
void SetItemText(QTreeWidgetItem& item, int column, const QString& text);
// What to store from a cell: the whole text while the cell still shows what it was given, else what the
// user made of it.
QString CellText(const QTableWidgetItem& cell);

// What an in-place editor of a view starts from: the whole text of the item, not what the view shows;
// and whether a line editor can hold it (an item whose text it cannot hold opens no editor).
QString EditorText(const QModelIndex& index);
bool FitsEditor(const QModelIndex& index);
// Writes what the user made of an item through its model; the whole text kept for the editor goes.
void WriteEditorText(QAbstractItemModel& model, const QModelIndex& index, const QString& text);
// The tooltip a model gives for an item whose text is too long to edit; nothing for any other text.
QVariant TooLongToEditTip(const QString& text);
