/*
 * Hands a grid's key handling to the page: each cell keystroke marks the page modified, and Enter
 * applies whether or not an edit is pending.
 */
#include "pages/gridtakeover.h"

#include "editor/gridhooks.h"
#include "editor/propertyframe.h"
#include "pages/enterapplies.h"

#include <QAbstractItemView>

void TakeOverGrid(TPropertyFrame* page, QAbstractItemView* grid, TGridHooks* hooks)
{
    hooks->SetDownAppends(false);
    hooks->SetOnSetEditText([page](const QModelIndex&, const QString&) { page->SetModified(true); });
    TEnterApplies::Install(page, TEnterApplies::Mode::Always, {grid});
}
