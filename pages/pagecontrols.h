#pragma once

#include <QString>

#include <initializer_list>

class QAbstractButton;
class QComboBox;
class QWidget;
class TPropertyFrame;

// Small helpers every page uses.
//
//   SetRedText(EditModel, true);                         // "???" in red
//   EnableWhenChecked(DebugCheck->isChecked(), {DebugIPEdit, DebugPortEdit});
//   FollowAction(Button4, this, "acDeviceRestart");    // caption, hint, enabled state and click

// Draws the control's text in red, or in the normal text colour again; it stores or rejects nothing.
void SetRedText(QWidget* control, bool red);
bool HasRedText(const QWidget* control);

// The enable rule of a check box that switches a feature on: its controls enabled exactly when checked,
// with the window or button-face background (SetControlEnabled).
void EnableWhenChecked(bool checked, std::initializer_list<QWidget*> controls);

// Binds button to the main-window command named actionName, found among the window's actions; the
// button then shows the command's caption, hint and enabled state and runs it when clicked. Without a
// bound window (or such a command) the button is left alone.
void FollowAction(QAbstractButton* button, const TPropertyFrame* page, const char* actionName);

// A drop-down list whose item index is a stored value minus first. A stored value the list has no item for
// selects no item and is kept: while no item is selected, ComboValue gives the value loaded last.
void LoadComboValue(QComboBox* combo, int value, int first = 0);
int ComboValue(const QComboBox* combo, int first = 0);
