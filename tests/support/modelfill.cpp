/*
 * Walks objects through their property tables alone: fill sets each writable property from a seed
 * that rises through the whole tree, and difference compares two objects side by side and reports
 * the first unequal property with its path. fieldDifferences and itemDifferences hold each
 * collection item against a newly made item of its class and against its own other values.
 * resetItemFields copies a new item's values back into named fields, and fillEveryParamBlock sets
 * one of each parameter block by hand through setters.
 */
#include "support/modelfill.h"

#include "model/tervix.h"

#include <QHash>

#include <cmath>
#include <memory>

namespace {

// Boolean is always 1 and Bool32 -1. An enum takes an ordinal from 1 to count-1 (seed 5 in four
// members: 1 + 5 % 3 = 3). A set holds its first member plus the one at seed % count. An enum of
// one member, or a set of none, gives 0. An integer stays three or more inside each end of its
// type: for a 0..255 type, seed 1 gives 3 + 48 % 250 = 51.
qint64 distinctOrdinal(const TPropInfo& p, int seed)
{
    switch (p.kind) {
    case TPropKind::Boolean:
        return 1;
    case TPropKind::Bool32:
        return -1;
    case TPropKind::Enum:
        return p.enumInfo->count() > 1 ? 1 + seed % (p.enumInfo->count() - 1) : 0;
    case TPropKind::Set:
        return p.enumInfo->count() > 0 ? (1 << (seed % p.enumInfo->count())) | 1 : 0;
    case TPropKind::Integer:
    default: {
        const qint64 range = intTypeMax(p.intType) - intTypeMin(p.intType);
        return intTypeMin(p.intType) + 3 + (seed * 37 + 11) % (range - 5);
    }
    }
}

// seed is shared by reference and goes up once per writable property anywhere in the tree, so each
// property gets its own seed; a property that is not writable, an owned object included, is
// skipped with everything under it.
void fill(TPersistent& object, int& seed, int items, int depth)
{
    for (const TPropInfo* p : object.classInfo().properties()) {
        if (!p->writable)
            continue;
        ++seed;
        switch (p->kind) {
        case TPropKind::Integer:
        case TPropKind::Bool32:
        case TPropKind::Boolean:
        case TPropKind::Enum:
        case TPropKind::Set:
            p->setOrd(object, distinctOrdinal(*p, seed));
            break;
        case TPropKind::String:
            // The text holds the property name and the seed, so texts differ, and it carries a
            // quote and Cyrillic letters.
            p->setStr(object, QStringLiteral("%1 знач'ение %2").arg(p->name).arg(seed));
            break;
        case TPropKind::Double:
            p->setFloat(object, 1.25 + seed);
            break;
        case TPropKind::IntList:
            p->setList(object, {seed, -seed, 7});
            break;
        case TPropKind::Object:
            fill(p->object(object), seed, items, depth + 1);
            break;
        }
    }
    // A collection's own properties are filled first, then its items are replaced; at depth 5 and
    // below no items are made, which ends collections nested in items.
    if (auto* collection = dynamic_cast<TCollection*>(&object); collection && depth < 5) {
        collection->Clear();
        for (int i = 0; i < items; ++i)
            fill(*collection->Add(), seed, items, depth + 1);
    }
}

QString describe(const QString& path, const QString& a, const QString& b)
{
    return QStringLiteral("%1: %2 != %3").arg(path, a, b);
}

QString listText(const std::vector<qint32>& list)
{
    QStringList numbers;
    for (const qint32 n : list)
        numbers << QString::number(n);
    return QLatin1Char('(') + numbers.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString difference(const TPersistent& a, const TPersistent& b, const QString& path)
{
    // Objects of different classes are reported by class name before any property is read.
    if (&a.classInfo() != &b.classInfo())
        return describe(path, a.ClassName(), b.ClassName());
    for (const TPropInfo* p : a.classInfo().properties()) {
        const QString at = path.isEmpty() ? p->name : path + QLatin1Char('.') + p->name;
        switch (p->kind) {
        case TPropKind::Integer:
        case TPropKind::Bool32:
        case TPropKind::Boolean:
        case TPropKind::Enum:
        case TPropKind::Set:
            if (p->getOrd(a) != p->getOrd(b))
                return describe(at, QString::number(p->getOrd(a)), QString::number(p->getOrd(b)));
            break;
        case TPropKind::String:
            if (p->getStr(a) != p->getStr(b))
                return describe(at, p->getStr(a), p->getStr(b));
            break;
        case TPropKind::Double:
            // Reals compare exactly, so a change in the last bit is reported.
            if (p->getFloat(a) != p->getFloat(b))
                return describe(at, QString::number(p->getFloat(a)), QString::number(p->getFloat(b)));
            break;
        case TPropKind::IntList:
            if (p->getList(a) != p->getList(b))
                return describe(at, listText(p->getList(a)), listText(p->getList(b)));
            break;
        case TPropKind::Object: {
            const QString d = difference(p->object(a), p->object(b), at);
            if (!d.isEmpty())
                return d;
            break;
        }
        }
    }
    // A collection's items, wherever the collection sits: the object compared may be the collection itself.
    const auto* la = dynamic_cast<const TCollection*>(&a);
    const auto* lb = dynamic_cast<const TCollection*>(&b);
    if (la && lb) {
        // A count mismatch is reported before any item is compared; items then pair up by index,
        // with paths such as "Subs[1]", or "[1]" at the top.
        if (la->Count() != lb->Count())
            return describe(path.isEmpty() ? QStringLiteral("Count") : path + QStringLiteral(".Count"),
                            QString::number(la->Count()), QString::number(lb->Count()));
        for (int i = 0; i < la->Count(); ++i) {
            const QString d =
                difference(*la->Items(i), *lb->Items(i), QStringLiteral("%1[%2]").arg(path).arg(i));
            if (!d.isEmpty())
                return d;
        }
    }
    return QString();
}

// The values already seen in one item, by kind, with the path of the field that holds each.
struct SeenValues
{
    // Only Integer-kind values are recorded, so booleans, enums and sets of one item may repeat
    // one another.
    QHash<qint64, QString> integers;
    QHash<QString, QString> texts;
    QHash<double, QString> floats;
};

template <typename Value>
QString repeated(QHash<Value, QString>& seen, const Value& value, const QString& at, const QString& shown)
{
    // The first path to hold a value stays recorded, so the message names it together with the
    // later one.
    const auto it = seen.constFind(value);
    if (it != seen.constEnd())
        return QStringLiteral("%1 and %2 both hold %3").arg(*it, at, shown);
    seen.insert(value, at);
    return QString();
}

QString itemDifferences(const TCollection& collection, const QStringList& skip, const QString& path);

bool named(const QStringList& names, const TPersistent& object, const TPropInfo& p)
{
    // A bare name matches the property in every class; a qualified one matches it only in that
    // class.
    return names.contains(p.name) || names.contains(object.ClassName() + QLatin1Char('.') + p.name);
}

// An item of the same class as `item` as its plain constructor makes it.
std::unique_ptr<TCollectionItem> newItemLike(const TCollectionItem& item, const TCollection& collection)
{
    // The item's own class factory comes first, so an item of a derived class is compared with a
    // new one of that class; the collection's item class serves otherwise. The new item is made
    // with a null argument and freed by the unique_ptr.
    const TClassInfo::Factory& create =
        item.classInfo().createItem ? item.classInfo().createItem : collection.ItemClass().createItem;
    return create(nullptr);
}

// The fields of one item, or of an object the item owns, against those of a new item.
QString fieldDifferences(const TPersistent& object, const TPersistent& fresh, const QStringList& skip,
                         const QString& path, SeenValues& seen)
{
    // Returns at the first property that equals the new item's value or repeats an earlier value
    // of its kind. seen is passed down into owned objects, so repeats are caught across them,
    // while each item of a nested collection starts with its own.
    for (const TPropInfo* p : object.classInfo().properties()) {
        if (!p->writable || named(skip, object, *p))
            continue;
        const QString at = path + QLatin1Char('.') + p->name;
        const auto asDefault = [&](const QString& value) {
            return at + QStringLiteral(": new item's value ") + value;
        };
        QString d;
        switch (p->kind) {
        case TPropKind::Integer:
        case TPropKind::Bool32:
        case TPropKind::Boolean:
        case TPropKind::Enum:
        case TPropKind::Set:
            if (p->getOrd(object) == p->getOrd(fresh))
                return asDefault(QString::number(p->getOrd(object)));
            if (p->kind == TPropKind::Integer)
                d = repeated(seen.integers, p->getOrd(object), at, QString::number(p->getOrd(object)));
            break;
        case TPropKind::String:
            if (p->getStr(object) == p->getStr(fresh))
                return asDefault(p->getStr(object));
            d = repeated(seen.texts, p->getStr(object), at, p->getStr(object));
            break;
        case TPropKind::Double:
            if (p->getFloat(object) == p->getFloat(fresh))
                return asDefault(QString::number(p->getFloat(object)));
            d = repeated(seen.floats, p->getFloat(object), at, QString::number(p->getFloat(object)));
            break;
        case TPropKind::IntList:
            // Lists are held only against the new item, not against one another.
            if (p->getList(object) == p->getList(fresh))
                return asDefault(listText(p->getList(object)));
            break;
        case TPropKind::Object:
            // A nested collection is checked item by item on its own, so an empty one fails; any
            // other owned object is compared with the new item's matching object.
            if (const auto* nested = dynamic_cast<const TCollection*>(&p->object(object)))
                d = itemDifferences(*nested, skip, at);
            else
                d = fieldDifferences(p->object(object), p->object(fresh), skip, at, seen);
            break;
        }
        if (!d.isEmpty())
            return d;
    }
    return QString();
}

QString itemDifferences(const TCollection& collection, const QStringList& skip, const QString& path)
{
    // An empty collection fails, since with no item no field can be shown.
    if (collection.Count() == 0)
        return path + QStringLiteral(": no items");
    for (int i = 0; i < collection.Count(); ++i) {
        const TCollectionItem& item = *collection.Items(i);
        // Each item gets its own new item and its own seen values, so equal values in different
        // items are allowed.
        const std::unique_ptr<TCollectionItem> fresh = newItemLike(item, collection);
        SeenValues seen;
        const QString d =
            fieldDifferences(item, *fresh, skip, QStringLiteral("%1[%2]").arg(path).arg(i), seen);
        if (!d.isEmpty())
            return d;
    }
    return QString();
}

} // namespace

// Walks every Object property, writable or not, but follows only collections, so named fields in
// an item's other owned objects keep their values. Each reset copies the value from a new item
// made as newItemLike makes it.
void resetItemFields(TCollection& collection, const QStringList& names)
{
    for (int i = 0; i < collection.Count(); ++i) {
        TCollectionItem& item = *collection.Items(i);
        const std::unique_ptr<TCollectionItem> fresh = newItemLike(item, collection);
        for (const TPropInfo* p : item.classInfo().properties()) {
            if (p->kind == TPropKind::Object) {
                if (auto* nested = dynamic_cast<TCollection*>(&p->object(item)))
                    resetItemFields(*nested, names);
                continue;
            }
            if (!p->writable || !named(names, item, *p))
                continue;
            switch (p->kind) {
            case TPropKind::String:
                p->setStr(item, p->getStr(*fresh));
                break;
            case TPropKind::Double:
                p->setFloat(item, p->getFloat(*fresh));
                break;
            case TPropKind::IntList:
                p->setList(item, p->getList(*fresh));
                break;
            default:
                p->setOrd(item, p->getOrd(*fresh));
                break;
            }
        }
    }
}

QString itemFieldsNotDistinct(const TCollection& collection, const QStringList& skip)
{
    return itemDifferences(collection, skip, QString());
}

// seed is copied, so the caller's value does not change.
void fillWithDistinctValues(TPersistent& object, int seed, int itemsPerCollection)
{
    fill(object, seed, itemsPerCollection, 0);
}

QString propertyDifference(const TPersistent& a, const TPersistent& b)
{
    return difference(a, b, QString());
}

// Switches (redirect, debug, reserve IP) are set before the addresses they go with, and each list
// named here gets at least one item.
void fillEveryParamBlock(TTervix& t)
{
    t.SetName(QStringLiteral("PU"));
    t.CommPort().SetBaudRate(br9600);
    t.CommPort().SetRedirect(true);
    t.CommPort().SetRedirectIP(QStringLiteral("10.0.0.30"));
    t.CommPort().SetRedirectPort(4001);
    t.Modem().SetAddress(3);
    t.Modem().SetLevelQueryEnabled(true);
    t.SetDebug(true);
    t.SetDebugIP(QStringLiteral("10.0.0.31"));
    t.SetDebugPort(514);
    t.Subscribers().Add()->SetIP(QStringLiteral("10.0.0.32"));
    t.Kompas().Devices().Add();
    t.Modbus().Devices().Add();
    t.Aist().AddressMap().Add()->SetSource(QStringLiteral("3:SB:5"));
    t.GranitClients().Add();
    t.TK113().TsGroups().Add();
    t.KonusDevices().Add();
    t.KonusPuPu().TSGroups().Add();
    t.ModbusTCPDevices().Add();

    TTM800ADevice& tm800a = *t.Tm800aDevices().Add();
    tm800a.SetReserveMaster(true);
    // Three cycles alternate the TS flag, false, true, false, with numbers 9, 7 and 9.
    for (const bool ts : {false, true, false}) {
        TTM800ASCycle& cycle = *tm800a.SendSCycles().Add();
        cycle.SetTsType(ts);
        cycle.SetSCNumber(ts ? 7 : 9);
    }
    t.Tm512Devices().Add()->SetSlaveMode(true);
    TIcpDevice& icp = *t.IcpDevices().Add();
    icp.SetTitScale(4, 0.3);
    icp.SetTitAp(5, 12.5);

    TIecClient& lan = *t.IecClients().Add();
    lan.SetSlave(true);
    lan.SetIP(QStringLiteral("10.0.0.33"));
    lan.SetPeriodicalyPoll(true);
    lan.QueueParams().Add()->SetQueueType(QUEUE_GPOLL);
    lan.MapMasterOut().Add()->SetCount(4);
    lan.SetUseIPReserve(true);
    lan.SetIPReserve(QStringLiteral("10.0.0.34"));
    TIecClient& serial = *t.IecClients().Add();
    serial.SetLan(false);
    serial.SetIO(1);
    serial.Map().Add()->SetLocalAddress(5);
    t.IecClients().SetSimpleMode(true);
    t.IecClients().SetActivePeriod(100);

    TServer& server = *t.Servers().Add();
    server.SetIP(QStringLiteral("10.0.0.2"));
    server.Subscrs().Add()->SetCount(32);
    // The second subscriber is a map, with one source as a backslash path and one in dotted form.
    TClientSubscr& map = *server.Subscrs().Add();
    map.SetKind(CSKindMap);
    map.AddressMap().Add()->SetSource(QStringLiteral("D1\\TS\\2.4"));
    map.AddressMap().Add()->SetSource(QStringLiteral("100.1"));
    t.SetServersList(QStringLiteral("line 1\r\nline 2\r\n"));
    // Its source begins with the IP of the server added above.
    TIECAddressEntry& source = *t.IecAddressMap().Add();
    source.SetSource(QStringLiteral("10.0.0.2\\D1\\TS\\2.4"));
    source.SetSourceAddress(2001);
    source.SetSourceBit(4);
    TConversionEntry& conversion = *t.ServerConversions().Add();
    conversion.SetEUHigh(100);
    conversion.SetIRHigh(0.7);
    conversion.SetCaption(QStringLiteral("Ток"));
    t.ServerChannelConv().Add()->SetChannelCount(3);
}
