#pragma once

#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class VclSpinEdit;

// Labels of the pages.
//
//   content->addWidget(NewTitleLabel(QStringLiteral("Параметры модема"), this));
//   fields->addWidget(NewCaption(QStringLiteral("Адрес:"), AddressEdit, this), 0, 0);
//   AddressEdit = NewLineEdit(this, "AddressEdit");

// Controls named as the page names them (objectName); buttons never take Enter from the Apply button.
QLineEdit* NewLineEdit(QWidget* parent, const char* name);
QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& caption);
QPushButton* NewButton(QWidget* parent, const char* name, const QString& caption);
// A spin edit with its limits and the value it starts with.
VclSpinEdit* NewSpinEdit(QWidget* parent, const char* name, int min, int max, int value);

// The title label at the top of a page ("Параметры модема", "Подписка", ...).
QLabel* NewTitleLabel(const QString& text, QWidget* parent);
// A caption label that names a control (clicking it focuses the control).
QLabel* NewCaption(const QString& text, QWidget* buddy, QWidget* parent);
// Sets the column's width to width, or wider where its header text needs more room.
void FitColumnToTitle(QTableView* grid, int col, int width);
