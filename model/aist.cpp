/*
 * Holds the property tables, defaults and old-layout record builder of the AIST protocol block.
 * Each staticClassInfo builds its table once, on first call, linking property names to fields and
 * enum name lists; the streaming reader and writer work through these tables. A TAist object gets
 * its settings from SetDefaults in the constructor, and Clear empties both address maps before
 * calling it again. BuildOldRecord folds one parameter's map entries into either eight bit cells
 * or one word record.
 */
#include "model/aist.h"

#include "model/proptable.h"

namespace {
// Position i of each name list names enum value i in aist.h, so reordering a list without its enum
// changes what a stored name reads back as.
const TEnumInfo kModeNames{{"AistModeServer", "AistModeClient", "AistModeClientServer"}};
const TEnumInfo kSourceTypeNames{
    {"AistSourceNone", "AistSourceBit", "AistSourceWord", "AistSourceSum", "AistSourceDif"}};
const TEnumInfo kConversionNames{{"AistConversionNone", "AistConversion1", "AistConversion2",
                                  "AistConversion3", "AistConversion4", "AistConversion5",
                                  "AistConversionInvert"}};
// Cell count of TAistOldBitRecords, and the filled-cell count at which BuildOldRecord stops
// scanning.
constexpr int kOldBitCells = 8;
} // namespace

const TClassInfo& TAistAddressEntry::staticClassInfo()
{
    // Only properties registered here are streamed; m_unresolved is not among them, which is why
    // Assign copies it by hand.
    static const TClassInfo info =
        TClassInfoBuilder<TAistAddressEntry>(QStringLiteral("TAistAddressEntry"),
                                             TCollectionItem::staticClassInfo())
            .enumeration("SourceType", &TAistAddressEntry::m_sourceType, kSourceTypeNames)
            .integer("SourceAddress", &TAistAddressEntry::m_sourceAddress)
            .integer("SourceAddress2", &TAistAddressEntry::m_sourceAddress2)
            .integer("SourceBit", &TAistAddressEntry::m_sourceBit)
            .integer("AistAddress", &TAistAddressEntry::m_aistAddress)
            .integer("AistBit", &TAistAddressEntry::m_aistBit)
            .enumeration("Conversion", &TAistAddressEntry::m_conversion, kConversionNames)
            .string("Source", &TAistAddressEntry::m_source)
            .string("Comment", &TAistAddressEntry::m_comment)
            .itemFactory()
            .build();
    return info;
}

void TAistAddressEntry::Assign(const TPersistent& source)
{
    // The base Assign copies the registered properties; Unresolved is copied separately, and only
    // when the source is itself an AIST entry.
    TCollectionItem::Assign(source);
    // Unlike the IEC map's entries, an AIST entry keeps its resolution mark in a copy.
    if (const auto* other = dynamic_cast<const TAistAddressEntry*>(&source))
        m_unresolved = other->m_unresolved;
}

const TClassInfo& TAistAddressMap::staticClassInfo()
{
    // Registers no properties of its own; each entry's fields come from the entry class info.
    static const TClassInfo info =
        TClassInfoBuilder<TAistAddressMap>(QStringLiteral("TAistAddressMap"), TCollection::staticClassInfo())
            .build();
    return info;
}

int TAistAddressMap::BuildOldRecord(quint8 aistAddress, TAistOldBitRecords& bits,
                                    TAistOldWordRecord& word) const
{
    // Cells without a matching entry come out zeroed, while word keeps whatever the caller passed
    // unless a word entry is found.
    bits.fill(TAistOldBitRecord{});
    // Tracks which cells were set at least once, so a duplicate entry for the same bit overwrites
    // its cell without counting twice: two entries for bit 3 leave filledCount at 1 and the later
    // source in cell 2.
    std::array<bool, kOldBitCells> filled{};
    int filledCount = 0;
    int result = 0;
    for (const auto& item : *this) {
        const auto& e = static_cast<const TAistAddressEntry&>(*item);
        if (e.AistAddress() != aistAddress)
            continue;
        if (e.SourceType() == AistSourceBit) {
            // A bit outside 1..8 has no cell: it must neither write past the record nor count.
            if (e.AistBit() < 1 || e.AistBit() > kOldBitCells)
                continue;
            // AistBit 1..8 maps to cells 0..7.
            const int cell = e.AistBit() - 1;
            // Only the Invert conversion survives in the bit form, as 1; every other conversion is
            // stored as 0.
            bits[cell] = {e.SourceAddress(), e.SourceBit(),
                          quint8(e.Conversion() == AistConversionInvert ? 1 : 0)};
            // The result reflects the kind of the last matching entry taken; None, Sum and Dif
            // entries leave it unchanged.
            result = 1;
            if (!filled[cell]) {
                filled[cell] = true;
                // With all eight cells filled the scan stops, so later entries for this parameter,
                // word entries included, are never looked at and the result stays 1.
                if (++filledCount == kOldBitCells)
                    break;
            }
        } else if (e.SourceType() == AistSourceWord) {
            // The last word entry wins; Conversion is stored as its enum ordinal.
            word = {e.SourceAddress(), quint8(e.Conversion())};
            result = 2;
        }
    }
    return result;
}

const TClassInfo& TAist::staticClassInfo()
{
    // ListenOnIec104 goes through its getter and setter, so the property reads and writes bit 0 of
    // m_options rather than a field of its own.
    static const TClassInfo info =
        TClassInfoBuilder<TAist>(QStringLiteral("TAist"), TPersistent::staticClassInfo())
            .enumeration("Mode", &TAist::m_mode, kModeNames)
            .object("AddressMap", &TAist::m_addressMap)
            .object("AddressMapRecv", &TAist::m_addressMapRecv)
            .integer("ReceiveTimeout", &TAist::m_receiveTimeout)
            .integer("LinkStateIecAddr", &TAist::m_linkStateIecAddr)
            .boolean("LinkStateIecAddrEnabled", &TAist::m_linkStateIecAddrEnabled)
            .integer("DgmCounterIecAddr", &TAist::m_dgmCounterIecAddr)
            .integer("ErrCounterIecAddr", &TAist::m_errCounterIecAddr)
            .integer("MaxParamTx", &TAist::m_maxParamTx)
            .boolean("ListenOnIec104", &TAist::ListenOnIec104, &TAist::SetListenOnIec104)
            .held("Options", &TAist::m_options)
            .build();
    return info;
}

void TAist::SetDefaults()
{
    m_mode = AistModeServer;
    m_receiveTimeout = 8000;
    m_linkStateIecAddr = 1024;
    m_linkStateIecAddrEnabled = false;
    m_dgmCounterIecAddr = 0;
    m_errCounterIecAddr = 0;
    m_maxParamTx = 31;
    m_options = 0;
}

void TAist::Clear()
{
    // The maps are emptied here because SetDefaults leaves them alone.
    m_addressMap.Clear();
    m_addressMapRecv.Clear();
    SetDefaults();
}

void TAist::SetListenOnIec104(bool v)
{
    // Only bit 0 changes: options 6 becomes 7 when set, and 7 becomes 6 when cleared.
    m_options = v ? m_options | kListenOnIec104 : m_options & ~kListenOnIec104;
}
