#pragma once

// Generic checks over the input controls of a page or dialog, without knowing the page: which controls a
// user can type into or click, what each one shows, one edit of each as a user makes it, the object's
// persistent properties as a flat list to compare before and after, and the controls that overlap.
//
//   for (QWidget* c : inputControls(page)) {
//       showControl(c);
//       QStringList tried;
//       editControl(c, 0, tried);                // next value, through keys and clicks
//       const QString typed = controlState(c);
//   }

#include "model/persistent.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QWidget;

// The controls of root that hold a value a user edits: line edits (not read-only, not inside a spin or
// combo box), spin edits, combo boxes, check boxes, radio buttons, text editors and item views, in the
// order they were created. Buttons that run commands are no fields.
QList<QWidget*> inputControls(QWidget* root);

// Its object name, else its class and the object name of the nearest named parent.
QString controlName(const QWidget* control);

// Makes every tab that holds control the current one, as clicks on the tabs would.
void showControl(QWidget* control);

// What the control shows: its text, check state, current item, or every cell of a grid.
QString controlState(const QWidget* control);

// The fields a control holds: a grid's columns (each edited in its first row), else one.
int controlFields(const QWidget* control);
// Changes the value of one field of the control the way a user does (keys into edits and cells, clicks on
// boxes, arrow keys in combo boxes). tried holds the values tried before (the one used is added); refusal
// is the message that refused the last one, whose numbers are tried first. False when the field has no
// further value to try (or cannot be edited).
bool editControl(QWidget* control, int field, QStringList& tried, const QString& refusal = QString());
// Types text into the cell in row of column of a grid and ends the edit as a user does, by a click into
// another cell; false when no cell editor that takes text opens (one that opens is closed by Escape).
bool typeIntoCell(QAbstractItemView* view, int column, const QString& text, int row = 0);
// Changes what the control shows and changes it back the way a user does: a box clicked until it shows its
// state again, another radio button of the group clicked and this one again, a combo moved by a key and
// back, a spin retyped with a neighbour and then its own text, a line edit or text editor retyped with its
// own text, every editable cell of a grid's first row retyped with its own text (a grid that toggles on a
// double click toggled twice). With a field (of controlFields), that field is first changed to another
// value as editControl does and then changed back: the radio buttons checked before clicked again, a box
// clicked again, a combo moved back to its item, a spin or a line edit retyped as it was, the line added to a
// text editor taken away, the grid's cell in that column of the first row typed as it was. False when the
// control offers nothing to change and change back.
bool changeAndChangeBack(QWidget* control, int field = -1);
// Changes every field of each input control of root a user can reach (enabled, not hidden) to another value
// and back, as changeAndChangeBack with a field does; the names of the controls that then show otherwise than
// before, with what they show.
QStringList changeEveryFieldAndBack(QWidget* root);
// Makes again the choice a radio button or a combo box shows, as a user clicking the checked button or
// picking the current item from the list; false for any other control, or one that shows no choice.
bool chooseShown(QWidget* control);
// Types into the control a number it cannot hold, far beyond any field (into a spin with limits, or a line
// edit or a grid cell that shows a whole number); false when it shows no number to replace. column
// tells which cell of a grid it typed into, typed what it typed.
bool typeRefusedNumber(QWidget* control, int* column = nullptr, QString* typed = nullptr);
// What a user reads as the name of the control: the text of a box or of the label beside or above it
// (without its accelerator and colon), then the titles of the group boxes around it; of a grid's cell in the
// first row, the column's header, the row's header and the row's first cell (a grid of named rows). Empty
// when nothing names it.
QStringList fieldCaptions(const QWidget* control, int column = 0);
// Whether a control shows the same after a reload as typed: equal texts, or the same number.
bool sameShown(const QString& a, const QString& b);

// Gives every writable property of object (owned objects and collections with two items included) a value
// away from the default that a page can show as it is: whole thousands in 32-bit integers (milliseconds a
// page shows in seconds), small numbers in narrower ones, true, the second identifier, a word and a number.
void fillWithPageValues(TPersistent& object, int seed = 1);

// Every persistent property of object, owned objects and collection items included, by its path
// ("Timeo", "KPNUInfo[1].Host2") with its value as text.
QMap<QString, QString> propertyValues(const TPersistent& object);
// The paths whose values differ between two such lists, with both values.
QStringList changedProperties(const QMap<QString, QString>& before, const QMap<QString, QString>& after);

// Looks at every tab of every tab widget of root in turn and lists what is wrong with the shown input
// controls (buttons included): two that overlap, or one that sticks out of a parent (up to bounds, or up to
// the widget an inner scroll area scrolls), so that part of it cannot be seen.
QStringList controlLayoutFaults(QWidget* root, QWidget* bounds);
