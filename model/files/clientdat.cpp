// client.dat and client.map: the data suppliers (servers) a controller takes values from. client.dat lists
// the servers and their subscriptions; the entries of map subscriptions live in client.map, and client.dat
// records where each entry list starts. A later extension adds the signal list, the IEC data sources of
// each server and the signal conversions.
#include "model/files/clientdat.h"

#include "model/binarystream.h"
#include "model/codepage.h"
#include "model/files/datafile.h"
#include "model/document.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <QHash>

#include <optional>
#include <vector>

namespace {
// Filled with the controller's name and the server's IP; raised when a map entry has a symbolic
// source but the index finds no controller under the server's IP.
const QString kUnknownSupplier = QStringLiteral("%s: Неизвестный адрес поставщика данных: %s");
// Filled with controller, server IP and source; raised for a numeric source without a dot, for an
// empty source, and for a symbolic name that ResolveKompasSignal cannot resolve.
const QString kUnknownSource =
    QStringLiteral("%s: Поставщик %s: Неизвестный адрес источника данных данных: %s");
// Raised for a numeric "word.bit" source whose parts do not fit the 16-bit word and 8-bit bit
// fields of a client.map entry.
const QString kSourceOutOfRange = QStringLiteral(
    "%s: Поставщик %s: Адрес источника данных %s вне диапазона: адрес от 0 до 65535, бит от 0 до 255");
// Raised when client.dat holds a map subscription but no client.map was given to read its entry
// list from.
const QString kInvalidMap = QStringLiteral("Invalid map");
// Shows the found and the expected id, each as four hex digits.
const QString kWrongExtensionId = QStringLiteral("Неверный идентификатор версии 0x%.4x (ожидается 0x%.4x)");
const QString kUnknownSubscrKind = QStringLiteral("Неизвестный вид подписки %d");
const QString kUnknownSourceListKind = QStringLiteral("Неизвестный вид списка источников данных %d");
// The kind word of a symbolic signal name, in two spellings that isOneOf compares without case.
const QString kKindTS[] = {QStringLiteral("ТС"), QStringLiteral("TS")};
const QString kKindTIT[] = {QStringLiteral("ТИТ"), QStringLiteral("TIT")};

// Written as the first word of client.dat and client.map; reading accepts these versions or newer
// ones.
constexpr quint16 kClientDatVersion = 2;
constexpr quint16 kClientMapVersion = 1;
// Must follow the server section of client.dat; reading stops with kWrongExtensionId on any other
// word.
constexpr quint16 kExtensionId = 0xDA0D;
// The extension versions that brought the signal list with the data sources, and the conversions.
constexpr quint16 kSourcesExtension = 3;
constexpr quint16 kConversionsExtension = 4;
// The version written; reading accepts kSourcesExtension and up, and refuses a newer one only
// after everything known has been read.
constexpr quint16 kExtensionVersion = kConversionsExtension;

// The kind byte of each subscription record; any other value stops reading with
// kUnknownSubscrKind.
constexpr quint8 kKindRange = 0;
constexpr quint8 kKindMap = 1;
// A range subscription has no entry list in client.map.
constexpr quint16 kNoMapOffset = 0xFFFF;
// The kind byte after the count of each data source list. The sizes are bytes per entry as
// writeDataSources writes them: TS is a word address, a bit byte, an invert byte and a 4-byte IEC
// address; TIT is a word address and a 4-byte IEC address.
constexpr quint8 kTSSourceList = 0;
constexpr quint8 kTITSourceList = 1;
constexpr int kTSSourceSize = 2 + 1 + 1 + 4;
constexpr int kTITSourceSize = 2 + 4;

// Upper limits of a TS group number and bit number in a symbolic name; both count from 1.
constexpr int kMaxTSGroup = 128;
constexpr int kMaxTSBit = 8;

// Case-insensitive comparison used for device names and signal kinds.
bool sameText(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isOneOf(QStringView kind, const QString (&names)[2])
{
    return sameText(kind, names[0]) || sameText(kind, names[1]);
}

// The text before and after the first backslash; false without one.
bool splitAtBackslash(QStringView text, QStringView& left, QStringView& right)
{
    // Only the first backslash splits, so "A\B\C" gives "A" and "B\C", which can be split again.
    const qsizetype slash = text.indexOf(u'\\');
    if (slash < 0)
        return false;
    left = text.left(slash);
    right = text.mid(slash + 1);
    return true;
}

// The controllers a symbolic source may name: those of the controller's document. A controller list
// outside a document stands for one; a controller in no list names none, and its sources take the
// fallbacks a missing supplier gets.
const TTervixCollection* supplierList(const TTervix& tervix)
{
    // The document's list wins over the controller's own list, so a controller inside a document
    // always resolves suppliers among the document's controllers.
    if (const TTervixDoc* document = tervix.GetDocument())
        return &document->Tervixs();
    return tervix.Tervixs();
}

// The case-folded form of the UTF-16 unit at `i`, where the low unit of a surrogate pair stands for the
// folded character of the pair, as SameText compares: two texts are SameText exactly when they have the same
// length and the same folded unit at every position.
char32_t foldedAt(QStringView text, qsizetype i)
{
    // For ASCII only A..Z are lowered, for example 'Q' gives 'q'. A low surrogate preceded by a
    // high one folds the whole code point, so a pair compares at its second unit and its first
    // unit is folded by itself.
    const char16_t* w = text.utf16();
    char32_t c = w[i];
    if (c < 0x80) [[likely]]
        return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
    if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(w[i - 1]))
        c = QChar::surrogateToUcs4(w[i - 1], w[i]);
    return QChar::toCaseFolded(c);
}

// The IEC address map entries that name a supplier, by the supplier's address (the text before the first
// backslash, or the address of the controller of the document it names), in map order.
using TSourcesBySupplier =
    std::unordered_map<QString, std::vector<const TIECAddressEntry*>, TControllerIndex::SameTextHash,
                       TControllerIndex::SameTextEqual>;

// Groups every IEC map entry whose source has a backslash. The key is the SourceIP of the
// controller the text before the backslash names, or that text itself when the index finds none.
// Different spellings of one controller therefore share one list. Entries without a backslash are
// left out.
TSourcesBySupplier dataSourcesBySupplier(const TTervix& tervix, const TControllerIndex& controllers)
{
    TSourcesBySupplier sources;
    // A map names few suppliers, each many times in the same spelling: the exact text finds its list
    // before the supplier is looked up.
    QHash<QStringView, std::vector<const TIECAddressEntry*>*> bySpelling;
    const TIECAddressMap& map = tervix.IecAddressMap();
    for (int i = 0; i < map.Count(); ++i) {
        const TIECAddressEntry* entry = map.Items(i);
        QStringView supplierName;
        QStringView signal;
        if (!splitAtBackslash(entry->Source(), supplierName, signal))
            continue;
        // operator[] inserts a null pointer on first sight of a spelling, so the supplier lookup
        // runs once per spelling. The stored pointer stays valid because unordered_map does not
        // move its values when it grows.
        std::vector<const TIECAddressEntry*>*& list = bySpelling[supplierName];
        if (!list) {
            const TTervix* supplier = controllers.Find(supplierName);
            // Keyed by SourceIP so that writeDataSources can find the list by a server's IP.
            const QStringView key = supplier ? QStringView(supplier->SourceIP()) : supplierName;
            auto found = sources.find(key);
            if (found == sources.end())
                found = sources.emplace(key.toString(), std::vector<const TIECAddressEntry*>()).first;
            list = &found->second;
        }
        list->push_back(entry);
    }
    return sources;
}

// Names the controller and, where there is one, the server in front of a field's range message.
QString context(const TTervix& tervix, const TServer* server = nullptr)
{
    // The quoted controller name, then the quoted server IP when one is given, each followed by ":
    // ", ahead of the field's name.
    QString text = QuotedText(tervix.Name()) + QStringLiteral(": ");
    if (server)
        text += QStringLiteral("Поставщик ") + QuotedText(server->IP()) + QStringLiteral(": ");
    return text;
}

// Turns a map entry's source into the word address and bit written to client.map. "100.3" gives
// address 100, bit 3. Any other non-empty text needs a controller found in the index under the
// server's IP, and is then resolved as a symbolic signal of that controller.
void resolveMapSource(const TTervix& tervix, const TControllerIndex& controllers, const TServer& server,
                      const QString& source, quint16& address, quint8& bit)
{
    const auto unknownSource = [&] {
        return Exception(
            Format(kUnknownSource, QuotedText(tervix.Name()), QuotedText(server.IP()), QuotedText(source)));
    };
    // A leading digit selects the numeric "word.bit" form.
    if (!source.isEmpty() && source[0] >= u'0' && source[0] <= u'9') {
        const qsizetype dot = source.indexOf(u'.');
        if (dot < 0)
            throw unknownSource();
        const qint32 word = StrToInt(source.left(dot));
        const qint32 bitNo = StrToInt(source.mid(dot + 1));
        // Checked on the full integers before narrowing, since 70000 would otherwise be written as
        // 4464.
        if (word < 0 || word > 0xFFFF || bitNo < 0 || bitNo > 0xFF)
            throw Exception(Format(kSourceOutOfRange, QuotedText(tervix.Name()), QuotedText(server.IP()),
                                   QuotedText(source)));
        address = quint16(word);
        bit = quint8(bitNo);
        return;
    }
    if (!source.isEmpty()) {
        const TTervix* supplier = controllers.Find(server.IP());
        if (!supplier)
            throw Exception(Format(kUnknownSupplier, QuotedText(tervix.Name()), QuotedText(server.IP())));
        if (ResolveKompasSignal(*supplier, source, address, bit))
            return;
    }
    throw unknownSource();
}

void writeMap(const TTervix& tervix, const TControllerIndex& controllers, const TServer& server,
              const TAddressMap& map, TBinaryWriter& mapStream)
{
    // The entry count is written as a word.
    requireFieldRange(map.Count(), 0, kMaxUInt16, [&] {
        return context(tervix, &server) + QStringLiteral("число записей карты адресов");
    });
    // Each client.map entry list is a count word followed by 6-byte entries: source word, source
    // bit, local word, local bit.
    mapStream.writeU16(quint16(map.Count()));
    for (int i = 0; i < map.Count(); ++i) {
        const TAddressMapItem& item = *map.Items(i);
        quint16 address = 0;
        quint8 bit = 0;
        resolveMapSource(tervix, controllers, server, item.Source(), address, bit);
        requireFieldRange(item.LocalAddress(), kClientLocalAddressRange,
                          [&] { return context(tervix, &server) + QStringLiteral("LocalAddress"); });
        mapStream.writeU16(address);
        mapStream.writeU8(bit);
        mapStream.writeU16(quint16(item.LocalAddress()));
        mapStream.writeU8(item.LocalBitNo());
    }
}

void writeServers(const TTervix& tervix, const TControllerIndex& controllers, TBinaryWriter& stream,
                  TBinaryWriter& mapStream)
{
    const TServers& servers = tervix.Servers();
    // The server count is written as one byte, so at most 255 servers.
    requireFieldRange(servers.Count(), 0, kMaxUInt8,
                      [&] { return context(tervix) + QStringLiteral("Число поставщиков данных"); });
    stream.writeU8(quint8(servers.Count()));
    for (int i = 0; i < servers.Count(); ++i) {
        const TServer& server = *servers.Items(i);
        const TClientSubscrs& subscrs = server.Subscrs();
        // Each server record holds the IP, port and subscription count byte, then 9 bytes per
        // subscription: kind, start, count, target and map offset.
        stream.writeIP(server.IP());
        stream.writeU16(server.Port());
        requireFieldRange(subscrs.Count(), 0, kMaxUInt8,
                          [&] { return context(tervix, &server) + QStringLiteral("число подписок"); });
        stream.writeU8(quint8(subscrs.Count()));
        for (int j = 0; j < subscrs.Count(); ++j) {
            const TClientSubscr& subscr = *subscrs.Items(j);
            const bool isMap = subscr.Kind() == CSKindMap;
            quint16 mapOffset = kNoMapOffset;
            if (isMap) {
                // The offset counts from the start of the client.map stream, version word included.
                requireFieldRange(mapStream.size(), 0, kNoMapOffset - 1, [&] {
                    return context(tervix, &server) + QStringLiteral("смещение в client.map");
                });
                // Taken before writeMap appends the list, so the offset points at the list's count
                // word.
                mapOffset = quint16(mapStream.size());
                writeMap(tervix, controllers, server, subscr.AddressMap(), mapStream);
            }
            stream.writeU8(isMap ? kKindMap : kKindRange);
            stream.writeU16(subscr.StartingAddress());
            stream.writeU16(subscr.Count());
            stream.writeU16(subscr.TargetAddress());
            stream.writeU16(mapOffset);
        }
    }
}

// The IEC address map entries whose symbolic source names this server as its supplier.
void writeDataSources(const TTervix& tervix, const TServer& server, const TSourcesBySupplier& sources,
                      TBinaryWriter& stream)
{
    std::vector<const TIECAddressEntry*> ts;
    std::vector<const TIECAddressEntry*> tit;
    // Looked up with the same case-insensitive hashing as the keys. A server with no entries still
    // writes two empty lists. Entries of any type other than TS or TIT are not written.
    if (const auto found = sources.find(QStringView(server.IP())); found != sources.end()) {
        for (const TIECAddressEntry* entry : found->second) {
            if (entry->SourceType() == IecSourceTS)
                ts.push_back(entry);
            else if (entry->SourceType() == IecSourceTIT)
                tit.push_back(entry);
        }
    }

    // Each list is a count word, a kind byte and its entries. TS always comes before TIT, once per
    // server, which is the pairing skipDataSources relies on when reading.
    requireFieldRange(qint64(ts.size()), 0, kMaxUInt16,
                      [&] { return context(tervix, &server) + QStringLiteral("число источников ТС"); });
    stream.writeU16(quint16(ts.size()));
    stream.writeU8(kTSSourceList);
    for (const TIECAddressEntry* entry : ts) {
        stream.writeU16(entry->SourceAddress());
        stream.writeU8(entry->SourceBit());
        // One byte: 1 when the entry inverts, otherwise 0.
        stream.writeU8(entry->Conversion() == IecConversionInvert ? 1 : 0);
        stream.writeU32(entry->IECAddress());
    }
    requireFieldRange(qint64(tit.size()), 0, kMaxUInt16,
                      [&] { return context(tervix, &server) + QStringLiteral("число источников ТИТ"); });
    stream.writeU16(quint16(tit.size()));
    stream.writeU8(kTITSourceList);
    for (const TIECAddressEntry* entry : tit) {
        stream.writeU16(entry->SourceAddress());
        stream.writeU32(entry->IECAddress());
    }
}

void writeConversions(const TTervix& tervix, TBinaryWriter& stream)
{
    // Each conversion holds four 4-byte singles, a reserved word, a caption length byte and the
    // caption bytes. A limit beyond the single's range is refused under its field name by
    // singleBits.
    const TConversionList& conversions = tervix.ServerConversions();
    requireFieldRange(conversions.Count(), 0, kMaxUInt16,
                      [&] { return context(tervix) + QStringLiteral("Число преобразований"); });
    stream.writeU16(quint16(conversions.Count()));
    for (int i = 0; i < conversions.Count(); ++i) {
        const TConversionEntry& entry = *conversions.Items(i);
        const QString& name = entry.Caption();
        const QString field =
            context(tervix) + QStringLiteral("Преобразование \"%1\": ").arg(QuotedText(name));
        stream.writeU32(singleBits(entry.EULow(), field + QStringLiteral("EULow")));
        stream.writeU32(singleBits(entry.EUHigh(), field + QStringLiteral("EUHigh")));
        stream.writeU32(singleBits(entry.IRLow(), field + QStringLiteral("IRLow")));
        stream.writeU32(singleBits(entry.IRHigh(), field + QStringLiteral("IRHigh")));
        stream.writeU16(entry.Reserved());
        // The limit is on the encoded byte length, so the caption is trimmed and encoded before it
        // is measured.
        const QByteArray caption = ToCp1251(Trim(name));
        requireFieldRange(caption.size(), 0, kMaxUInt8, field + QStringLiteral("длина названия в байтах"));
        stream.writeU8(quint8(caption.size()));
        stream.writeBytes(caption);
    }

    // Each channel range holds a start dword, a channel count word and a conversion index word.
    const TChannelConvTable& channels = tervix.ServerChannelConv();
    requireFieldRange(channels.Count(), 0, kMaxUInt16,
                      [&] { return context(tervix) + QStringLiteral("Число диапазонов каналов"); });
    stream.writeU16(quint16(channels.Count()));
    for (int i = 0; i < channels.Count(); ++i) {
        const TChannelConvEntry& entry = *channels.Items(i);
        requireFieldRange(entry.ChannelCount(), kClientChannelCountRange,
                          [&] { return context(tervix) + QStringLiteral("ChannelCount"); });
        // -1 ("no conversion") goes out as FFFF.
        requireFieldRange(entry.ConvIndex(), kClientConvIndexRange,
                          [&] { return context(tervix) + QStringLiteral("ConvIndex"); });
        stream.writeU32(entry.StartAddress());
        stream.writeU16(quint16(entry.ChannelCount()));
        stream.writeU16(quint16(entry.ConvIndex()));
    }
}

// Reads exactly the count given in the list. The source comes back as "word.bit" text, which
// resolveMapSource takes in its numeric form on the next write, so the written bytes stay the
// same.
void readMap(TDataFile& mapFile, TAddressMap& map)
{
    const quint32 count = mapFile.ReadWord();
    for (quint32 i = 0; i < count; ++i) {
        const quint32 sourceAddress = mapFile.ReadWord();
        const quint32 sourceBit = mapFile.ReadByte();
        const quint32 localAddress = mapFile.ReadWord();
        const quint32 localBit = mapFile.ReadByte();
        TAddressMapItem& item = *map.Add();
        item.SetLocalAddress(qint32(localAddress));
        item.SetLocalBitNo(quint8(localBit));
        item.SetSource(Format(QStringLiteral("%d.%d"), sourceAddress, sourceBit));
    }
}

// Moves past one data source list without keeping it. For example, a TS list with count 3 skips 3
// * 8 = 24 bytes.
void skipDataSources(TDataFile& file)
{
    const quint32 count = file.ReadWord();
    const quint8 kind = quint8(file.ReadByte());
    if (kind == kTSSourceList)
        file.skip(int(count) * kTSSourceSize);
    else if (kind == kTITSourceList)
        file.skip(int(count) * kTITSourceSize);
    // An empty list has nothing to skip whatever its kind; of a full one of another kind nobody knows
    // where it ends.
    else if (count != 0)
        throw Exception(Format(kUnknownSourceListKind, kind));
}
} // namespace

// Unlike the local splitAtBackslash, this one clears both outputs when the text has no backslash.
bool SplitAtBackslash(const QString& text, QString& left, QString& right)
{
    const qsizetype slash = text.indexOf(u'\\');
    if (slash < 0) {
        left.clear();
        right.clear();
        return false;
    }
    left = text.left(slash);
    right = text.mid(slash + 1);
    return true;
}

// Resolves "device\kind\number" against the supplier's Kompas devices. With a TS start of 100,
// "Dev\TS\5" gives word 105, bit 0, and "Dev\TS\5.2" gives word 104, bit 2. With a TIT start of
// 200, "Dev\TIT\3" gives word 206. Every failure returns false, which the caller reports as an
// unknown source.
bool ResolveKompasSignal(const TTervix& supplier, const QString& name, quint16& address, quint8& bit)
{
    QStringView deviceName;
    QStringView rest;
    QStringView kind;
    QStringView number;
    if (!splitAtBackslash(name, deviceName, rest) || !splitAtBackslash(rest, kind, number))
        return false;
    // The first device of that name, as TKompasDevices::FindByName finds it.
    const TKompasDevices& devices = supplier.Kompas().Devices();
    const TKompasDevice* device = nullptr;
    for (int i = 0; i < devices.Count() && !device; ++i)
        if (sameText(devices.Items(i)->Name(), deviceName))
            device = devices.Items(i);
    if (!device)
        return false;

    // Computed wide: a device near the top of the address space must not wrap to a low address.
    qint64 word = 0;
    qint32 bitNo = 0;
    if (isOneOf(kind, kKindTS)) {
        const qsizetype dot = number.indexOf(u'.');
        qint32 group = 0;
        // Group 1..128; a bit, when present, is 1..8 and is written as it stands, not from 0.
        if (!TryStrToInt(dot < 0 ? number : number.left(dot), group) || group < 1 || group > kMaxTSGroup)
            return false;
        if (dot < 0) {
            // A whole group: the rule the firmware expects differs from the bit form by one.
            word = qint64(device->StartingAddressTS()) + group;
        } else {
            if (!TryStrToInt(number.mid(dot + 1), bitNo) || bitNo < 1 || bitNo > kMaxTSBit)
                return false;
            word = qint64(device->StartingAddressTS()) + group - 1;
        }
    } else if (isOneOf(kind, kKindTIT)) {
        qint32 n = 0;
        if (!TryStrToInt(number, n) || n < 1)
            return false;
        word = qint64(device->StartingAddressTIT()) + 2 * qint64(n);
    } else {
        return false;
    }
    // An address past 16 bits is refused, not cut.
    if (word > 0xFFFF)
        return false;
    address = quint16(word);
    bit = quint8(bitNo);
    return true;
}

// Starts from the length and mixes in the folded unit at each position. Texts that SameTextEqual
// finds equal have the same length and the same folded units, so they hash alike.
size_t TControllerIndex::SameTextHash::Of(QStringView text)
{
    size_t h = size_t(text.size());
    for (qsizetype i = 0; i < text.size(); ++i)
        h = h * 0x100000001B3ULL ^ foldedAt(text, i);
    return h;
}

bool TControllerIndex::SameTextEqual::operator()(QStringView a, QStringView b) const
{
    // Identical units skip the folding; only units that differ are folded and compared.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.utf16()[i] != b.utf16()[i] && foldedAt(a, i) != foldedAt(b, i))
            return false;
    return true;
}

// A hash function passed in replaces SameTextHash::Of; null keeps Of. Each controller is keyed by
// its name, or by its SourceIP when the name is empty. A null collection leaves the index empty,
// so Find returns null for any name.
TControllerIndex::TControllerIndex(const TTervixCollection* tervixs, size_t (*hash)(QStringView))
    : m_byName(0, SameTextHash(hash ? hash : &SameTextHash::Of))
{
    if (!tervixs)
        return;
    m_byName.reserve(size_t(tervixs->Count()));
    for (int i = 0; i < tervixs->Count(); ++i) {
        const TTervix* t = tervixs->Items(i);
        // The first of equal names is the one found.
        m_byName.try_emplace(t->Name().isEmpty() ? t->SourceIP() : t->Name(), t);
    }
}

// Indexes the controllers that supplierList gives for this controller.
TControllerIndex::TControllerIndex(const TTervix& tervix) : TControllerIndex(supplierList(tervix)) {}

const TTervix* TControllerIndex::Find(QStringView name) const
{
    const auto found = m_byName.find(name);
    return found != m_byName.end() ? found->second : nullptr;
}

// Writes in a fixed order: both version words, the target count, the servers with their maps, the
// extension id and version, the signal list, the data sources of each server in server order, and
// the conversions. An index is built here only when the caller passes none.
void TTervix::WriteClientFiles(TBinaryWriter& dataStream, TBinaryWriter& mapStream,
                               const TControllerIndex* controllers) const
{
    std::optional<TControllerIndex> ownIndex;
    if (!controllers)
        controllers = &ownIndex.emplace(*this);

    dataStream.writeU16(kClientDatVersion);
    mapStream.writeU16(kClientMapVersion);
    dataStream.writeU16(m_servers.TargetCount());
    writeServers(*this, *controllers, dataStream, mapStream);

    dataStream.writeU16(kExtensionId);
    dataStream.writeU16(kExtensionVersion);
    // The signal list is encoded as CP1251 and preceded by its byte length as a word.
    const QByteArray signalList = ToCp1251(m_serversList);
    requireFieldRange(signalList.size(), 0, kMaxUInt16,
                      [&] { return context(*this) + QStringLiteral("Длина списка сигналов в байтах"); });
    dataStream.writeU16(quint16(signalList.size()));
    dataStream.writeBytes(signalList);
    const TSourcesBySupplier sources = dataSourcesBySupplier(*this, *controllers);
    for (int i = 0; i < m_servers.Count(); ++i)
        writeDataSources(*this, *m_servers.Items(i), sources, dataStream);
    writeConversions(*this, dataStream);
}

void TTervix::ReadClientFiles(TDataFile& dataFile, TDataFile* mapFile)
{
    // Cleared first, so what is read is added to empty lists.
    m_servers.Clear();
    m_serverConversions.Clear();
    m_serverChannelConv.Clear();
    requireMinVersion(dataFile.ReadWord(), kClientDatVersion);
    if (mapFile)
        requireMinVersion(mapFile->ReadWord(), kClientMapVersion);

    dataFile.ReadWord(); // the target count belongs to name resolution, which starts again from 0
    const quint32 serverCount = dataFile.ReadByte();
    for (quint32 i = 0; i < serverCount; ++i) {
        TServer& server = *m_servers.Add();
        server.SetIP(dataFile.readIP());
        server.SetPort(quint16(dataFile.ReadWord()));
        const quint32 subscrCount = dataFile.ReadByte();
        for (quint32 j = 0; j < subscrCount; ++j) {
            TClientSubscr& subscr = *server.Subscrs().Add();
            const quint8 kind = quint8(dataFile.ReadByte());
            if (kind != kKindRange && kind != kKindMap)
                throw Exception(Format(kUnknownSubscrKind, kind));
            subscr.SetStartingAddress(quint16(dataFile.ReadWord()));
            subscr.SetCount(quint16(dataFile.ReadWord()));
            subscr.SetTargetAddress(quint16(dataFile.ReadWord()));
            subscr.SetKind(kind == kKindMap ? CSKindMap : CSKindRange);
            // The entry lists follow one another in client.map, so the recorded offset is not needed.
            dataFile.ReadWord();
            if (kind == kKindMap) {
                // The map stream is consumed in the order the map subscriptions appear.
                if (!mapFile)
                    throw Exception(kInvalidMap);
                readMap(*mapFile, subscr.AddressMap());
            }
        }
    }

    const quint32 id = dataFile.ReadWord();
    if (id != kExtensionId)
        throw Exception(Format(kWrongExtensionId, id, kExtensionId));
    const quint32 extension = dataFile.ReadWord();
    requireMinVersion(extension, kSourcesExtension);

    // Read as a length word, then that many bytes decoded from CP1251.
    const int signalListLength = int(dataFile.ReadWord());
    m_serversList = FromCp1251(dataFile.readBytes(signalListLength));
    // The data sources are rebuilt from the signal list by name resolution, not taken from the file.
    for (quint32 i = 0; i < serverCount; ++i) {
        skipDataSources(dataFile);
        skipDataSources(dataFile);
    }

    // A file with extension version 3 ends after the data sources, so its conversions and channel
    // ranges stay empty.
    if (extension >= kConversionsExtension) {
        const quint32 conversionCount = dataFile.ReadWord();
        for (quint32 i = 0; i < conversionCount; ++i) {
            // The four limits are read as raw single bits and converted below.
            quint32 limits[4];
            for (quint32& bits : limits)
                bits = dataFile.ReadDWord();
            const quint16 reserved = quint16(dataFile.ReadWord());
            const int captionLength = int(dataFile.ReadByte());
            const QString caption = Trim(FromCp1251(dataFile.readBytes(captionLength)));
            // Named as the writer names them.
            const auto limit = [&](int index, const char* field) {
                return finiteFromSingleBits(limits[index], [&] {
                    return QStringLiteral("Преобразование \"%1\": %2")
                        .arg(QuotedText(caption), QLatin1StringView(field));
                });
            };
            // All four limits are converted before the entry is added, so a refused limit leaves
            // no half-filled entry.
            const double euLow = limit(0, "EULow");
            const double euHigh = limit(1, "EUHigh");
            const double irLow = limit(2, "IRLow");
            const double irHigh = limit(3, "IRHigh");
            TConversionEntry& entry = *m_serverConversions.Add();
            entry.SetEULow(euLow);
            entry.SetEUHigh(euHigh);
            entry.SetIRLow(irLow);
            entry.SetIRHigh(irHigh);
            entry.SetReserved(reserved);
            entry.SetCaption(caption);
        }
        const quint32 channelCount = dataFile.ReadWord();
        for (quint32 i = 0; i < channelCount; ++i) {
            const quint32 startAddress = dataFile.ReadDWord();
            const quint32 channels = dataFile.ReadWord();
            const quint32 convIndex = dataFile.ReadWord();
            TChannelConvEntry& entry = *m_serverChannelConv.Add();
            entry.SetStartAddress(startAddress);
            entry.SetChannelCount(qint32(channels));
            // Also turns the FFFF of "no conversion" back into -1.
            entry.SetConvIndex(convIndex < quint32(conversionCount) ? qint32(convIndex) : -1);
        }
    }

    // Checked last, so when a newer extension is refused, the members already hold everything read
    // up to this point.
    requireMaxVersion(extension, kExtensionVersion);
}
