#pragma once

// A model object whose two published flags are set by setters that each clear the other: held together
// (set directly, as a controller's bits may come), no order of setters gives both back. For the rollback
// that must say so rather than stop with one of them wrong.

#include "model/proptable.h"

class TFightingFlags : public TPersistent
{
public:
    static const TClassInfo& staticClassInfo()
    {
        static const TClassInfo info =
            TClassInfoBuilder<TFightingFlags>(QStringLiteral("TFightingFlags"),
                                              TPersistent::staticClassInfo())
                .boolean("First", &TFightingFlags::First, &TFightingFlags::SetFirst)
                .boolean("Second", &TFightingFlags::Second, &TFightingFlags::SetSecond)
                .build();
        return info;
    }
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    bool First() const { return first; }
    void SetFirst(bool v)
    {
        first = v;
        second = !v;
    }
    bool Second() const { return second; }
    void SetSecond(bool v)
    {
        second = v;
        first = !v;
    }

    bool first = true;
    bool second = true;
};
