// granit.dat: the Granit devices the controller polls as a master, with the poll settings they share.
// grankp.dat: the devices it serves as a Granit KP. Both sides live in one collection, told apart by Slave;
// each file carries its own side only.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/helpers.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {
// A field of a device as its page names it.
const QString kDeviceField = QStringLiteral("Устройство \"%s\": %s");
// One pair of the AFB TI table as the device page's grid shows it, then what is wrong with it.
const QString kAfbTIPair = QStringLiteral("Устройство \"%s\", АФБ %d, Вх. группа %s, Вых. группа %d: ");
const QString kAfbTIThirdPair = QStringLiteral("у АФБ уже две пары групп, больше контроллер не принимает");
const QString kAfbTIAnyInputGroupAlone =
    QStringLiteral("Вх. группа * в первой паре АФБ требует Вх. группу * и во второй паре");
const QString kAnyInputGroupText = QStringLiteral("*");

constexpr quint16 kGranitDatVersion = 6;
constexpr quint16 kGranitDatVersionMin = 1;
// The versions that brought the link time-outs, the common settings and the AFB maps.
constexpr quint16 kGranitDatLinkTimeoutVersion = 2;
constexpr quint16 kGranitDatSettingsVersion = 4;
constexpr quint16 kGranitDatAfbVersion = 6;
static_assert(kGranitDatVersion == kGranitDatAfbVersion);

constexpr quint16 kGranKpDatVersion = 2;
constexpr quint16 kGranKpDatVersionMin = 1;
constexpr quint16 kGranKpDatSettingsVersion = 2;
static_assert(kGranKpDatVersion == kGranKpDatSettingsVersion);

// The firmware has no protocol number of its own for retranslation: it runs protocol 2 with the
// retranslation flag.
constexpr quint8 kRetranslationFileProto = 2;
// Sporadic transmission exists only in the plain Granit protocol.
constexpr quint8 kSporadicProto = 3;

// Every device has 16 AFBs: one byte of the TS map and one cell of the TI table each.
constexpr int kAfbCount = 16;
constexpr int kAfbPairsPerCell = 2;
// Local address 17 stands for "any input group"; it only makes sense when the cell's other pair has it too.
constexpr qint32 kAnyInputGroup = kGranitAfbLocalAddressRange.Max;
constexpr qint32 kMaxAfbTSValue = 255;

std::vector<TGranitClient*> devicesOfSide(const TGranitClients& clients, bool slave)
{
    std::vector<TGranitClient*> devices;
    for (int i = 0; i < clients.Count(); ++i) {
        TGranitClient* device = clients.Items(i);
        if (device->Slave() == slave)
            devices.push_back(device);
    }
    return devices;
}

quint8 fileProto(quint8 proto)
{
    return proto == TGranitClient::kRetranslationProto ? kRetranslationFileProto : proto;
}

// A count byte, then two hexadecimal digits of the text per byte; a last odd digit is dropped. A text of
// more bytes than the count takes is refused naming the device and the field as the page does.
void writeHex(TBinaryWriter& stream, const QString& text, bool empty, const TGranitClient& device,
              const QString& label)
{
    const qsizetype count = empty ? 0 : text.size() / 2;
    if (count > kMaxUInt8)
        throw Exception(Format(kDeviceField, device.DisplayName(), GranitHexTooLongMessage(label)));
    stream.writeU8(quint8(count));
    for (qsizetype k = 0; k < count; ++k)
        stream.writeU8(quint8(HexToInt(text.mid(2 * k, 2))));
}

void readHex(TDataFile& file, void (TGranitClient::*setText)(const QString&),
             void (TGranitClient::*setEmpty)(bool), TGranitClient& device)
{
    const QByteArray bytes = file.readBytes(int(file.ReadByte()));
    QString text;
    for (const char byte : bytes)
        text += ByteToHex(quint8(byte));
    (device.*setText)(text);
    (device.*setEmpty)(bytes.isEmpty());
}

void writeMasterRecord(TBinaryWriter& stream, const TGranitClient& device)
{
    stream.writeU8(fileProto(device.Proto()));
    stream.writeU8(device.Address());
    stream.writeU32(device.ResponseTimeout());
    stream.writeU8(device.RetryCount());
    quint32 flags = device.Flags();
    if (device.Proto() != kSporadicProto)
        flags &= ~TGranitClient::kSporadicGranit;
    stream.writeU32(flags);
    stream.writeU32(device.DisableTsPoll() ? 0 : device.TSPollPeriod());
    stream.writeU32(device.DisableTITPoll() ? 0 : device.TITPollPeriod());
    stream.writeU32(device.OnlineIecAddr());
    stream.writeU32(device.TSIecAddr());
    stream.writeU32(device.TITIecAddr());
    stream.writeU32(device.TUIecAddr());
    writeHex(stream, device.MeandrIn(), device.MeandrInEmpty(), device, kGranitMeandrInLabel);
    writeHex(stream, device.MeandrOut(), device.MeandrOutEmpty(), device, kGranitMeandrOutLabel);
    writeHex(stream, device.MessPreamble(), device.MessPreambleEmpty(), device, kGranitPreambleLabel);
}

void readMasterRecord(TDataFile& file, TGranitClient& device)
{
    const quint8 proto = quint8(file.ReadByte());
    device.SetProto(fileProto(proto));
    device.SetAddress(quint8(file.ReadByte()));
    device.SetResponseTimeout(file.ReadDWord());
    device.SetRetryCount(quint8(file.ReadByte()));
    const quint32 flags = file.ReadDWord();
    device.SetFlags(flags);
    // Undo what the writer folded together, so that saving the document after a download keeps the device
    // a retranslation device.
    if (device.Proto() == kRetranslationFileProto && (flags & TGranitClient::kRetranslation))
        device.SetProto(TGranitClient::kRetranslationProto);
    const quint32 tsPollPeriod = file.ReadDWord();
    device.SetTSPollPeriod(tsPollPeriod);
    device.SetDisableTsPoll(tsPollPeriod == 0);
    const quint32 titPollPeriod = file.ReadDWord();
    device.SetTITPollPeriod(titPollPeriod);
    device.SetDisableTITPoll(titPollPeriod == 0);
    device.SetOnlineIecAddr(file.ReadDWord());
    device.SetTSIecAddr(file.ReadDWord());
    device.SetTITIecAddr(file.ReadDWord());
    device.SetTUIecAddr(file.ReadDWord());
    readHex(file, &TGranitClient::SetMeandrIn, &TGranitClient::SetMeandrInEmpty, device);
    readHex(file, &TGranitClient::SetMeandrOut, &TGranitClient::SetMeandrOutEmpty, device);
    readHex(file, &TGranitClient::SetMessPreamble, &TGranitClient::SetMessPreambleEmpty, device);
}

void writeKPRecord(TBinaryWriter& stream, const TGranitClient& device)
{
    stream.writeU8(fileProto(device.Proto()));
    stream.writeU8(device.Address());
    stream.writeU32(device.Flags());
    stream.writeU32(device.TSIecAddr());
    stream.writeU32(device.TITIecAddr());
    writeHex(stream, device.MeandrIn(), device.MeandrInEmpty(), device, kGranitMeandrInLabel);
    writeHex(stream, device.MessPreamble(), device.MessPreambleEmpty(), device, kGranitPreambleLabel);
}

void readKPRecord(TDataFile& file, TGranitClient& device)
{
    device.SetProto(fileProto(quint8(file.ReadByte())));
    device.SetAddress(quint8(file.ReadByte()));
    device.SetFlags(file.ReadDWord());
    device.SetTSIecAddr(file.ReadDWord());
    device.SetTITIecAddr(file.ReadDWord());
    readHex(file, &TGranitClient::SetMeandrIn, &TGranitClient::SetMeandrInEmpty, device);
    readHex(file, &TGranitClient::SetMessPreamble, &TGranitClient::SetMessPreambleEmpty, device);
}

// The settings word and the pause after sending, which both files carry.
void writeSharedSettings(TBinaryWriter& stream, const TGranitClients& clients)
{
    stream.writeU16(clients.SettingsWord());
    stream.writeU32(clients.IsPauseAfterTxEnabled() ? clients.PauseAfterTx() : 0);
}

void readSharedSettings(TDataFile& file, TGranitClients& clients)
{
    clients.SetSettingsWord(quint16(file.ReadWord()));
    const quint32 pause = file.ReadDWord();
    clients.SetPauseAfterTx(pause);
    clients.SetIsPauseAfterTxEnabled(pause != 0);
}

// The writer sends period 0 when polling is off for all devices, and then no master-side device queries.
// Period 0 with a common poll switched on also comes from a model that merely has no period; while a
// device in the file still queries, that is what the file means, or the next write would stop it querying.
// Both files carry the settings word, and grankp.dat, read after granit.dat, has the last word: so this is
// worked out again after it.
void takeEmptyCommonPoll(TGranitClients& clients)
{
    if (clients.UsesCommonPoll() || clients.MasterCommonPollPeriod() != 0)
        return;
    const std::vector<TGranitClient*> masters = devicesOfSide(clients, false);
    const bool anyQueries = std::any_of(masters.begin(), masters.end(), [](const TGranitClient* device) {
        return !device->GetDisableQuery() || device->GetQueryMeandr() || device->GetListen();
    });
    clients.SetMasterEmptyCommonPoll((clients.MasterCommonPollTS() || clients.MasterCommonPollTIT()) &&
                                     !anyQueries);
}

void writeAfbMapTS(TBinaryWriter& stream, const TGranitClient& device)
{
    const TIntCollection& map = device.AfbMapTS();
    for (int afb = 0; afb < kAfbCount; ++afb) {
        // Anything below 1 means no group.
        const qint32 group = std::max(afb < map.Count() ? map.Items(afb)->Value() : 0, 0);
        requireFieldRange(group, 0, kMaxAfbTSValue, [&device, afb] {
            return Format(kDeviceField, device.DisplayName(), GranitAfbTSGroupLabel(afb));
        });
        stream.writeU8(quint8(group));
    }
}

QString afbTIPairName(const TGranitClient& device, qint32 afb, qint32 input, qint32 output)
{
    const QString inputText = input == kAnyInputGroup ? kAnyInputGroupText : QString::number(input);
    return Format(kAfbTIPair, device.DisplayName(), afb, inputText, output);
}

// Every pair reaches the file so that reading it back gives the pair again, or the device is refused naming
// the pair: the controller would otherwise lose it without a word. A pair without a group would be taken by
// the next pair of its AFB or passed over when read back; a cell with "any input group" in its first pair
// only is one the controller is never sent.
void writeAfbMapTI(TBinaryWriter& stream, const TGranitClient& device)
{
    struct TPair
    {
        quint8 localAddress = 0;
        quint8 count = 0;
    };
    using TCell = std::array<TPair, kAfbPairsPerCell>;
    std::array<TCell, kAfbCount> cells{};
    const TAddressMap& map = device.AfbMapTI();
    for (int i = 0; i < map.Count(); ++i) {
        const TAddressMapItem& item = *map.Items(i);
        const qint32 afb = item.SourceAddress();
        const qint32 input = item.LocalAddress();
        const qint32 output = item.Count();
        const auto fieldOfPair = [&](const char* field) {
            return afbTIPairName(device, afb, input, output) + QString::fromUtf8(field);
        };
        requireFieldRange(afb, kGranitAfbRange, [&] { return fieldOfPair("АФБ"); });
        requireFieldRange(input, kGranitAfbLocalAddressRange, [&] { return fieldOfPair("Вх. группа"); });
        requireFieldRange(output, kGranitAfbCountRange, [&] { return fieldOfPair("Вых. группа"); });
        TCell& cell = cells[size_t(afb)];
        const auto freePair =
            std::find_if(cell.begin(), cell.end(), [](const TPair& pair) { return pair.localAddress == 0; });
        if (freePair == cell.end())
            throw Exception(afbTIPairName(device, afb, input, output) + kAfbTIThirdPair);
        *freePair = {quint8(input), quint8(output)};
    }
    for (size_t afb = 0; afb < cells.size(); ++afb) {
        const TCell& cell = cells[afb];
        if (cell[0].localAddress == kAnyInputGroup && cell[1].localAddress != kAnyInputGroup)
            throw Exception(afbTIPairName(device, qint32(afb), cell[0].localAddress, cell[0].count) +
                            kAfbTIAnyInputGroupAlone);
        for (const TPair& pair : cell) {
            stream.writeU8(pair.localAddress);
            stream.writeU8(pair.count);
        }
    }
}

void readAfbMaps(TDataFile& file, TGranitClient& device)
{
    TIntCollection& ts = device.AfbMapTS();
    ts.Clear();
    for (int afb = 0; afb < kAfbCount; ++afb)
        ts.Add()->SetValue(qint32(file.ReadByte()));
    TAddressMap& ti = device.AfbMapTI();
    ti.Clear();
    for (int pair = 0; pair < kAfbCount * kAfbPairsPerCell; ++pair) {
        const qint32 local = qint32(file.ReadByte());
        const qint32 count = qint32(file.ReadByte());
        // A pair with both groups is taken as the controller holds it; what the writer cannot send back as
        // it was (a group beyond those the controller reads, "any input group" in the first pair only), it
        // refuses, so the user sees it and corrects it.
        if (local >= 1 && count >= 1) {
            TAddressMapItem& item = *ti.Add();
            item.SetSourceAddress(pair / kAfbPairsPerCell);
            item.SetLocalAddress(local);
            item.SetCount(count);
        }
    }
}
} // namespace

void TTervix::WriteGranitDat(TBinaryWriter& stream)
{
    TGranitClients& clients = m_granitClients;
    const std::vector<TGranitClient*> masters = devicesOfSide(clients, false);
    stream.writeU16(kGranitDatVersion);
    writeCount8(stream, qsizetype(masters.size()), "GranitClients");
    for (TGranitClient* device : masters) {
        // A retranslation device, and every device while polling is off for all, must not query: the model
        // itself is brought in line, so that the page and the next file show what the controller got.
        if (device->Proto() == TGranitClient::kRetranslationProto || clients.MasterEmptyCommonPoll()) {
            device->SetQueryMeandr(false);
            device->SetListen(false);
            device->SetDisableQuery(true);
        }
        writeMasterRecord(stream, *device);
    }
    for (const TGranitClient* device : masters) {
        requireFieldRange(device->LinkTimeout(), kSecondsAsMsRange, [device] {
            return Format(kDeviceField, device->DisplayName(), kGranitLinkTimeoutLabel);
        });
        stream.writeU32(device->LinkTimeout() * kMillisecondsPerSecond);
    }
    writeSharedSettings(stream, clients);
    const bool commonPeriod = clients.UsesCommonPoll() && !clients.MasterEmptyCommonPoll();
    stream.writeU32(commonPeriod ? clients.MasterCommonPollPeriod() : 0);
    for (const TGranitClient* device : masters) {
        writeAfbMapTS(stream, *device);
        writeAfbMapTI(stream, *device);
    }
}

void TTervix::ReadGranitDat(TDataFile& file)
{
    TGranitClients& clients = m_granitClients;
    clients.RemoveMasterClients();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kGranitDatVersionMin);

    const int count = int(file.ReadByte());
    for (int i = 0; i < count; ++i) {
        TGranitClient& device = *clients.Add();
        device.SetSlave(false);
        readMasterRecord(file, device);
    }
    // The KP-side devices stay where they were, so the sections below go by side, not by index.
    const std::vector<TGranitClient*> masters = devicesOfSide(clients, false);
    if (version >= kGranitDatLinkTimeoutVersion) {
        for (TGranitClient* device : masters)
            device->SetLinkTimeout(file.ReadDWord() / kMillisecondsPerSecond);
    }
    if (version >= kGranitDatSettingsVersion) {
        readSharedSettings(file, clients);
        clients.SetMasterCommonPollPeriod(file.ReadDWord());
        takeEmptyCommonPoll(clients);
    }
    if (version >= kGranitDatAfbVersion) {
        for (TGranitClient* device : masters)
            readAfbMaps(file, *device);
    }

    requireMaxVersion(version, kGranitDatVersion);
}

void TTervix::WriteGranKpDat(TBinaryWriter& stream) const
{
    const std::vector<TGranitClient*> kps = devicesOfSide(m_granitClients, true);
    stream.writeU16(kGranKpDatVersion);
    writeCount8(stream, qsizetype(kps.size()), "GranitClients");
    for (const TGranitClient* device : kps)
        writeKPRecord(stream, *device);
    writeSharedSettings(stream, m_granitClients);
}

void TTervix::ReadGranKpDat(TDataFile& file)
{
    TGranitClients& clients = m_granitClients;
    clients.RemoveKPClients();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kGranKpDatVersionMin);

    const int count = int(file.ReadByte());
    for (int i = 0; i < count; ++i) {
        TGranitClient& device = *clients.Add();
        device.SetSlave(true);
        readKPRecord(file, device);
    }
    if (version >= kGranKpDatSettingsVersion) {
        readSharedSettings(file, clients);
        // Only master-side devices are written differently when polling is off for all.
        if (clients.MasterCount() > 0)
            takeEmptyCommonPoll(clients);
    }

    requireMaxVersion(version, kGranKpDatVersion);
}
