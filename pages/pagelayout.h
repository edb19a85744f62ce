#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QWidget;
class VclSpinEdit;

// The title label at the top of a page ("Параметры модема", "Подписка", ...).
QLabel* NewTitleLabel(const QString& text, QWidget* parent);
// A caption label that names a control (clicking it focuses the control).
QLabel* NewCaption(const QString& text, QWidget* buddy, QWidget* parent);
// A spin edit named name with its limits, its first value and the step of its arrows.
VclSpinEdit* NewSpinEdit(QWidget* parent, const char* name, int min, int max, int value, int step = 1);
// A check box named name.
QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption);
