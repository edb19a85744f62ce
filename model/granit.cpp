/*
 * Describes Granit devices for the document's property system and keeps their defaults and display
 * names. Protocol numbers and names convert both ways through two name tables, one per side, and a
 * number out of range or a name that matches nothing falls back to one fixed entry of that side's
 * table. TGranitClient keeps its option bits in m_flags, and SetProto keeps the kRetranslation bit
 * in step with the protocol number, so SetDefaults sets the protocol only after clearing the
 * flags. TGranitClients holds master and KP devices in one list, telling them apart by Slave, and
 * its boolean properties read and write bits of one shared settings word.
 */
#include "model/granit.h"

#include "model/proptable.h"
#include "model/sysutils.h"

namespace {
// Filled with the device kind and then its address, e.g. "МТК-20: адрес 1".
const char kDisplayName[] = "%s: адрес %d";
const char kKPDisplayCaption[] = "КП Гранит";

// Indexed by protocol number.
const char* const kMasterProtoNames[] = {"УСД-05", "МТК-20", "МТК-30-1", "Гранит", "Ретрансляция МТК-30-1"};
// Index of "Гранит", shown for any master protocol number outside 0..4 and returned for a name
// that matches none.
const int kUnknownMasterProto = 3;
// The KP side has only two names, so protocols 0 and 1 alone show a name of their own.
const char* const kKPProtoNames[] = {"Гранит Щит", "Ретрансляция МТК-30-1"};
// KP fallback: any other number shows as "Гранит Щит", and an unknown name reads as protocol 0.
const int kUnknownKPProto = 0;

// Uses the fallback index for a negative or too large number; e.g. master protocol 7 reads
// names[3], "Гранит".
template <size_t N> QString protoName(const char* const (&names)[N], int proto, int fallback)
{
    return QString::fromUtf8(names[proto >= 0 && proto < int(N) ? proto : fallback]);
}

// Linear search that returns the index of the first name SameText matches, so the first of two
// equal names wins; otherwise it returns the fallback.
template <size_t N> int protoFromName(const char* const (&names)[N], const QString& name, int fallback)
{
    for (size_t i = 0; i < N; ++i)
        if (SameText(QString::fromUtf8(names[i]), name))
            return int(i);
    return fallback;
}
} // namespace

QString GranitAfbTSGroupLabel(int afb)
{
    return Format(QStringLiteral("Группа АФБ %d"), afb);
}

// 510 hexadecimal digits are 255 bytes, the most that one counting byte can hold.
QString GranitHexTooLongMessage(const QString& label)
{
    return Format(QStringLiteral("Поле \"%s\" длиннее 510 шестнадцатеричных цифр"), label);
}

QString GranitProtoName(int proto)
{
    return protoName(kMasterProtoNames, proto, kUnknownMasterProto);
}

int GranitProtoFromName(const QString& name)
{
    return protoFromName(kMasterProtoNames, name, kUnknownMasterProto);
}

QString GranitKPProtoName(int proto)
{
    return protoName(kKPProtoNames, proto, kUnknownKPProto);
}

int GranitKPProtoFromName(const QString& name)
{
    return protoFromName(kKPProtoNames, name, kUnknownKPProto);
}

TGranitClient::TGranitClient(TCollection* collection) : TCollectionItem(collection)
{
    // Runs while m_slave still holds its initializer false, so a new device starts on master
    // protocol 1.
    SetDefaults();
}

// Flags comes before Proto: the document applies properties in this order,
// and the Proto setter has the last word on bit 0x20.
const TClassInfo& TGranitClient::staticClassInfo()
{
    // AllowOfflineTU is also bit kAllowOfflineTU of m_flags; because it is applied after Flags,
    // its value replaces that bit of a loaded Flags.
    static const TClassInfo info =
        TClassInfoBuilder<TGranitClient>(QStringLiteral("TGranitClient"), TCollectionItem::staticClassInfo())
            .integer("Flags", &TGranitClient::m_flags)
            .integer("Address", &TGranitClient::m_address)
            .integer("Proto", &TGranitClient::Proto, &TGranitClient::SetProto)
            .integer("ResponseTimeout", &TGranitClient::m_responseTimeout)
            .integer("RetryCount", &TGranitClient::m_retryCount)
            .integer("TSIecAddr", &TGranitClient::m_tsIecAddr)
            .integer("TITIecAddr", &TGranitClient::m_titIecAddr)
            .integer("TUIecAddr", &TGranitClient::m_tuIecAddr)
            .integer("OnlineIecAddr", &TGranitClient::m_onlineIecAddr)
            .boolean("DisableTsPoll", &TGranitClient::m_disableTsPoll)
            .integer("TSPollPeriod", &TGranitClient::m_tsPollPeriod)
            .boolean("DisableTITPoll", &TGranitClient::m_disableTITPoll)
            .integer("TITPollPeriod", &TGranitClient::m_titPollPeriod)
            .string("MeandrIn", &TGranitClient::m_meandrIn)
            .boolean("MeandrInEmpty", &TGranitClient::m_meandrInEmpty)
            .string("MeandrOut", &TGranitClient::m_meandrOut)
            .boolean("MeandrOutEmpty", &TGranitClient::m_meandrOutEmpty)
            .string("MessPreamble", &TGranitClient::m_messPreamble)
            .boolean("MessPreambleEmpty", &TGranitClient::m_messPreambleEmpty)
            .integer("LinkTimeout", &TGranitClient::m_linkTimeout)
            .boolean("Slave", &TGranitClient::m_slave)
            .object("AfbMapTS", &TGranitClient::m_afbMapTS)
            .object("AfbMapTI", &TGranitClient::m_afbMapTI)
            .boolean("AllowOfflineTU", &TGranitClient::AllowOfflineTU, &TGranitClient::SetAllowOfflineTU)
            .itemFactory()
            .build();
    return info;
}

void TGranitClient::SetDefaults()
{
    // Cleared before SetProto so that the kRetranslation bit SetProto writes is kept; the default
    // protocols 1 and 2 both leave that bit clear.
    m_flags = 0;
    m_address = 1;
    // m_slave is read here, never set, so a KP device keeps its side across the reset and gets
    // protocol 2, while a master device gets 1.
    SetProto(m_slave ? 2 : 1);
    m_responseTimeout = 5000;
    m_retryCount = 3;
    m_tsIecAddr = 1;
    m_titIecAddr = 1001;
    m_tuIecAddr = 10001;
    m_onlineIecAddr = 0;
    m_disableTsPoll = false;
    m_tsPollPeriod = 60000;
    m_disableTITPoll = false;
    m_titPollPeriod = 300000;
    // 2730 and 698880 as 4 and 6 hexadecimal digits.
    m_meandrIn = QStringLiteral("0AAA");
    m_meandrInEmpty = false;
    m_meandrOut = QStringLiteral("0AAA00");
    m_meandrOutEmpty = false;
    m_messPreamble = QStringLiteral("0AAA");
    m_messPreambleEmpty = false;
    m_linkTimeout = 300;
}

void TGranitClient::SetProto(quint8 v)
{
    m_proto = v;
    // Set for protocol 4 and cleared for any other, whatever Flags held in that bit before.
    setFlag(kRetranslation, v == kRetranslationProto);
}

QString TGranitClient::GetDisplayName() const
{
    // A KP device shows the fixed caption whatever its protocol, e.g. "КП Гранит: адрес 1"; a
    // master device shows its protocol name.
    const QString kind = m_slave ? QString::fromUtf8(kKPDisplayCaption) : GranitProtoName(m_proto);
    return Format(QString::fromUtf8(kDisplayName), kind, m_address);
}

const TClassInfo& TGranitClients::staticClassInfo()
{
    // MasterCommonPollTS, MasterCommonPollTIT and WaitModemAck are bits 0x01, 0x02 and 0x04 of
    // m_settings, the same word that SettingsWord stores whole.
    static const TClassInfo info =
        TClassInfoBuilder<TGranitClients>(QStringLiteral("TGranitClients"), TCollection::staticClassInfo())
            .boolean("IsPauseAfterTxEnabled", &TGranitClients::m_isPauseAfterTxEnabled)
            .integer("PauseAfterTx", &TGranitClients::m_pauseAfterTx)
            .boolean("MasterEmptyCommonPoll", &TGranitClients::m_masterEmptyCommonPoll)
            .boolean("MasterCommonPollTS", &TGranitClients::MasterCommonPollTS,
                     &TGranitClients::SetMasterCommonPollTS)
            .boolean("MasterCommonPollTIT", &TGranitClients::MasterCommonPollTIT,
                     &TGranitClients::SetMasterCommonPollTIT)
            .integer("MasterCommonPollPeriod", &TGranitClients::m_masterCommonPollPeriod)
            .boolean("WaitModemAck", &TGranitClients::WaitModemAck, &TGranitClients::SetWaitModemAck)
            .held("SettingsWord", &TGranitClients::m_settings)
            .build();
    return info;
}

int TGranitClients::MasterCount() const
{
    // Every device that is not a KP counts as a master.
    return Count() - KPCount();
}

int TGranitClients::KPCount() const
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Slave())
            ++count;
    return count;
}

bool TGranitClients::UsesCommonPoll() const
{
    // Needs a nonzero period and at least one of the two bits; with period 0, common poll is off
    // whatever the bits say.
    return m_masterCommonPollPeriod > 0 && (MasterCommonPollTS() || MasterCommonPollTIT());
}

void TGranitClients::removeClients(bool slave)
{
    // Walks from the end, so deleting item i cannot move an item still to be checked, since all of
    // those lie below i.
    for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->Slave() == slave)
            Delete(i);
}

void TGranitClients::RemoveMasterClients()
{
    removeClients(false);
    m_masterEmptyCommonPoll = false;
    // The word becomes 0x03: common poll of TS and TIT on and WaitModemAck off. Period 0 keeps
    // UsesCommonPoll false until the file supplies a period.
    m_settings = kCommonPollTS | kCommonPollTIT;
    m_pauseAfterTx = 2000;
    m_isPauseAfterTxEnabled = false;
    m_masterCommonPollPeriod = 0;
}

void TGranitClients::RemoveKPClients()
{
    removeClients(true);
    // Unlike the master reset, this leaves the empty-common-poll flag and the common poll period
    // as they are.
    m_settings = kCommonPollTS | kCommonPollTIT;
    m_pauseAfterTx = 2000;
    m_isPauseAfterTxEnabled = false;
}
