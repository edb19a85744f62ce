#include "model/conversions.h"

#include "model/proptable.h"
#include "model/sysutils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr long double kTolerance = 0.0001L;

// The limits are typed as decimals, so the difference of two doubles that were meant to lie exactly
// 0.0001 apart is off by a few units in the last place of the larger one (100.0001 - 100 is slightly
// above 0.0001, 1.0001 - 1 slightly below). Comparisons against the tolerance allow that much.
long double roundingSlack(double a, double b)
{
    return 8 * std::numeric_limits<double>::epsilon() * std::max({std::fabs(a), std::fabs(b), 1e-4});
}

long double distance(double a, double b)
{
    return std::fabs((long double)a - (long double)b);
}

// True when the two values lie closer together than the tolerance.
bool narrowerThanTolerance(double a, double b)
{
    return distance(a, b) < kTolerance - roundingSlack(a, b);
}

// True when the two values lie at most the tolerance apart.
bool withinTolerance(double a, double b)
{
    return distance(a, b) <= kTolerance + roundingSlack(a, b);
}

} // namespace

const TClassInfo& TChannelConvEntry::staticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TChannelConvEntry>(QStringLiteral("TChannelConvEntry"),
                                                                        TCollectionItem::staticClassInfo())
                                       .integer("StartAddress", &TChannelConvEntry::m_startAddress)
                                       .integer("ChannelCount", &TChannelConvEntry::m_channelCount)
                                       .integer("ConvIndex", &TChannelConvEntry::m_convIndex)
                                       .itemFactory()
                                       .build();
    return info;
}

const TClassInfo& TChannelConvTable::staticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TChannelConvTable>(QStringLiteral("TChannelConvTable"),
                                                                        TCollection::staticClassInfo())
                                       .build();
    return info;
}

const TClassInfo& TConversionEntry::staticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TConversionEntry>(QStringLiteral("TConversionEntry"),
                                                                       TCollectionItem::staticClassInfo())
                                       .real("EULow", &TConversionEntry::m_euLow)
                                       .real("EUHigh", &TConversionEntry::m_euHigh)
                                       .real("IRLow", &TConversionEntry::m_irLow)
                                       .real("IRHigh", &TConversionEntry::m_irHigh)
                                       .string("Caption", &TConversionEntry::m_caption)
                                       .held("Reserved", &TConversionEntry::m_reserved)
                                       .itemFactory()
                                       .build();
    return info;
}

bool TConversionEntry::GetCoefficients(double& k, double& b, bool& euInvalid, bool& irInvalid) const
{
    euInvalid = narrowerThanTolerance(m_euLow, m_euHigh) || m_euLow > m_euHigh;
    // A descending instrument range is fine: the slope is then negative.
    irInvalid = narrowerThanTolerance(m_irLow, m_irHigh);
    if (euInvalid || irInvalid)
        return false;
    const long double slope = ((long double)m_euHigh - m_euLow) / ((long double)m_irHigh - m_irLow);
    k = double(slope);
    b = double(m_euLow - m_irLow * slope);
    return true;
}

bool TConversionEntry::SameAs(const TConversionEntry& other) const
{
    return withinTolerance(m_euLow, other.m_euLow) && withinTolerance(m_euHigh, other.m_euHigh) &&
           withinTolerance(m_irLow, other.m_irLow) && withinTolerance(m_irHigh, other.m_irHigh) &&
           SameText(m_caption, other.m_caption);
}

const TClassInfo& TConversionList::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TConversionList>(QStringLiteral("TConversionList"), TCollection::staticClassInfo())
            .build();
    return info;
}
