#include "editor/showntext.h"

#include <QStringList>
#include <QTableWidgetItem>

namespace {

const QChar kEllipsis(0x2026);
// Where a cell keeps the whole of a text it shows cut.
constexpr int kStoredTextRole = Qt::UserRole + 1;

bool hasLongLine(QStringView text)
{
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            lineStart = i + 1;
        else if (i - lineStart >= kShownTextLength)
            return true;
    }
    return false;
}

} // namespace

QString ShownText(const QString& text)
{
    if (text.size() <= kShownTextLength)
        return text;
    qsizetype length = kShownTextLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    QString shown;
    shown.reserve(length + 1);
    shown.append(QStringView(text).left(length));
    shown.append(kEllipsis);
    return shown;
}

QString EditedText(const QString& edited, const QString& stored)
{
    if (stored.size() <= kShownTextLength)
        return edited;
    return edited == ShownText(stored) ? stored : edited;
}

QString ShownLines(const QString& text)
{
    if (!hasLongLine(text))
        return text;
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = ShownText(line);
    return lines.join(u'\n');
}

QString EditedLines(const QString& edited, const QString& stored)
{
    if (!hasLongLine(stored))
        return edited;
    return edited == ShownLines(stored) ? stored : edited;
}

void SetCellText(QTableWidgetItem& cell, const QString& text)
{
    const QString shown = ShownText(text);
    cell.setData(kStoredTextRole, shown.size() == text.size() ? QVariant() : QVariant(text));
    cell.setText(shown);
}

QString CellText(const QTableWidgetItem& cell)
{
    const QVariant stored = cell.data(kStoredTextRole);
    return stored.isValid() ? EditedText(cell.text(), stored.toString()) : cell.text();
}
