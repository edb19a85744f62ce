#pragma once

#include <QHash>
#include <QList>

#include <algorithm>
#include <vector>

// Which rows of a table, or lines of a text, the user left as they were shown: for each row now there, the
// index of the row shown that it still is, or -1 for a row typed, changed or added. Rows keep their order:
// the rows before and after the changed part match first, then each row between them the next unmatched
// row shown with the same text, so that rows deleted or added around a row leave it unchanged.
//
//   UnchangedRows<QString>({"a", "b", "c"}, {"a", "x", "c", "b"})    // {0, -1, 2, -1}
template <class Row> std::vector<int> UnchangedRows(const QList<Row>& shown, const QList<Row>& now)
{
    const int shownCount = int(shown.size());
    const int nowCount = int(now.size());
    std::vector<int> rows(size_t(nowCount), -1);
    const int most = std::min(shownCount, nowCount);
    int head = 0;
    for (; head < most && now[head] == shown[head]; ++head)
        rows[size_t(head)] = head;
    int tail = 0;
    for (; tail < most - head && now[nowCount - 1 - tail] == shown[shownCount - 1 - tail]; ++tail)
        rows[size_t(nowCount - 1 - tail)] = shownCount - 1 - tail;
    QHash<Row, QList<int>> places;
    for (int row = head; row < shownCount - tail; ++row)
        places[shown[row]].append(row);
    int next = head;
    for (int row = head; row < nowCount - tail; ++row) {
        const auto found = places.constFind(now[row]);
        if (found == places.cend())
            continue;
        const auto place = std::lower_bound(found->cbegin(), found->cend(), next);
        if (place == found->cend())
            continue;
        rows[size_t(row)] = *place;
        next = *place + 1;
    }
    return rows;
}
