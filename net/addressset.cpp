/*
 * Keeps ranges as parallel start and end vectors; AddRange either widens one existing range or
 * appends a new one.
 */
#include "net/addressset.h"

#include <algorithm>

void TAddressSet::Clear()
{
    m_starts.clear();
    m_ends.clear();
}

void TAddressSet::AddRange(quint16 start, quint16 end)
{
    int best = -1;
    int bestDistance = 0;
    const auto consider = [&](int index, int distance) {
        if (best < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
        }
    };
    for (int i = 0; i < Count(); ++i) {
        const quint16 s = m_starts[i];
        const quint16 e = m_ends[i];
        if (start <= e && end >= s) {
            best = i;
            break;
        }
        if (s >= start && s - start <= m_gap)
            consider(i, s - start);
        // The distance runs end to end, not across the hole: with Gap 4, adding 22..24 to 10..20
        // gives 24 - 20 = 4, so it joins as 10..24.
        if (e <= end && end - e <= m_gap)
            consider(i, end - e);
    }
    if (best < 0) {
        m_starts.push_back(start);
        m_ends.push_back(end);
        return;
    }
    m_starts[best] = std::min(start, m_starts[best]);
    m_ends[best] = std::max(end, m_ends[best]);
}
