#pragma once

// Typing into the cells of a page's grids as a user does: move into the cell (its editor opens), replace
// its text, and optionally press Enter in the open editor.

#include "support/pageharness.h"
#include "support/qstringprint.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

// Shows the tab that holds widget, the way a click on the tab would.
inline void showTabOf(QTabWidget* pages, QWidget* widget)
{
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i)->isAncestorOf(widget)) {
            pages->setCurrentIndex(i);
            QCoreApplication::processEvents();
            return;
        }
    }
    ADD_FAILURE() << "no tab holds " << widget->objectName().toStdString();
}

// Opens the cell's editor as moving into the cell does and returns it.
inline QLineEdit* openCell(QAbstractItemView* view, int row, int col)
{
    view->setFocus();
    const QModelIndex other = view->model()->index(row, col == 0 ? 1 : 0);
    if (other.isValid())
        view->setCurrentIndex(other);
    const QModelIndex cell = view->model()->index(row, col);
    view->setCurrentIndex(cell);
    QCoreApplication::processEvents();
    // Already the current cell: a click opens its editor again.
    if (!view->indexWidget(cell))
        view->edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(view->model()->index(row, col)));
    EXPECT_NE(editor, nullptr) << "no editor at " << row << "," << col;
    return editor;
}

// Replaces the cell's text with text as typed; with enter, Return follows in the open editor.
inline void typeCell(QAbstractItemView* view, int row, int col, const QString& text, bool enter = false)
{
    QLineEdit* editor = openCell(view, row, col);
    if (!editor)
        return;
    editor->selectAll();
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        typeText(editor, text);
    if (enter)
        QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}
