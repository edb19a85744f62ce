#pragma once

#include <QString>
#include <Qt>

#include <memory>
#include <vector>

class TListView;

// One list column: the identifier a folder answers its text for, the header, the width and the alignment.
class TFolderColumn
{
public:
    TFolderColumn(int id, const QString& caption, int width, Qt::Alignment alignment)
        : m_id(id), m_caption(caption), m_width(width), m_alignment(alignment)
    {
    }

    int Id() const { return m_id; }
    const QString& Caption() const { return m_caption; }
    int Width() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    Qt::Alignment Alignment() const { return m_alignment; }

private:
    int m_id;
    QString m_caption;
    int m_width;
    Qt::Alignment m_alignment;
};

// The column set used while a folder of some kinds is listed. It remembers the order and the widths the
// user gave the columns (SaveLayout) for as long as the window lives; several kinds may share one view.
class TFolderView
{
public:
    TFolderView() = default;
    TFolderView(const TFolderView&) = delete;
    TFolderView& operator=(const TFolderView&) = delete;

    TFolderColumn* AddColumn(int id, const QString& caption, int width,
                             Qt::Alignment alignment = Qt::AlignLeft);
    int Count() const { return int(m_columns.size()); }
    TFolderColumn* Columns(int index) const { return m_columns[size_t(index)].get(); }

    void ApplyTo(TListView* listView);
    // Takes the list's current column order and widths into the definitions.
    void SaveLayout();

private:
    std::vector<std::unique_ptr<TFolderColumn>> m_columns;
    TListView* m_listView = nullptr;
};
