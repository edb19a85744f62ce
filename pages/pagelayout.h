#pragma once

#include <QString>

class QLabel;
class QWidget;

// The title label at the top of a page ("Параметры модема", "Подписка", ...).
QLabel* NewTitleLabel(const QString& text, QWidget* parent);
// A caption label that names a control (clicking it focuses the control).
QLabel* NewCaption(const QString& text, QWidget* buddy, QWidget* parent);
