#pragma once

#include <QString>

class QLabel;
class QWidget;

// The title label at the top of a page ("Параметры модема", "Подписка", ...).
QLabel* NewTitleLabel(const QString& text, QWidget* parent);
// A caption label that names a control (clicking it focuses the control).
QLabel* NewCaption(const QString& text, QWidget* buddy, QWidget* parent);
class QTableView;
// Sets the column's width to width, or wider where its header text needs more room.
void FitColumnToTitle(QTableView* grid, int col, int width);
