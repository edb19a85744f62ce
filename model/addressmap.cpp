/*
 * Describes address-map entries and the map itself to the property system, resolves a source
 * address and bit to a local one, and stores the map in binary as a 16-bit count followed by three
 * signed 32-bit values per entry. The stream holds only the source address, the local address and
 * the count of each entry, so bit numbers do not survive a save and load.
 */
#include "model/addressmap.h"

#include "model/binarystream.h"
#include "model/proptable.h"
#include "model/sysutils.h"

namespace {
const char kTooManyEntries[] = "Таблица адресов содержит %d записей, а в файл помещается не более 65535";
}

const TClassInfo& TAddressMapItem::staticClassInfo()
{
    // Registers the six entry properties by name, so the document reader and writer can reach each
    // field.
    static const TClassInfo info = TClassInfoBuilder<TAddressMapItem>(QStringLiteral("TAddressMapItem"),
                                                                      TCollectionItem::staticClassInfo())
                                       .string("Source", &TAddressMapItem::m_source)
                                       .integer("SourceAddress", &TAddressMapItem::m_sourceAddress)
                                       .integer("SourceBitNo", &TAddressMapItem::m_sourceBitNo)
                                       .integer("LocalAddress", &TAddressMapItem::m_localAddress)
                                       .integer("LocalBitNo", &TAddressMapItem::m_localBitNo)
                                       .integer("Count", &TAddressMapItem::m_count)
                                       .itemFactory()
                                       .build();
    return info;
}

const TClassInfo& TAddressMap::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TAddressMap>(QStringLiteral("TAddressMap"), TCollection::staticClassInfo()).build();
    return info;
}

// The first entry in collection order whose source address matches decides. A source bit of 0 maps
// the whole word and passes the requested bit through unchanged. Otherwise the bits must be equal:
// an entry for address 10, bit 3, mapped to local 20, bit 5, turns (10, 3) into (20, 5). The Count
// field is not consulted.
bool TAddressMap::Lookup(quint16 address, quint8 bit, quint16& localAddress, quint8& localBit) const
{
    for (int i = 0; i < TCollection::Count(); ++i) {
        const TAddressMapItem* item = Items(i);
        if (item->SourceAddress() != qint32(address))
            continue;
        // The address is handed out even when the bit test below fails and the search goes on.
        localAddress = quint16(item->LocalAddress());
        if (item->SourceBitNo() == 0) {
            localBit = bit;
            return true;
        }
        if (item->SourceBitNo() == bit) {
            localBit = item->LocalBitNo();
            return true;
        }
    }
    // On a miss localBit is left untouched.
    return false;
}

void TAddressMap::LoadFromStream(TBinaryReader& reader)
{
    // Entries are appended after any that are already present; a count of 0 adds none. Bit numbers
    // are not in the stream and keep whatever Add gives a new item.
    const int count = reader.readU16();
    for (int i = 0; i < count; ++i) {
        const qint32 source = reader.readS32();
        const qint32 local = reader.readS32();
        const qint32 n = reader.readS32();
        TAddressMapItem* item = Add();
        item->SetSourceAddress(source);
        item->SetLocalAddress(local);
        item->SetCount(n);
    }
}

void TAddressMap::SaveToStream(TBinaryWriter& writer) const
{
    // The count field has 16 bits; a wrapped count would make the controller read a different map.
    if (TCollection::Count() > 0xFFFF)
        throw Exception(Format(QString::fromUtf8(kTooManyEntries), TCollection::Count()));
    writer.writeU16(quint16(TCollection::Count()));
    for (int i = 0; i < TCollection::Count(); ++i) {
        const TAddressMapItem* item = Items(i);
        writer.writeS32(item->SourceAddress());
        writer.writeS32(item->LocalAddress());
        writer.writeS32(item->Count());
    }
}
