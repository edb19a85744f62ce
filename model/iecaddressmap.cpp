/*
 * Builds, once each on first use, the property tables that bind the TIECAddressEntry fields and
 * TIECAddressMap to names for the persistence layer.
 */
#include "model/iecaddressmap.h"

#include "model/proptable.h"

namespace {
// Names are listed in enum order, so an enum's numeric value is its position here; reordering
// either side alone makes stored names match the wrong values.
const TEnumInfo kSourceTypeNames{{"IecSourceNone", "IecSourceTS", "IecSourceTIT"}};
const TEnumInfo kConversionNames{{"IecConversionNone", "IecConversionInvert"}};
} // namespace

const TClassInfo& TIECAddressEntry::staticClassInfo()
{
    // Unresolved has no row, so nothing driven by this table reads or writes it.
    static const TClassInfo info =
        TClassInfoBuilder<TIECAddressEntry>(QStringLiteral("TIECAddressEntry"),
                                            TCollectionItem::staticClassInfo())
            .enumeration("SourceType", &TIECAddressEntry::m_sourceType, kSourceTypeNames)
            .integer("SourceAddress", &TIECAddressEntry::m_sourceAddress)
            .integer("SourceBit", &TIECAddressEntry::m_sourceBit)
            .integer("IECAddress", &TIECAddressEntry::m_iecAddress)
            .enumeration("Conversion", &TIECAddressEntry::m_conversion, kConversionNames)
            .string("Source", &TIECAddressEntry::m_source)
            .string("Comment", &TIECAddressEntry::m_comment)
            .itemFactory()
            .build();
    return info;
}

const TClassInfo& TIECAddressMap::staticClassInfo()
{
    // The map adds no properties beyond its base collection.
    static const TClassInfo info =
        TClassInfoBuilder<TIECAddressMap>(QStringLiteral("TIECAddressMap"), TCollection::staticClassInfo())
            .build();
    return info;
}
