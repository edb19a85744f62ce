/*
 * Holds the list columns of a folder view and mirrors them into a TListView, tagging each list
 * column with its index in the definitions so that SaveLayout can map the user's reordering and
 * resizing back onto them.
 */
#include "editor/folderview.h"

#include "editor/listview.h"

TFolderColumn* TFolderView::AddColumn(int id, const QString& caption, int width, Qt::Alignment alignment)
{
    // Each column is heap-held, so the returned pointer survives later additions.
    m_columns.push_back(std::make_unique<TFolderColumn>(id, caption, width, alignment));
    return m_columns.back().get();
}

void TFolderView::ApplyTo(TListView* listView)
{
    m_listView = listView;
    if (!listView)
        return;
    std::vector<TListColumn> columns;
    for (int i = 0; i < Count(); ++i) {
        const TFolderColumn& c = *m_columns[size_t(i)];
        columns.push_back(TListColumn{c.Caption(), c.Width(), c.Alignment(), i});
    }
    listView->SetColumns(columns);
}

void TFolderView::SaveLayout()
{
    // The list may have been given another column set since; its columns then say nothing about ours.
    if (!m_listView || m_listView->ColumnCount() != Count())
        return;
    std::vector<std::unique_ptr<TFolderColumn>> ordered;
    std::vector<bool> taken(m_columns.size(), false);
    for (int position = 0; position < Count(); ++position) {
        const int logical = m_listView->ColumnAtPosition(position);
        const int tag = m_listView->Column(logical).tag;
        // Every display position must map to a distinct in-range tag, that is, the tags must be a
        // permutation; anything else abandons the reorder.
        if (tag < 0 || tag >= Count() || taken[size_t(tag)])
            return;
        taken[size_t(tag)] = true;
        m_columns[size_t(tag)]->SetWidth(m_listView->ColumnWidth(logical));
    }
    // E.g. tags shown in the order 2, 0, 1 give the definitions old[2], old[0], old[1], and the
    // list's tags become 0, 1, 2.
    for (int position = 0; position < Count(); ++position) {
        const int logical = m_listView->ColumnAtPosition(position);
        ordered.push_back(std::move(m_columns[size_t(m_listView->Column(logical).tag)]));
        // The list's column now stands for the definition at its display position.
        m_listView->SetColumnTag(logical, position);
    }
    m_columns = std::move(ordered);
}
