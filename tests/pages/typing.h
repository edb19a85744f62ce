#pragma once

// Editing a grid cell as a user does: F2 opens the cell's editor, the text is typed over what it holds and
// Return closes it.

#include "support/pageharness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QTest>

// Without Return the editor stays open (the cell already holds what was typed): Return would also reach
// the page, which applies on Enter.
inline void editCell(QAbstractItemView* view, int row, int column, const QString& text,
                     bool pressReturn = true)
{
    const QModelIndex cell = view->model()->index(row, column);
    view->setFocus();
    view->setCurrentIndex(cell);
    // Grids whose editor opens as soon as a cell becomes current need no F2.
    if (QApplication::focusWidget() == view)
        QTest::keyClick(view, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, view) << "no editor opened";
    retypeText(editor, text);
    if (pressReturn)
        QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}
