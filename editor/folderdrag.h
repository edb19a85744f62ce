#pragma once

#include <QMimeData>
#include <QPointer>
#include <QWidget>

// What a drag of tree nodes or list rows carries: only the view it started from. The window takes the
// dragged folders from that view's selection, the way the user sees them, so the data need not name them.
// Anything dragged in from elsewhere carries no such data and is refused.
class TFolderDragData : public QMimeData
{
public:
    explicit TFolderDragData(QWidget* source) : m_source(source) { setData(Format(), QByteArray()); }

    static QString Format() { return QStringLiteral("application/x-tervix-folders"); }

    QWidget* Source() const { return m_source; }

private:
    QPointer<QWidget> m_source;
};
