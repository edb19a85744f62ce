#pragma once

#include <QtGlobal>

#include <vector>

// Address ranges of one data supplier, merged as they are added so that nearby signals share one
// subscription. Ranges keep the order in which they were first added; they are never sorted and never
// merged with each other after one has grown.
class TAddressSet
{
public:
    int Count() const { return int(m_starts.size()); }
    quint16 Start(int index) const { return m_starts[index]; }
    quint16 End(int index) const { return m_ends[index]; }
    void Clear();

    // The largest distance at which a new range still joins an existing one.
    quint16 Gap() const { return m_gap; }
    void SetGap(quint16 gap) { m_gap = gap; }

    // Adds start..end (inclusive): into the first range it overlaps, else into the range whose start lies
    // at most Gap above start or whose end lies at most Gap below end, the nearest one (the earlier on a
    // tie); otherwise as a new range.
    void AddRange(quint16 start, quint16 end);

private:
    std::vector<quint16> m_starts;
    std::vector<quint16> m_ends;
    quint16 m_gap = 0;
};
