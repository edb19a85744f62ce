// iec104.dat and iec101.dat: the IEC 60870-5 peers of a controller, LAN peers in the first file, serial
// peers in the second. Both files list their peers with a common client block and then append numbered
// sections; a section holds one field group per peer of the file, so that firmware that knows fewer
// sections simply stops reading.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/iecclients.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/sysutils.h"

#include <vector>

namespace {
// Thrown when there are more LAN peers than the firmware's table holds; raised after the version
// word but before the peer count is written.
const QString kTooManyLanPeers = QStringLiteral("Слишком много серверов");
// Format fills %d with the section number that a section reader or writer was asked for outside
// the supported range.
const QString kUnknownIec104Section = QStringLiteral("Unknown iec 104 version - %d");
const QString kUnknownIec101Section = QStringLiteral("Unknown iec 101 version - %d");
// Used by readQueueParams for a queue type above QUEUE_CPOLL; %d gets the type word as read.
const QString kUnknownQueueType = QStringLiteral("Неизвестный тип очереди %d");

// The firmware keeps a fixed table of this many 104 links.
constexpr int kMaxLanPeers = 8;
// Section n is read only when the file's version is at least n, so a 104 file of version 1 holds
// just the peer records and its first section comes with version 2.
constexpr int kFirstIec104Section = 2;
// In iec101.dat, versions 1 to 3 carry only the peer records; section 4 is the first appended one.
constexpr int kFirstIec101Section = 4;
// Written at the head of each peer's common block; ReadClientBlock refuses a block below it before
// reading and one above it after reading.
constexpr quint16 kClientBlockVersion = 2;
// Written where a peer has no address, so the record keeps its layout and the reader still finds
// an address field there.
constexpr quint8 kNoAddress[] = {0xFF, 0xFF, 0xFF, 0xFF};

// Returns the peers of one kind in collection order; the records and every section follow this
// order, and that is what lets a section's groups be matched to peers by position.
std::vector<const TIecClient*> peersOf(const TIecClients& clients, bool lan)
{
    std::vector<const TIecClient*> peers;
    for (int i = 0; i < clients.Count(); ++i) {
        if (clients.Items(i)->Lan() == lan)
            peers.push_back(clients.Items(i));
    }
    return peers;
}

// The same filter for the readers, which need writable peers; it must keep the same order as the
// const one so that both sides match.
std::vector<TIecClient*> peersOf(TIecClients& clients, bool lan)
{
    std::vector<TIecClient*> peers;
    for (int i = 0; i < clients.Count(); ++i) {
        if (clients.Items(i)->Lan() == lan)
            peers.push_back(clients.Items(i));
    }
    return peers;
}

// Walks from the end so that deleting an item never shifts one not yet visited; peers of the other
// kind stay, so reading iec104.dat keeps the serial peers and the reverse.
void deletePeers(TIecClients& clients, bool lan)
{
    for (int i = clients.Count() - 1; i >= 0; --i) {
        if (clients.Items(i)->Lan() == lan)
            clients.Delete(i);
    }
}

// A peer's own field that the file holds narrower than the model; the message names the peer.
void requirePeerField(const TIecClient& client, qint64 value, TFieldRange range, const char* field)
{
    // The lambda builds the message from the peer's display name and the field, e.g. "<name>:
    // Addr".
    requireFieldRange(value, range,
                      [&] { return client.DisplayName() + QStringLiteral(": ") + QString::fromUtf8(field); });
}

void writeAddressOrNone(bool present, const QString& address, TBinaryWriter& stream)
{
    // present decides between the peer's address and the kNoAddress bytes.
    if (present)
        stream.writeIP(address);
    else
        stream.writeBytes(QByteArray(reinterpret_cast<const char*>(kNoAddress), sizeof kNoAddress));
}

void writeQueueParams(const TIecClient& client, TBinaryWriter& stream)
{
    const TQueueParams& params = client.QueueParams();
    // The count goes out as a 16-bit word, hence the check against kWordRange.
    requirePeerField(client, params.Count(), kWordRange, "число параметров очередей");
    stream.writeU16(quint16(params.Count()));
    for (int i = 0; i < params.Count(); ++i) {
        const TQueueParam& param = *params.Items(i);
        stream.writeU16(param.QueueType());
        stream.writeU32(param.Size());
        stream.writeS16(param.MaxPopCount());
        stream.writeS16(param.DataClass());
        stream.writeU16(param.Priority());
        stream.writeU32(param.Flags());
    }
}

void readQueueParams(TDataFile& file, TIecClient& client)
{
    TQueueParams& params = client.QueueParams();
    params.Clear();
    // Each record is type, size, max pop count, data class, priority and flags, the order
    // writeQueueParams uses.
    const quint32 count = file.ReadWord();
    for (quint32 i = 0; i < count; ++i) {
        const quint16 type = quint16(file.ReadWord());
        // An unknown type is refused before a parameter is added, so params then holds only the
        // records read before it.
        if (type > QUEUE_CPOLL)
            throw Exception(Format(kUnknownQueueType, type));
        TQueueParam& param = *params.Add();
        param.SetQueueType(TQueueType(type));
        param.SetSize(file.ReadDWord());
        param.SetMaxPopCount(file.readS16());
        param.SetDataClass(file.readS16());
        param.SetPriority(quint16(file.ReadWord()));
        param.SetFlags(file.ReadDWord());
    }
}

// Zero means no periodic counter poll: with polling off, or with polling on and a period of 0, the
// reader gets 0 and turns polling off.
quint32 counterPollPeriod(const TIecClient& client)
{
    return client.CounterPeriodicalyPoll() ? client.PerRefrCounter() : 0;
}

void readCounterPollPeriod(TDataFile& file, TIecClient& client)
{
    const quint32 period = file.ReadDWord();
    client.SetPerRefrCounter(period);
    client.SetCounterPeriodicalyPoll(period != 0);
}
} // namespace

void TIecClients::WriteClientBlock(const TIecClient& client, TBinaryWriter& stream)
{
    // All checks come before the first byte of the block, so a refused peer leaves none of its
    // block in the stream.
    requirePeerField(client, client.TimeFmt(), kIecTimeFmtRange, "TimeFmt");
    // Two bits per size: anything outside 1..4 would end up as another size.
    requirePeerField(client, client.FldCmn(), kIecFieldSizeRange, "FldCmn");
    requirePeerField(client, client.FldCot(), kIecFieldSizeRange, "FldCot");
    requirePeerField(client, client.FldObj(), kIecFieldSizeRange, "FldObj");
    requirePeerField(client, client.FldLnk(), kIecFieldSizeRange, "FldLnk");

    stream.writeU16(kClientBlockVersion);
    stream.writeU16(client.FlagWordA());
    stream.writeU32(client.AddrState());
    stream.writeU32(client.AddrDgm());
    stream.writeU32(client.AddrErr());
    // TimeFmt is stored in one byte; the kIecTimeFmtRange check above guards this cast.
    stream.writeU8(quint8(client.TimeFmt()));
    // The four field sizes checked above are packed into this single byte; ReadClientBlock unpacks
    // it with UnpackFieldSizes.
    stream.writeU8(client.PackFieldSizes());
    // Only a controlling station polls.
    stream.writeU32(client.PeriodicalyPoll() && client.Slave() ? client.PerRefr() : 0);
    // The map is the variable-length tail of the block: LoadFromStream must consume exactly what
    // SaveToStream writes, or every later field is misread.
    client.Map().SaveToStream(stream);
}

void TIecClients::ReadClientBlock(TIecClient& client, TDataFile& file)
{
    const quint32 version = file.ReadWord();
    // A block older than kClientBlockVersion is refused before any field is set; a newer one is
    // read as far as this layout goes and refused at the end.
    requireMinVersion(version, kClientBlockVersion);
    client.SetFlagWordA(quint16(file.ReadWord()));
    client.SetAddrState(file.ReadDWord());
    client.SetAddrDgm(file.ReadDWord());
    client.SetAddrErr(file.ReadDWord());
    client.SetTimeFmt(qint32(file.ReadByte()));
    client.UnpackFieldSizes(quint8(file.ReadByte()));
    const quint32 pollPeriod = file.ReadDWord();
    client.SetPerRefr(pollPeriod);
    client.SetPeriodicalyPoll(pollPeriod > 0);
    client.Map().LoadFromStream(file);
    requireMaxVersion(version, kClientBlockVersion);
}

void TIecClients::WriteIec104Dat(TBinaryWriter& stream) const
{
    stream.writeU16(GetIec104Version());
    const std::vector<const TIecClient*> peers = peersOf(*this, true);
    // More than kMaxLanPeers LAN peers are refused; the version word is already written by then.
    if (int(peers.size()) > kMaxLanPeers)
        throw Exception(kTooManyLanPeers);
    // The count is a single byte, so the reader takes the peer records from it.
    stream.writeU8(quint8(peers.size()));
    for (const TIecClient* client : peers) {
        // A controlled station (КП) waits for connections and has no address to go to.
        writeAddressOrNone(client->Slave(), client->IP(), stream);
        stream.writeU16(client->Port());
        WriteClientBlock(*client, stream);
    }
    // Sections go out in ascending order, each holding one group per LAN peer; ReadIec104Dat reads
    // them back in the same order.
    for (int section = kFirstIec104Section; section <= GetIec104Version(); ++section)
        WriteIec104Section(section, stream);
}

void TIecClients::WriteIec104Section(int section, TBinaryWriter& stream) const
{
    if (section < kFirstIec104Section || section > GetIec104Version())
        throw Exception(Format(kUnknownIec104Section, section));
    // The peer list is rebuilt for each section, and the switch runs once per peer, so each case
    // writes one peer's group.
    for (const TIecClient* client : peersOf(*this, true)) {
        switch (section) {
        case 2:
            stream.writeU32(counterPollPeriod(*client));
            break;
        case 3:
            writeQueueParams(*client, stream);
            break;
        case 4:
            client->MapMasterOut().SaveToStream(stream);
            break;
        case 5:
            // Addr is stored in 16 bits here, hence the per-peer range check.
            requirePeerField(*client, client->Addr(), kIecAddrRange, "Addr");
            stream.writeU16(quint16(client->Addr()));
            break;
        case 6:
            // k, w, t0, t3, t1, then t2 in its own wider field.
            stream.writeU8(client->IecMaxSendK());
            stream.writeU8(client->IecMaxReceiveW());
            stream.writeU8(client->IecConnectionWait());
            stream.writeU8(client->IecTestTime());
            stream.writeU8(client->IecAckReceiveTimeout());
            stream.writeU32(client->IecAckSendTime());
            break;
        case 7:
            stream.writeU16(client->FlagWordB());
            break;
        case 8: {
            // The flag byte goes first; the reserve address is written only for a Slave() peer
            // that uses a reserve, otherwise the kNoAddress bytes take its place, and the port is
            // written in every case.
            const bool reserve = client->UseIPReserve();
            stream.writeU8(reserve ? 1 : 0);
            writeAddressOrNone(client->Slave() && reserve, client->IPReserve(), stream);
            stream.writeU16(client->PortReserve());
            break;
        }
        case 9:
            stream.writeU32(client->GenTSAddr());
            stream.writeU8(client->GenTSVal());
            stream.writeU32(client->GenTSPause());
            break;
        case 10:
            stream.writeU16(client->FlagWordC());
            break;
        case 11:
            stream.writeU32(client->GenReserveTSAddr());
            stream.writeU8(client->GenReserveTSVal());
            stream.writeU32(client->GenReserveTSPause());
            break;
        // Section 12 adds nothing for any peer.
        case 12:
            break;
        }
    }
}

void TIecClients::ReadIec104Dat(TDataFile& file)
{
    // Only LAN peers are dropped; the serial peers read from iec101.dat stay.
    deletePeers(*this, true);
    const quint32 version = file.ReadWord();
    requireMinVersion(version, 1);

    // The count is one byte; each record is an address, a port, then the common block.
    const quint32 count = file.ReadByte();
    for (quint32 i = 0; i < count; ++i) {
        TIecClient& client = *Add();
        client.SetLan(true);
        // An address is read for every peer, including those written with the kNoAddress bytes.
        client.SetIP(file.readIP());
        client.SetPort(quint16(file.ReadWord()));
        ReadClientBlock(client, file);
    }
    // Section n came with version n: an older file ends where its version ends.
    for (int section = kFirstIec104Section; section <= GetIec104Version() && quint32(section) <= version;
         ++section)
        ReadIec104Section(section, file);

    // Checked only after every known section is read, so the peers of a newer file are already in
    // the collection when it is refused.
    requireMaxVersion(version, GetIec104Version());
}

void TIecClients::ReadIec104Section(int section, TDataFile& file)
{
    if (section < kFirstIec104Section || section > GetIec104Version())
        throw Exception(Format(kUnknownIec104Section, section));
    for (TIecClient* client : peersOf(*this, true)) {
        switch (section) {
        case 2:
            readCounterPollPeriod(file, *client);
            break;
        case 3:
            readQueueParams(file, *client);
            break;
        case 4:
            client->MapMasterOut().LoadFromStream(file);
            break;
        case 5:
            client->SetAddr(qint32(file.ReadWord()));
            break;
        case 6:
            client->SetIecMaxSendK(quint8(file.ReadByte()));
            client->SetIecMaxReceiveW(quint8(file.ReadByte()));
            client->SetIecConnectionWait(quint8(file.ReadByte()));
            client->SetIecTestTime(quint8(file.ReadByte()));
            client->SetIecAckReceiveTimeout(quint8(file.ReadByte()));
            client->SetIecAckSendTime(file.ReadDWord());
            break;
        case 7:
            client->SetFlagWordB(quint16(file.ReadWord()));
            break;
        case 8:
            // The flag and the reserve address are read for every peer; the address read does not
            // depend on the flag.
            client->SetUseIPReserve(file.ReadByte() != 0);
            client->SetIPReserve(file.readIP());
            client->SetPortReserve(quint16(file.ReadWord()));
            break;
        case 9:
            client->SetGenTSAddr(file.ReadDWord());
            client->SetGenTSVal(quint8(file.ReadByte()));
            client->SetGenTSPause(file.ReadDWord());
            break;
        case 10:
            client->SetFlagWordC(quint16(file.ReadWord()));
            break;
        case 11:
            client->SetGenReserveTSAddr(file.ReadDWord());
            client->SetGenReserveTSVal(quint8(file.ReadByte()));
            client->SetGenReserveTSPause(file.ReadDWord());
            break;
        case 12:
            break;
        }
    }
}

void TIecClients::WriteIec101Dat(TBinaryWriter& stream) const
{
    stream.writeU16(GetIec101Version());
    const std::vector<const TIecClient*> peers = peersOf(*this, false);
    requireFieldRange(qint64(peers.size()), 0, kMaxUInt8, "Число устройств МЭК-101");
    stream.writeU8(quint8(peers.size()));
    for (const TIecClient* client : peers) {
        // IO, Addr, Retries and Timeo are narrowed to one or two bytes below, so each is checked
        // first, with the peer named in the message.
        requirePeerField(*client, client->IO(), kIecIORange, "IO");
        requirePeerField(*client, client->Addr(), kIecAddrRange, "Addr");
        requirePeerField(*client, client->Retries(), kIecRetriesRange, "Retries");
        requirePeerField(*client, client->Timeo(), kIecTimeoRange, "Timeo");
        stream.writeU8(quint8(client->IO()));
        stream.writeU16(quint16(client->Addr()));
        stream.writeU8(quint8(client->Retries()));
        stream.writeU16(quint16(client->Timeo()));
        WriteClientBlock(*client, stream);
    }
    for (int section = kFirstIec101Section; section <= GetIec101Version(); ++section)
        WriteIec101Section(section, stream);
}

void TIecClients::WriteIec101Section(int section, TBinaryWriter& stream) const
{
    if (section < kFirstIec101Section || section > GetIec101Version())
        throw Exception(Format(kUnknownIec101Section, section));
    const std::vector<const TIecClient*> peers = peersOf(*this, false);
    // Unlike the 104 sections, the switch is outside the peer loop, because some 101 sections also
    // carry values for the whole line.
    switch (section) {
    case 4:
        for (const TIecClient* client : peers)
            stream.writeU32(counterPollPeriod(*client));
        break;
    case 5:
        for (const TIecClient* client : peers)
            stream.writeU32(client->Slave() && client->SuspendwoReply() ? client->SuspendTime() : 0);
        // The periods are shared by the whole serial line, so they come once.
        stream.writeU32(m_simpleMode ? m_activePeriod : 0);
        // Outside simple mode all three are written as 0, which ReadIec101Section reads as simple
        // mode off.
        stream.writeU32(m_simpleMode ? m_passivePeriod : 0);
        stream.writeU32(m_simpleMode ? m_pauseTime : 0);
        break;
    case 6:
        for (const TIecClient* client : peers)
            writeQueueParams(*client, stream);
        break;
    case 7:
        for (const TIecClient* client : peers)
            client->MapMasterOut().SaveToStream(stream);
        break;
    case 8:
        // A single value for the whole line, with no per-peer group.
        stream.writeU32(m_tuWorkTime);
        break;
    case 9:
        for (const TIecClient* client : peers)
            stream.writeU16(client->FlagWordC());
        break;
    }
}

void TIecClients::ReadIec101Dat(TDataFile& file)
{
    // Only serial peers are dropped; the LAN peers from iec104.dat stay.
    deletePeers(*this, false);
    const quint32 version = file.ReadWord();
    requireMinVersion(version, 1);

    const quint32 count = file.ReadByte();
    for (quint32 i = 0; i < count; ++i) {
        TIecClient& client = *Add();
        client.SetLan(false);
        client.SetIO(qint32(file.ReadByte()));
        client.SetAddr(qint32(file.ReadWord()));
        client.SetRetries(qint32(file.ReadByte()));
        client.SetTimeo(qint32(file.ReadWord()));
        ReadClientBlock(client, file);
    }
    // For example, a version 3 file reads no sections, and a version 6 file reads sections 4, 5
    // and 6.
    for (int section = kFirstIec101Section; section <= GetIec101Version() && quint32(section) <= version;
         ++section)
        ReadIec101Section(section, file);

    requireMaxVersion(version, GetIec101Version());
}

void TIecClients::ReadIec101Section(int section, TDataFile& file)
{
    if (section < kFirstIec101Section || section > GetIec101Version())
        throw Exception(Format(kUnknownIec101Section, section));
    const std::vector<TIecClient*> peers = peersOf(*this, false);
    switch (section) {
    case 4:
        for (TIecClient* client : peers)
            readCounterPollPeriod(file, *client);
        break;
    case 5: {
        for (TIecClient* client : peers) {
            const quint32 suspendTime = file.ReadDWord();
            client->SetSuspendTime(suspendTime);
            // A time read for a peer whose Slave() is false is kept, but it does not turn
            // SuspendwoReply on.
            client->SetSuspendwoReply(client->Slave() && suspendTime != 0);
        }
        m_activePeriod = file.ReadDWord();
        m_passivePeriod = file.ReadDWord();
        m_pauseTime = file.ReadDWord();
        // Simple mode is inferred: any nonzero period turns it on, so a model in simple mode with
        // all three periods at 0 reads back with simple mode off.
        m_simpleMode = m_activePeriod != 0 || m_passivePeriod != 0 || m_pauseTime != 0;
        break;
    }
    case 6:
        for (TIecClient* client : peers)
            readQueueParams(file, *client);
        break;
    case 7:
        for (TIecClient* client : peers)
            client->MapMasterOut().LoadFromStream(file);
        break;
    case 8:
        // One value for the whole line, read once after the per-peer records.
        m_tuWorkTime = file.ReadDWord();
        break;
    case 9:
        for (TIecClient* client : peers)
            client->SetFlagWordC(quint16(file.ReadWord()));
        break;
    }
}
