// aist.dat: the AIST protocol service. The current layout puts a layout word first and the version word
// after the transmit map; old firmware reads a fixed index of 251 parameter slots instead.
#include "model/aist.h"
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <limits>

namespace {
const QString kInvalidAddress = QStringLiteral("Неверный адрес: %s");

// The word that opens the current layout; the old layout opens with its version (2) instead.
constexpr quint16 kAistDatLayout = 3;
// The versions that brought each section after the transmit map.
constexpr quint16 kRecvMapVersion = 4;
constexpr quint16 kLinkStateVersion = 5;
constexpr quint16 kCountersVersion = 6;
constexpr quint16 kMaxParamTxVersion = 7;
constexpr quint16 kOptionsVersion = 8;
static_assert(kAistDatVersion == kOptionsVersion);

constexpr int kEntrySize = 7;

// Old layout: one index slot per AIST parameter 0..250, then the records of the filled slots.
constexpr int kOldSlots = 251;
constexpr int kOldSlotSize = 3;
constexpr int kOldHeaderSize = 2 + 2;
constexpr quint8 kOldSlotEmpty = 0;
constexpr quint8 kOldSlotBits = 1;
constexpr quint8 kOldSlotWord = 2;

// A source code: node in bits 16..23, kind in bits 12..15, address in bits 0..11.
constexpr int kNodeShift = 16;
constexpr int kKindShift = 12;
constexpr qint64 kNodeMax = 0xFF;
constexpr qint64 kAddressMax = 0xFFF;
constexpr QChar kSeparator = u':';

struct TSourceWord
{
    const char* word;
    quint32 code;
};
// Compared in this order; "I" and "C" share a code.
constexpr TSourceWord kSourceKinds[] = {
    {"S", 0}, {"T", 1}, {"I", 2}, {"C", 2}, {"U", 3}, {"SB", 10}, {"SW", 11},
};
// Named link signals of a node, each the same code as a kind and an address would give.
constexpr TSourceWord kSourceSignals[] = {
    {"Online", 0xA001},
    {"DatagramCount", 0xB001},
    {"ErrorCount", 0xB002},
};

QString CardinalToStr(quint32 value)
{
    return QString::number(value);
}

quint32 nodeBits(const QString& text)
{
    const qint32 node = StrToInt(text);
    if (node < 0 || node > kNodeMax)
        throw Exception(Format(kInvalidAddress, QuotedText(text)));
    return quint32(node) << kNodeShift;
}

void writeEntries(TBinaryWriter& stream, const TAistAddressMap& map)
{
    stream.writeU16(quint16(map.Count()));
    for (const auto& item : map) {
        const auto& entry = static_cast<const TAistAddressEntry&>(*item);
        stream.writeU8(entry.AistAddress());
        stream.writeU8(entry.AistBit());
        stream.writeU32(AistSourceToCode(entry.Source()));
        stream.writeU8(quint8(entry.Conversion()));
    }
}

void readEntries(TDataFile& file, TAistAddressMap& map)
{
    const int count = int(file.ReadWord());
    file.require(qint64(count) * kEntrySize);
    for (int i = 0; i < count; ++i) {
        TAistAddressEntry& entry = *map.Add();
        const quint8 aistAddress = quint8(file.ReadByte());
        const quint8 aistBit = quint8(file.ReadByte());
        const quint32 code = file.ReadDWord();
        const quint8 conversion = quint8(file.ReadByte());
        requireFieldRange(conversion, 0, AistConversionInvert, "Conversion");
        entry.SetAistAddress(aistAddress);
        entry.SetAistBit(aistBit);
        entry.SetSource(CardinalToStr(code));
        entry.SetConversion(TAistConversion(conversion));
        entry.SetSourceType(aistBit != 0 ? AistSourceBit : AistSourceWord);
    }
}
} // namespace

quint32 AistSourceToCode(const QString& text)
{
    const qsizetype colon = text.indexOf(kSeparator);
    if (colon < 0) {
        // The reader gives codes back as unsigned decimals; those must write back unchanged.
        qint64 value = 0;
        if (TryStrToInt64(text, value) && value >= 0 && value <= std::numeric_limits<quint32>::max())
            return quint32(value);
        return quint32(StrToInt(text));
    }
    const quint32 node = nodeBits(text.left(colon));
    const QString rest = text.mid(colon + 1);

    const qsizetype kindEnd = rest.indexOf(kSeparator);
    if (kindEnd >= 0) {
        const QString kind = rest.left(kindEnd);
        const QString addressText = rest.mid(kindEnd + 1);
        for (const TSourceWord& k : kSourceKinds) {
            if (!SameText(kind, QString::fromLatin1(k.word)))
                continue;
            // A larger address would run into the kind bits.
            const qint32 address = StrToInt(addressText);
            if (address < 0 || address > kAddressMax)
                throw Exception(Format(kInvalidAddress, QuotedText(addressText)));
            return node | (k.code << kKindShift) | quint32(address);
        }
        throw Exception(Format(kInvalidAddress, QuotedText(addressText)));
    }
    for (const TSourceWord& s : kSourceSignals) {
        if (SameText(rest, QString::fromLatin1(s.word)))
            return node | s.code;
    }
    throw Exception(Format(kInvalidAddress, QuotedText(rest)));
}

void TTervix::WriteAistDat(TBinaryWriter& stream, quint16 version) const
{
    if (version == kAistDatVersionOld)
        WriteAistDatOld(stream);
    else
        WriteAistDatCurrent(stream, version);
}

void TTervix::WriteAistDatCurrent(TBinaryWriter& stream, quint16 version) const
{
    const TAist& aist = m_aist;
    // A client only receives; a server only sends; client-server does both.
    const bool sends = aist.Mode() == AistModeServer || aist.Mode() == AistModeClientServer;
    const bool receives = aist.Mode() == AistModeClientServer;
    requireCount(aist.AddressMap().Count(), kMaxUInt16, "AddressMap");
    requireCount(aist.AddressMapRecv().Count(), kMaxUInt16, "AddressMapRecv");
    const TAistAddressMap empty;

    stream.writeU16(kAistDatLayout);
    stream.writeU16(aist.Mode());
    writeEntries(stream, sends ? aist.AddressMap() : empty);
    stream.writeU16(version);
    if (version >= kRecvMapVersion)
        writeEntries(stream, receives ? aist.AddressMapRecv() : empty);
    if (version >= kLinkStateVersion)
        stream.writeU32(aist.LinkStateIecAddrEnabled() ? aist.LinkStateIecAddr() : 0);
    if (version >= kCountersVersion) {
        stream.writeU32(aist.DgmCounterIecAddr());
        stream.writeU32(aist.ErrCounterIecAddr());
        stream.writeU32(aist.ReceiveTimeout());
    }
    if (version >= kMaxParamTxVersion)
        stream.writeU8(aist.MaxParamTx());
    if (version >= kOptionsVersion)
        stream.writeU32(aist.Options());
}

void TTervix::WriteAistDatOld(TBinaryWriter& stream) const
{
    // Offsets in the index count from the start of the file.
    const int recordsStart = kOldHeaderSize + kOldSlots * kOldSlotSize;
    TBinaryWriter index;
    TBinaryWriter records;
    for (int slot = 0; slot < kOldSlots; ++slot) {
        TAistOldBitRecords bits;
        TAistOldWordRecord word;
        const int kind = m_aist.AddressMap().BuildOldRecord(quint8(slot), bits, word);
        if (kind == 0) {
            index.writeU8(kOldSlotEmpty);
            index.writeU16(0);
            continue;
        }
        index.writeU8(kind == 1 ? kOldSlotBits : kOldSlotWord);
        index.writeU16(quint16(recordsStart + records.size()));
        if (kind == 1) {
            for (const TAistOldBitRecord& cell : bits) {
                records.writeU16(cell.SourceAddress);
                records.writeU8(cell.SourceBit);
                records.writeU8(cell.Invert);
            }
        } else {
            records.writeU16(word.SourceAddress);
            records.writeU8(word.Conversion);
        }
    }
    stream.writeU16(kAistDatVersionOld);
    stream.writeU16(m_aist.Mode());
    stream.writeBytes(index.data());
    stream.writeBytes(records.data());
}

void TTervix::ReadAistDat(TDataFile& file)
{
    m_aist.Clear();
    // An old-layout file opens with its version 2, below the layout word: its index is not readable here.
    const quint32 layout = file.ReadWord();
    requireMinVersion(layout, kAistDatLayout);

    // Read whole before anything is applied: a damaged file leaves the part as cleared above.
    TAist read;
    const quint8 mode = quint8(file.ReadWord());
    requireFieldRange(mode, 0, AistModeClientServer, "Mode");
    read.SetMode(TAistMode(mode));
    readEntries(file, read.AddressMap());
    const quint32 version = file.ReadWord();
    // Whatever the mode: a client-server file is the only one with entries here, but the count decides.
    if (version >= kRecvMapVersion)
        readEntries(file, read.AddressMapRecv());
    if (version >= kLinkStateVersion) {
        const quint32 linkState = file.ReadDWord();
        read.SetLinkStateIecAddr(linkState);
        read.SetLinkStateIecAddrEnabled(linkState != 0);
    }
    if (version >= kCountersVersion) {
        read.SetDgmCounterIecAddr(file.ReadDWord());
        read.SetErrCounterIecAddr(file.ReadDWord());
        read.SetReceiveTimeout(file.ReadDWord());
    }
    if (version >= kMaxParamTxVersion)
        read.SetMaxParamTx(quint8(file.ReadByte()));
    if (version >= kOptionsVersion)
        read.SetOptions(file.ReadDWord());

    m_aist.Assign(read);
    m_aist.SetOptions(read.Options());

    requireMaxVersion(version, kAistDatVersion);
}
