#pragma once

#include "model/persistent.h"

#include <vector>

// An ordered list of 32-bit integers, duplicates allowed. The document stores
// it as the list property "Data", written only when the list is not empty.
class TIntegerList : public TPersistent
{
public:
    static const TClassInfo& staticClassInfo();
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    void Add(qint32 value) { m_values.push_back(value); }
    void Clear() { m_values.clear(); }
    int Count() const { return int(m_values.size()); }
    // Raises "List index out of bounds (%d)" outside 0..Count-1.
    qint32 Items(int index) const;
    int IndexOf(qint32 value) const;

    const std::vector<qint32>& Values() const { return m_values; }
    void SetValues(const std::vector<qint32>& values) { m_values = values; }

private:
    std::vector<qint32> data() const { return m_values; }
    std::vector<qint32> m_values;
};
