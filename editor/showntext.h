#pragma once

#include <QString>

class QTableWidgetItem;

// The most characters of a text from a document or a controller that any view shows. Laying out a text of
// millions of characters holds the window for minutes, and a few hundred million crash Qt's text layout;
// nobody reads that far on a screen. The model always keeps the whole text.
inline constexpr qsizetype kShownTextLength = 4096;

// What a view shows of a text: the whole text when it is short enough, else its first kShownTextLength
// characters (a character outside the basic plane is never split) followed by "…".
QString ShownText(const QString& text);

// The text to store from an edit that was given ShownText(stored) and holds `edited` now: the stored text
// while the edit still shows what it was given, so that a cut text is never stored cut; otherwise what the
// user made of it.
QString EditedText(const QString& edited, const QString& stored);

// The same for a text of lines, as a multi-line edit shows it: every line bounded on its own.
QString ShownLines(const QString& text);
QString EditedLines(const QString& edited, const QString& stored);

// A table cell that shows ShownText(text), and what to store from it: the whole text while the cell still
// shows what it was given, else what the user typed.
void SetCellText(QTableWidgetItem& cell, const QString& text);
QString CellText(const QTableWidgetItem& cell);
