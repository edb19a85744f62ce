/*
 * Builds TIntegerList's property table and implements its bounds-checked element access and its
 * linear search over the underlying vector.
 */
#include "model/integerlist.h"

#include "model/proptable.h"
#include "model/sysutils.h"

#include <algorithm>

const TClassInfo& TIntegerList::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TIntegerList>(QStringLiteral("TIntegerList"), TPersistent::staticClassInfo())
            .intList("Data", &TIntegerList::data, &TIntegerList::SetValues)
            .storedWhen([](const TIntegerList& list) { return list.Count() != 0; })
            .build();
    return info;
}

qint32 TIntegerList::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(Format("List index out of bounds (%d)", index));
    return m_values[size_t(index)];
}

int TIntegerList::IndexOf(qint32 value) const
{
    const auto it = std::find(m_values.begin(), m_values.end(), value);
    // Returns the position of the first equal value, so with {5, 7, 7} IndexOf(7) is 1; an absent
    // value or an empty list gives -1.
    return it == m_values.end() ? -1 : int(it - m_values.begin());
}
