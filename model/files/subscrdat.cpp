// subscr.dat: the peers the controller sends its signal values to, each with its address ranges.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfields.h"
#include "model/files/paramfile.h"
#include "model/sysutils.h"
#include "model/tervix.h"

namespace {
const QString kSubscriberCountField = QStringLiteral("Число подписчиков");
const QString kPortField = QStringLiteral("Порт подписчика \"%s\"");
const QString kRangeCountField = QStringLiteral("Число диапазонов подписчика \"%s\"");
const QString kRangeStartField = QStringLiteral("Начальный адрес диапазона подписчика \"%s\"");
const QString kRangeLengthField = QStringLiteral("Количество адресов диапазона подписчика \"%s\"");

constexpr quint16 kSubscrDatVersion = 1;
// The firmware expects this word in front of the list.
constexpr quint16 kSubscrDatMarker = 10000;
// A subscriber of every address goes out as this one range, the controller's whole address space; the
// firmware knows no other way to say "all".
constexpr quint16 kAllAddressesStart = 1;
constexpr quint16 kAllAddressesCount = 2048;

// How the messages name a subscriber: its name, or its address while it has none.
QString subscriberLabel(const TSubscriber& subscriber)
{
    return QuotedText(subscriber.Name().isEmpty() ? subscriber.IP() : subscriber.Name());
}

void writeRange(TBinaryWriter& stream, const TSubscription& range, const QString& label)
{
    requireFieldRange(range.StartingAddress(), kSubscrRangeStartRange, Format(kRangeStartField, label));
    requireFieldRange(range.Count(), kSubscrRangeCountRange, Format(kRangeLengthField, label));
    stream.writeU16(quint16(range.StartingAddress()));
    stream.writeU16(quint16(range.Count()));
}

void writeSubscriber(TBinaryWriter& stream, const TSubscriber& subscriber)
{
    const QString label = subscriberLabel(subscriber);
    stream.writeIP(subscriber.IP());
    requireFieldRange(subscriber.Port(), kSubscrPortRange, Format(kPortField, label));
    stream.writeU16(quint16(subscriber.Port()));
    stream.writeU8(subscriber.MaxCount());
    stream.writeU8(subscriber.MaxMerge());
    if (subscriber.SubscribeAll()) {
        // Whatever ranges the subscriber still holds from before are not sent.
        stream.writeU8(1);
        stream.writeU16(kAllAddressesStart);
        stream.writeU16(kAllAddressesCount);
        return;
    }
    const TSubscriptions& ranges = subscriber.Subscriptions();
    requireFieldRange(ranges.Count(), 0, kMaxUInt8, Format(kRangeCountField, label));
    stream.writeU8(quint8(ranges.Count()));
    for (int i = 0; i < ranges.Count(); ++i)
        writeRange(stream, *ranges.Items(i), label);
}

// Each record is read whole before its item is made, so a file that ends early leaves no half-read item.
void readSubscriber(TDataFile& file, TSubscribers& subscribers)
{
    const QString ip = file.readIP();
    const quint16 port = quint16(file.ReadWord());
    const quint8 maxCount = quint8(file.ReadByte());
    const quint8 maxMerge = quint8(file.ReadByte());
    const quint32 rangeCount = file.ReadByte();

    TSubscriber& subscriber = *subscribers.Add();
    subscriber.SetIP(ip);
    subscriber.SetPort(port);
    subscriber.SetMaxCount(maxCount);
    subscriber.SetMaxMerge(maxMerge);
    // A subscriber of every address comes back as its one range.
    subscriber.SetSubscribeAll(false);
    TSubscriptions& ranges = subscriber.Subscriptions();
    for (quint32 i = 0; i < rangeCount; ++i) {
        const quint16 start = quint16(file.ReadWord());
        const quint16 count = quint16(file.ReadWord());
        // The plain add: looking for a free address is pointless when the file gives the range.
        TSubscription& range = *ranges.TCollectionOf<TSubscription>::Add();
        range.SetStartingAddress(start);
        range.SetCount(count);
    }
}
} // namespace

void TTervix::WriteSubscrDat(TBinaryWriter& stream) const
{
    stream.writeU16(kSubscrDatVersion);
    stream.writeU16(kSubscrDatMarker);
    const int count = m_subscribers.EnabledCount();
    requireFieldRange(count, 0, kMaxUInt8, kSubscriberCountField);
    stream.writeU8(quint8(count));
    for (int i = 0; i < m_subscribers.Count(); ++i) {
        const TSubscriber& subscriber = *m_subscribers.Items(i);
        if (!subscriber.Disabled())
            writeSubscriber(stream, subscriber);
    }
}

void TTervix::ReadSubscrDat(TDataFile& file)
{
    m_subscribers.Clear();
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kSubscrDatVersion);

    file.ReadWord(); // the marker
    const quint32 count = file.ReadByte();
    for (quint32 i = 0; i < count; ++i)
        readSubscriber(file, m_subscribers);

    requireMaxVersion(version, kSubscrDatVersion);
}
