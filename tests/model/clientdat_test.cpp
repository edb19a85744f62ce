#include "model/binarystream.h"
#include "model/files/clientdat.h"
#include "model/document.h"
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <QFile>

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace {

const QString kDataName = QStringLiteral("client.dat");
const QString kMapName = QStringLiteral("client.map");

struct MapEntry
{
    const char* source;
    qint32 localAddress;
    quint8 localBit;
};

// An IEC address map entry of `client`; its source names the supplier before the first backslash.
TIECAddressEntry& addIecSource(TTervix& client, const char* source, TIecSourceType type, quint16 address,
                               quint8 bit, quint32 iecAddress)
{
    TIECAddressEntry& entry = *client.IecAddressMap().Add();
    entry.SetSource(QString::fromUtf8(source));
    entry.SetSourceType(type);
    entry.SetSourceAddress(address);
    entry.SetSourceBit(bit);
    entry.SetIECAddress(iecAddress);
    return entry;
}

// A controller that takes data from other controllers of its document. The supplier at 10.0.0.2 has no
// name, so a server of that address finds it; its KOMPAS devices give the symbolic sources their addresses.
class ClientFiles : public ::testing::Test
{
public:
    void SetUp() override
    {
        supplier = tervixs.Add();
        supplier->SetSourceIP(QStringLiteral("10.0.0.2"));
        addKompasDevice(*supplier, "D1", 2000, 200);
        // Near the top of the address space.
        addKompasDevice(*supplier, "D2", 65500, 65534);
        t = tervixs.Add();
        t->SetName(QStringLiteral("PU"));
    }

    static void addKompasDevice(TTervix& tervix, const char* name, quint16 ts, quint16 tit)
    {
        TKompasDevice* device = tervix.Kompas().Devices().Add();
        device->SetName(QString::fromLatin1(name));
        device->SetStartingAddressTS(ts);
        device->SetStartingAddressTIT(tit);
    }

    TServer& addServer(const char* ip, quint16 port = 10000)
    {
        TServer& server = *t->Servers().Add();
        server.SetIP(QString::fromLatin1(ip));
        server.SetPort(port);
        return server;
    }

    static void addRange(TServer& server, quint16 start, quint16 count, quint16 target)
    {
        TClientSubscr& subscr = *server.Subscrs().Add();
        subscr.SetStartingAddress(start);
        subscr.SetCount(count);
        subscr.SetTargetAddress(target);
    }

    static void addMap(TServer& server, std::initializer_list<MapEntry> entries)
    {
        TClientSubscr& subscr = *server.Subscrs().Add();
        subscr.SetKind(CSKindMap);
        for (const MapEntry& e : entries) {
            TAddressMapItem& item = *subscr.AddressMap().Add();
            item.SetSource(QString::fromUtf8(e.source));
            item.SetLocalAddress(e.localAddress);
            item.SetLocalBitNo(e.localBit);
        }
    }

    TIECAddressEntry& addIecEntry(const char* source, TIecSourceType type, quint16 address, quint8 bit,
                                  quint32 iecAddress)
    {
        return addIecSource(*t, source, type, address, bit, iecAddress);
    }

    // A server at 10.0.0.2 and one source of the kind more than its list in client.dat can count.
    template <TIecSourceType type> static void addSourcesBeyondAList(ClientFiles& f)
    {
        f.addServer("10.0.0.2");
        for (int i = 0; i <= 65535; ++i)
            f.addIecEntry("10.0.0.2\\x", type, 1, 0, 1);
    }

    TConversionEntry& addConversion(double euLow, double euHigh, double irLow, double irHigh,
                                    const char* caption)
    {
        TConversionEntry& c = *t->ServerConversions().Add();
        c.SetEULow(euLow);
        c.SetEUHigh(euHigh);
        c.SetIRLow(irLow);
        c.SetIRHigh(irHigh);
        c.SetCaption(QString::fromUtf8(caption));
        return c;
    }

    void addChannels(quint32 start, qint32 count, qint32 convIndex)
    {
        TChannelConvEntry& c = *t->ServerChannelConv().Add();
        c.SetStartAddress(start);
        c.SetChannelCount(count);
        c.SetConvIndex(convIndex);
    }

    struct Files
    {
        QByteArray data;
        QByteArray map;
    };

    Files write() const
    {
        TBinaryWriter data;
        TBinaryWriter map;
        t->WriteClientFiles(data, map);
        return {data.data(), map.data()};
    }

    QString writeError() const
    {
        return messageOf([this] { write(); });
    }

    TTervixCollection tervixs;
    TTervix* supplier = nullptr;
    TTervix* t = nullptr;
};

} // namespace

TEST_F(ClientFiles, ControllerWithoutServers)
{
    const Files files = write();
    // version 2 | target count 0 | no servers | extension DA0D, version 4 | empty signal list |
    // no conversions | no channel ranges
    EXPECT_EQ(files.data.toHex(' '), hexBytes("0200 0000 00 0DDA 0400 0000 0000 0000").toHex(' '));
    // version 1 alone
    EXPECT_EQ(files.map.toHex(' '), hexBytes("0100").toHex(' '));
}

TEST_F(ClientFiles, WrittenExactlyAndReadBack)
{
    t->Servers().SetTargetCount(300);
    TServer& first = addServer("10.0.0.2");
    addRange(first, 1, 64, 101);
    addMap(first, {{"2000.3", 10, 1}, {"D1\\TS\\1.3", 11, 2}, {"D1\\TS\\1", 12, 0}, {"D1\\TIT\\1", 13, 0}});
    TServer& second = addServer("10.0.0.9", 10001);
    addMap(second, {{"7.0", 20, 0}});
    t->SetServersList(QStringLiteral("ТС\r\n2\r\n"));
    addIecEntry("10.0.0.2\\D1\\TS\\1.3", IecSourceTS, 2000, 3, 1001).SetConversion(IecConversionInvert);
    addIecEntry("10.0.0.2\\D1\\TIT\\1", IecSourceTIT, 202, 0, 4001);
    // A supplier outside the document is named by its address.
    addIecEntry("10.0.0.9\\x", IecSourceTS, 7, 0, 1002);
    // Going nowhere: no supplier, a supplier that is no server, no kind.
    addIecEntry("nothing", IecSourceTS, 1, 1, 1);
    addIecEntry("10.0.0.5\\y", IecSourceTIT, 1, 0, 2);
    addIecEntry("10.0.0.2\\z", IecSourceNone, 1, 0, 3);
    addConversion(0, 100, 4, 20, "  Давление \t");
    addConversion(-1.5, 1.5, 0, 1000, "");
    addChannels(4001, 8, 0);
    addChannels(4009, 2, -1);
    addChannels(4011, 1, 5);

    const Files files = write();
    EXPECT_EQ(files.data.toHex(' '),
              hexBytes(
                  // version 2 | target count 300 | 2 servers
                  "0200 2C01 02"
                  // 10.0.0.2 port 10000, 2 subscriptions:
                  // range: kind 0, start 1, count 64, target 101, no map (FFFF)
                  // map: kind 1, start 1, count 1, target 1 (as new), entries at offset 2 of client.map
                  " 0A000002 1027 02  00 0100 4000 6500 FFFF  01 0100 0100 0100 0200"
                  // 10.0.0.9 port 10001, 1 subscription: map at offset 2 + 2 + 4 x 6 = 28
                  " 0A000009 1127 01  01 0100 0100 0100 1C00"
                  // extension DA0D, version 4
                  " 0DDA 0400"
                  // signal list of 7 bytes, Windows-1251, line ends as stored
                  " 0700 D2D10D0A320D0A"
                  // 10.0.0.2: TS list of 1 (2000 bit 3, inverted, IEC 1001) | TIT list of 1 (202, IEC 4001)
                  " 0100 00 D007 03 01 E9030000  0100 01 CA00 A10F0000"
                  // 10.0.0.9: TS list of 1 (7 bit 0, IEC 1002) | empty TIT list
                  " 0100 00 0700 00 00 EA030000  0000 01"
                  // 2 conversions: EU 0..100, IR 4..20, reserved 0, the caption trimmed (8 bytes) |
                  // EU -1.5..1.5, IR 0..1000, reserved 0, no caption
                  " 0200 00000000 0000C842 00008040 0000A041 0000 08 C4E0E2EBE5EDE8E5"
                  "  0000C0BF 0000C03F 00000000 00007A44 0000 00"
                  // 3 channel ranges: 4001 x 8 -> 0 | 4009 x 2 -> none | 4011 x 1 -> 5
                  " 0300 A10F0000 0800 0000  A90F0000 0200 FFFF  AB0F0000 0100 0500")
                  .toHex(' '));
    EXPECT_EQ(files.map.toHex(' '),
              hexBytes(
                  // version 1
                  "0100"
                  // 4 entries (source address, bit, local address, bit): 2000.3 | D1\TS\1.3 = 2000.3 |
                  // D1\TS\1 = 2001.0 | D1\TIT\1 = 202.0
                  " 0400 D007 03 0A00 01  D007 03 0B00 02  D107 00 0C00 00  CA00 00 0D00 00"
                  // 1 entry: 7.0 -> 20.0
                  " 0100 0700 00 1400 00")
                  .toHex(' '));

    TTervix& target = *tervixs.Add();
    EXPECT_EQ(importParamFiles(target, {{kDataName, files.data}, {kMapName, files.map}}), QStringList());
    // Read back, every map source is numeric and the IEC data sources stay with name resolution.
    const char* const numericSources[] = {"2000.3", "2000.3", "2001.0", "202.0"};
    TAddressMap& map = t->Servers().Items(0)->Subscrs().Items(1)->AddressMap();
    for (int i = 0; i < map.Count(); ++i)
        map.Items(i)->SetSource(QString::fromLatin1(numericSources[i]));
    t->ServerConversions().Items(0)->SetCaption(QStringLiteral("Давление"));
    t->ServerChannelConv().Items(2)->SetConvIndex(-1);
    EXPECT_EQ(propertyDifference(t->Servers(), target.Servers()), QString());
    EXPECT_EQ(target.ServersList(), t->ServersList());
    EXPECT_EQ(propertyDifference(t->ServerConversions(), target.ServerConversions()), QString());
    EXPECT_EQ(propertyDifference(t->ServerChannelConv(), target.ServerChannelConv()), QString());
    EXPECT_EQ(target.IecAddressMap().Count(), 0);
    EXPECT_EQ(target.Servers().TargetCount(), 0);
}

// Every field that the two files carry, each holding a value of its own, comes back into its own item.
TEST_F(ClientFiles, EveryCarriedFieldOfEveryItemTravelsOnItsOwn)
{
    for (int n = 1; n <= 2; ++n) {
        TServer& server = addServer(n == 1 ? "10.0.0.2" : "10.0.0.9", quint16(10000 + n));
        for (int k = 1; k <= 2; ++k) {
            const int m = 10 * n + k;
            addMap(server, {{n == 1 ? "2000.3" : "2100.4", 300 + m, quint8(m)},
                            {n == 1 ? "2001.5" : "2101.6", 400 + m, quint8(m + 50)}});
            TClientSubscr& subscr = *server.Subscrs().Items(k - 1);
            subscr.SetStartingAddress(quint16(500 + m));
            subscr.SetCount(quint16(600 + m));
            subscr.SetTargetAddress(quint16(700 + m));
        }
        addConversion(-1.5 * n, 100.25 * n, 4.5 * n, 20.75 * n, n == 1 ? "Давление" : "Уровень");
        addChannels(4000 + n, 3 + n, n == 1 ? 1 : -1);
    }
    for (const TCollection* list : std::initializer_list<const TCollection*>{
             &t->Servers(), &t->ServerConversions(), &t->ServerChannelConv()})
        EXPECT_EQ(itemFieldsNotDistinct(*list, {"SourceAddress", "SourceBitNo", "TAddressMapItem.Count",
                                                "TargetLoc", "TargetElementSize"})
                      .toStdString(),
                  "");

    const Files files = write();
    TTervix& target = *tervixs.Add();
    EXPECT_EQ(importParamFiles(target, {{kDataName, files.data}, {kMapName, files.map}}), QStringList());
    EXPECT_EQ(propertyDifference(t->Servers(), target.Servers()).toStdString(), "");
    EXPECT_EQ(propertyDifference(t->ServerConversions(), target.ServerConversions()).toStdString(), "");
    EXPECT_EQ(propertyDifference(t->ServerChannelConv(), target.ServerChannelConv()).toStdString(), "");
}

TEST_F(ClientFiles, ReservedWordOfAConversionTravelsBack)
{
    addConversion(0, 1, 0, 1, "a").SetReserved(0x1234);
    const Files files = write();
    // ... reserved word | caption "a" | no channel ranges
    EXPECT_EQ(files.data.right(6).toHex(' '), "34 12 01 61 00 00");
    TTervix& target = *tervixs.Add();
    importParamFiles(target, {{kDataName, files.data}});
    ASSERT_EQ(target.ServerConversions().Count(), 1);
    EXPECT_EQ(target.ServerConversions().Items(0)->Reserved(), 0x1234);
}

TEST(KompasSignalNames, ResolveToAddressAndBit)
{
    TTervixCollection tervixs;
    TTervix& supplier = *tervixs.Add();
    TKompasDevice& d1 = *supplier.Kompas().Devices().Add();
    d1.SetName(QStringLiteral("D1"));
    d1.SetStartingAddressTS(2000);
    d1.SetStartingAddressTIT(200);
    TKompasDevice& d2 = *supplier.Kompas().Devices().Add();
    d2.SetName(QStringLiteral("D2"));
    d2.SetStartingAddressTS(65500);
    d2.SetStartingAddressTIT(65534);
    // A device without a name is named by an empty text before the first backslash.
    TKompasDevice& unnamed = *supplier.Kompas().Devices().Add();
    unnamed.SetName(QString());
    unnamed.SetStartingAddressTS(3000);
    unnamed.SetStartingAddressTIT(300);

    const struct
    {
        const char* name;
        bool resolved;
        quint16 address;
        quint8 bit;
    } cases[] = {
        {"D1\\TS\\1.3", true, 2000, 3},
        {"d1\\тс\\1.3", true, 2000, 3},
        {"D1\\TS\\128.8", true, 2127, 8},
        // A whole group counts from one further on.
        {"D1\\TS\\1", true, 2001, 0},
        {"D1\\ТС\\128", true, 2128, 0},
        {"D1\\TIT\\1", true, 202, 0},
        {"D1\\тит\\3", true, 206, 0},
        {"D2\\TS\\36.1", true, 65535, 1},
        {"\\TS\\2.1", true, 3001, 1},
        {"\\TIT\\1", true, 302, 0},
        {"\\\\TS\\1", false, 0, 0},
        {"D1\\TS\\129", false, 0, 0},
        {"D1\\TS\\0", false, 0, 0},
        {"D1\\TS\\1.9", false, 0, 0},
        {"D1\\TS\\1.0", false, 0, 0},
        {"D1\\TS\\1.", false, 0, 0},
        {"D1\\TS\\1.2.3", false, 0, 0},
        {"D9\\TS\\1", false, 0, 0},
        {"D1\\TU\\1", false, 0, 0},
        {"D1\\TIT\\0", false, 0, 0},
        {"D1\\TIT\\x", false, 0, 0},
        {"D1\\TS", false, 0, 0},
        {"D1", false, 0, 0},
        {"", false, 0, 0},
        // Beyond 16 bits.
        {"D2\\TS\\37.1", false, 0, 0},
        {"D2\\TIT\\1", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        quint16 address = 0;
        quint8 bit = 0;
        EXPECT_EQ(ResolveKompasSignal(supplier, QString::fromUtf8(c.name), address, bit), c.resolved);
        if (c.resolved) {
            EXPECT_EQ(address, c.address);
            EXPECT_EQ(bit, c.bit);
        }
    }
}

TEST(KompasSignalNames, SplitAtTheFirstBackslash)
{
    QString left = QStringLiteral("old");
    QString right = QStringLiteral("old");
    EXPECT_FALSE(SplitAtBackslash(QStringLiteral("no backslash"), left, right));
    EXPECT_TRUE(left.isEmpty());
    EXPECT_TRUE(right.isEmpty());
    EXPECT_TRUE(SplitAtBackslash(QStringLiteral("a\\b\\c"), left, right));
    EXPECT_EQ(left, "a");
    EXPECT_EQ(right, "b\\c");
    EXPECT_TRUE(SplitAtBackslash(QStringLiteral("\\x"), left, right));
    EXPECT_EQ(left, "");
    EXPECT_EQ(right, "x");
}

TEST_F(ClientFiles, BadMapSourcesAreRefusedWithTheirOwnMessage)
{
    const char* const unknownSource = "PU: Поставщик 10.0.0.2: Неизвестный адрес источника данных данных: ";
    const struct
    {
        const char* source;
        QString message;
    } cases[] = {
        {"D1\\TS\\129", QString::fromUtf8(unknownSource) + QStringLiteral("D1\\TS\\129")},
        {"D1\\TS\\1.9", QString::fromUtf8(unknownSource) + QStringLiteral("D1\\TS\\1.9")},
        {"D9\\TS\\1", QString::fromUtf8(unknownSource) + QStringLiteral("D9\\TS\\1")},
        {"D1\\TU\\1", QString::fromUtf8(unknownSource) + QStringLiteral("D1\\TU\\1")},
        {"D1\\TIT\\0", QString::fromUtf8(unknownSource) + QStringLiteral("D1\\TIT\\0")},
        {"D1", QString::fromUtf8(unknownSource) + QStringLiteral("D1")},
        {"D2\\TIT\\1", QString::fromUtf8(unknownSource) + QStringLiteral("D2\\TIT\\1")},
        {"", QString::fromUtf8(unknownSource)},
        // A numeric source needs its bit.
        {"2000", QString::fromUtf8(unknownSource) + QStringLiteral("2000")},
        {"2000.x", QStringLiteral("'x' is not a valid integer value")},
        {"70000.1",
         QStringLiteral("PU: Поставщик 10.0.0.2: Адрес источника данных 70000.1 вне диапазона: адрес от 0 "
                        "до 65535, бит от 0 до 255")},
        {"1.256",
         QStringLiteral("PU: Поставщик 10.0.0.2: Адрес источника данных 1.256 вне диапазона: адрес от 0 до "
                        "65535, бит от 0 до 255")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        t->Servers().Clear();
        addMap(addServer("10.0.0.2"), {{"1.1", 1, 0}, {c.source, 2, 0}});
        EXPECT_EQ(writeError(), c.message);
    }
}

TEST_F(ClientFiles, SymbolicSourceNeedsAServerThatNamesAControllerOfTheDocument)
{
    // Controllers are found by name; only an unnamed one is found by its address.
    TTervix& named = *tervixs.Add();
    named.SetName(QStringLiteral("KP2"));
    named.SetSourceIP(QStringLiteral("10.0.0.4"));
    addKompasDevice(named, "D1", 2000, 200);
    for (const char* ip : {"10.0.0.3", "10.0.0.4"}) {
        SCOPED_TRACE(ip);
        t->Servers().Clear();
        addMap(addServer(ip), {{"D1\\TS\\1", 1, 0}});
        EXPECT_EQ(writeError(),
                  QStringLiteral("PU: Неизвестный адрес поставщика данных: ") + QString::fromLatin1(ip));
    }
}

// The symbolic sources of a controller of a real document: suppliers are the controllers of its own
// document, never those of another one.
TEST(ClientFilesInADocument, SuppliersAreTheControllersOfTheClientsDocument)
{
    TTervixDoc document;
    TTervix& supplier = *document.Tervixs().Add();
    supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
    ClientFiles::addKompasDevice(supplier, "D1", 2000, 200);
    TTervix& named = *document.Tervixs().Add();
    named.SetName(QStringLiteral("KP1"));
    named.SetSourceIP(QStringLiteral("10.0.0.2"));
    TTervix& client = *document.Tervixs().Add();
    client.SetName(QStringLiteral("PU"));
    ASSERT_EQ(client.GetDocument(), &document);

    TTervixDoc other;
    TTervix& stranger = *other.Tervixs().Add();
    stranger.SetName(QStringLiteral("KP2"));
    stranger.SetSourceIP(QStringLiteral("10.0.0.2"));
    TTervix& strangerByAddress = *other.Tervixs().Add();
    strangerByAddress.SetSourceIP(QStringLiteral("10.0.0.3"));
    ClientFiles::addKompasDevice(strangerByAddress, "D1", 3000, 300);

    TServer& server = *client.Servers().Add();
    server.SetIP(QStringLiteral("10.0.0.2"));
    server.SetPort(10000);
    ClientFiles::addMap(server, {{"D1\\TS\\1.3", 10, 1}});
    addIecSource(client, "KP1\\D1\\TS\\2.1", IecSourceTS, 2001, 1, 1001);
    // KP2 is not of this document: its name stays a name, which no server has.
    addIecSource(client, "KP2\\D1\\TS\\2.2", IecSourceTS, 2001, 2, 1002);

    TBinaryWriter data;
    TBinaryWriter map;
    client.WriteClientFiles(data, map);
    // version 1 | 1 entry: D1\TS\1.3 of the supplier = 2000.3 -> 10.1
    EXPECT_EQ(map.data().toHex(' '), hexBytes("0100 0100 D007 03 0A00 01").toHex(' '));
    EXPECT_EQ(data.data().toHex(' '),
              hexBytes(
                  // version 2 | target count 0 | 1 server 10.0.0.2:10000 with a map subscription at offset 2
                  "0200 0000 01 0A000002 1027 01 01 0100 0100 0100 0200"
                  // extension DA0D, version 4 | empty signal list
                  " 0DDA 0400 0000"
                  // TS list of 1: KP1's source 2001 bit 1, IEC 1001 | empty TIT list
                  " 0100 00 D107 01 00 E9030000  0000 01"
                  // no conversions, no channel ranges
                  " 0000 0000")
                  .toHex(' '));

    // The controller at 10.0.0.3 belongs to the other document.
    server.SetIP(QStringLiteral("10.0.0.3"));
    EXPECT_EQ(messageOf([&] { client.WriteClientFiles(data, map); }),
              "PU: Неизвестный адрес поставщика данных: 10.0.0.3");
}

// Without a document or a list there is nobody to supply: a data source keeps its supplier's name as the
// address, and a symbolic map source is refused.
TEST(ClientFilesInADocument, ControllerInNoListHasNoSuppliers)
{
    TTervix lone(nullptr);
    lone.SetName(QStringLiteral("PU"));
    ASSERT_EQ(lone.GetDocument(), nullptr);
    TServer& server = *lone.Servers().Add();
    server.SetIP(QStringLiteral("10.0.0.2"));
    addIecSource(lone, "10.0.0.2\\x", IecSourceTS, 7, 0, 1002);

    TBinaryWriter data;
    TBinaryWriter map;
    lone.WriteClientFiles(data, map);
    // ... extension, empty signal list | TS list of 1: 7 bit 0, IEC 1002 | empty TIT list | no conversions,
    // no channel ranges
    EXPECT_TRUE(
        data.data().endsWith(hexBytes("0DDA 0400 0000 0100 00 0700 00 00 EA030000 0000 01 0000 0000")));

    ClientFiles::addMap(server, {{"D1\\TS\\1", 1, 0}});
    EXPECT_EQ(messageOf([&] { lone.WriteClientFiles(data, map); }),
              "PU: Неизвестный адрес поставщика данных: 10.0.0.2");
}

TEST_F(ClientFiles, WhatTheFieldsCannotHoldIsRefused)
{
    const struct
    {
        const char* what;
        void (*setup)(ClientFiles&);
        const char* message;
    } cases[] = {
        {"256 servers",
         [](ClientFiles& f) {
             for (int i = 0; i < 256; ++i)
                 f.addServer("10.0.0.2");
         },
         "PU: Число поставщиков данных (256) вне диапазона от 0 до 255"},
        {"256 subscriptions",
         [](ClientFiles& f) {
             TServer& server = f.addServer("10.0.0.2");
             for (int i = 0; i < 256; ++i)
                 addRange(server, 1, 1, 1);
         },
         "PU: Поставщик 10.0.0.2: число подписок (256) вне диапазона от 0 до 255"},
        {"local address",
         [](ClientFiles& f) {
             addMap(f.addServer("10.0.0.2"), {{"1.1", 65536, 0}});
         },
         "PU: Поставщик 10.0.0.2: LocalAddress (65536) вне диапазона от 0 до 65535"},
        {"map entries",
         [](ClientFiles& f) {
             addMap(f.addServer("10.0.0.2"), {});
             TAddressMap& map = f.t->Servers().Items(0)->Subscrs().Items(0)->AddressMap();
             for (int i = 0; i <= 65535; ++i)
                 map.Add();
         },
         "PU: Поставщик 10.0.0.2: число записей карты адресов (65536) вне диапазона от 0 до 65535"},
        {"TS sources", &ClientFiles::addSourcesBeyondAList<IecSourceTS>,
         "PU: Поставщик 10.0.0.2: число источников ТС (65536) вне диапазона от 0 до 65535"},
        {"TIT sources", &ClientFiles::addSourcesBeyondAList<IecSourceTIT>,
         "PU: Поставщик 10.0.0.2: число источников ТИТ (65536) вне диапазона от 0 до 65535"},
        {"signal list", [](ClientFiles& f) { f.t->SetServersList(QString(65536, u'Ж')); },
         "PU: Длина списка сигналов в байтах (65536) вне диапазона от 0 до 65535"},
        {"caption", [](ClientFiles& f) { f.addConversion(0, 1, 0, 1, "").SetCaption(QString(256, u'x')); },
         nullptr},
        {"channel count", [](ClientFiles& f) { f.addChannels(1, 65536, 0); },
         "PU: ChannelCount (65536) вне диапазона от 0 до 65535"},
        {"conversion index", [](ClientFiles& f) { f.addChannels(1, 1, -2); },
         "PU: ConvIndex (-2) вне диапазона от -1 до 65535"},
        {"limit beyond a single", [](ClientFiles& f) { f.addConversion(0, 1e40, 0, 1, "p"); },
         "PU: Преобразование \"p\": EUHigh (1e+40) не помещается в 4-байтовое число с плавающей точкой"},
        // Half a step above the largest single: the nearest single is an infinity.
        {"limit half a step above the largest single",
         [](ClientFiles& f) { f.addConversion(0, 0x1p128 - 0x1p103, 0, 1, "p"); },
         "PU: Преобразование \"p\": EUHigh (3.4028235677973366e+38) не помещается в 4-байтовое число с "
         "плавающей точкой"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        t->Servers().Clear();
        t->IecAddressMap().Clear();
        t->SetServersList(QString());
        t->ServerConversions().Clear();
        t->ServerChannelConv().Clear();
        c.setup(*this);
        const QString expected = c.message
                                     ? QString::fromUtf8(c.message)
                                     : QStringLiteral("PU: Преобразование \"") + QString(60, u'x') +
                                           QStringLiteral("…\": длина названия в байтах (256) вне диапазона "
                                                          "от 0 до 255");
        EXPECT_EQ(writeError(), expected);
    }
    // At the limits everything goes.
    t->ServerConversions().Clear();
    t->SetServersList(QString(65535, u'Ж'));
    addConversion(0, 1, 0, 1, "").SetCaption(QStringLiteral(" ") + QString(255, u'x') + QStringLiteral(" "));
    EXPECT_NO_THROW(write());
}

TEST_F(ClientFiles, ArchiveCarriesTheMessagesWithoutAFilePrefix)
{
    addMap(addServer("10.0.0.2"), {{"D1\\TS\\129", 1, 0}});
    TBinaryWriter stream;
    EXPECT_EQ(messageOf([&] { t->SaveParamArchive(stream, false); }),
              "PU: Поставщик 10.0.0.2: Неизвестный адрес источника данных данных: D1\\TS\\129");
    EXPECT_EQ(stream.size(), 0);
}

TEST_F(ClientFiles, ReaderRefusesWhatItCannotTakeAndChangesNothing)
{
    const struct
    {
        const char* what;
        const char* data;
        const char* map; // null: no client.map
        const char* message;
    } cases[] = {
        {"client.dat version 1", "0100 0000 00", "0100", "Неверная версия 1 (минимум 2)"},
        {"client.map version 0", "0200 0000 00", "0000", "Неверная версия 0 (минимум 1)"},
        // 1 server with 1 map subscription
        {"map subscription without client.map", "0200 0000 01 0A000002 1027 01 01 0100 0100 0100 0200",
         nullptr, "Invalid map"},
        {"subscription kind 2", "0200 0000 01 0A000002 1027 01 02 0100 0100 0100 FFFF", "0100",
         "Неизвестный вид подписки 2"},
        {"client.map ends early", "0200 0000 01 0A000002 1027 01 01 0100 0100 0100 0200",
         "0100 0200 D007 03 0A00 01", "Stream read error"},
        {"wrong extension identifier", "0200 0000 01 0A000002 1027 00 0EDA 0400", "0100",
         "Неверный идентификатор версии 0xDA0E (ожидается 0xDA0D)"},
        {"extension version 2", "0200 0000 00 0DDA 0200", "0100", "Неверная версия 2 (минимум 3)"},
        {"signal list shorter than its length", "0200 0000 00 0DDA 0400 0500 4142", "0100",
         "Stream read error"},
        // one source in a list of kind 2: where it ends is unknown
        {"source list kind 2", "0200 0000 01 0A000002 1027 00 0DDA 0400 0000 0100 02 CA00 A10F0000 0000 01",
         "0100", "Неизвестный вид списка источников данных 2"},
        {"caption shorter than its length",
         "0200 0000 00 0DDA 0400 0000 0100 00000000 00000000 00000000 00000000 0000 05 41", "0100",
         "Stream read error"},
        // 1 conversion "A" whose EUHigh is a NaN
        {"conversion limit not a number",
         "0200 0000 00 0DDA 0400 0000 0100 00000000 0000C07F 00000000 00000000 0000 01 41", "0100",
         "Преобразование \"A\": EUHigh (nan) вне диапазона от -3.4028235e+38 до 3.4028235e+38"},
        {"conversion limit infinite",
         "0200 0000 00 0DDA 0400 0000 0100 00000000 00000000 0000807F 00000000 0000 00", "0100",
         "Преобразование \"\": IRLow (inf) вне диапазона от -3.4028235e+38 до 3.4028235e+38"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervix& target = *tervixs.Add();
        addConversion(0, 1, 0, 1, "old");
        target.SetServerConversions(t->ServerConversions());
        addServer("10.9.9.9");
        target.SetServers(t->Servers());
        QStringList log =
            c.map ? importParamFiles(target, {{kDataName, hexBytes(c.data)}, {kMapName, hexBytes(c.map)}})
                  : importParamFiles(target, {{kDataName, hexBytes(c.data)}});
        EXPECT_EQ(log, QStringList{QStringLiteral("client.dat/client.map ошибка отображения: ") +
                                   QString::fromUtf8(c.message)});
        EXPECT_EQ(propertyDifference(target.Servers(), t->Servers()), QString());
        EXPECT_EQ(propertyDifference(target.ServerConversions(), t->ServerConversions()), QString());
    }
}

// An empty list skips nothing whatever its kind, so the rest of the file reads as it was written.
TEST_F(ClientFiles, EmptySourceListOfAnUnknownKindIsTaken)
{
    // version 2 | target 0 | 2 servers: 10.0.0.2:10000 with a range subscription 1, 32 items to 10, and
    // 10.0.0.3:10001 without | extension DA0D, version 4 | signal list "A"
    const QByteArray data = hexBytes("0200 0000 02 0A000002 1027 01 00 0100 2000 0A00 FFFF 0A000003 1127 00"
                                     " 0DDA 0400 0100 41"
                                     // first server: an empty TS list of kind 2, a TIT list of 1 source
                                     " 0000 02 0100 01 CA00 A10F0000"
                                     // second server: a TS list of 1 source, an empty TIT list
                                     " 0100 00 D007 03 00 A00F0000 0000 01"
                                     // 1 conversion "B", 0 to 100 from 0 to 1 | 1 channel range: 1000, 4, 0
                                     " 0100 00000000 0000C842 00000000 0000803F 0000 01 42"
                                     " 0100 E8030000 0400 0000");
    TTervix& target = *tervixs.Add();
    EXPECT_EQ(importParamFiles(target, {{kDataName, data}, {kMapName, hexBytes("0100")}}), QStringList());
    ASSERT_EQ(target.Servers().Count(), 2);
    const TServer& first = *target.Servers().Items(0);
    EXPECT_EQ(first.IP(), "10.0.0.2");
    ASSERT_EQ(first.Subscrs().Count(), 1);
    EXPECT_EQ(first.Subscrs().Items(0)->StartingAddress(), 1);
    EXPECT_EQ(first.Subscrs().Items(0)->Count(), 32);
    EXPECT_EQ(first.Subscrs().Items(0)->TargetAddress(), 10);
    EXPECT_EQ(target.Servers().Items(1)->Port(), 10001);
    EXPECT_EQ(target.ServersList(), "A");
    ASSERT_EQ(target.ServerConversions().Count(), 1);
    EXPECT_EQ(target.ServerConversions().Items(0)->Caption(), "B");
    EXPECT_EQ(target.ServerConversions().Items(0)->EUHigh(), 100);
    ASSERT_EQ(target.ServerChannelConv().Count(), 1);
    EXPECT_EQ(target.ServerChannelConv().Items(0)->StartAddress(), 1000u);
    EXPECT_EQ(target.ServerChannelConv().Items(0)->ChannelCount(), 4);
    EXPECT_EQ(target.ServerChannelConv().Items(0)->ConvIndex(), 0);
}

TEST_F(ClientFiles, OlderExtensionHasNoConversions)
{
    // version 2 | target 0 | 1 server 10.0.0.2:10000 without subscriptions | extension DA0D, version 3 |
    // signal list "A" | empty TS list, TIT list of 1 (skipped)
    const QByteArray data =
        hexBytes("0200 0000 01 0A000002 1027 00 0DDA 0300 0100 41 0000 00 0100 01 CA00 A10F0000");
    TTervix& target = *tervixs.Add();
    EXPECT_EQ(importParamFiles(target, {{kDataName, data}}), QStringList());
    ASSERT_EQ(target.Servers().Count(), 1);
    EXPECT_EQ(target.Servers().Items(0)->IP(), "10.0.0.2");
    EXPECT_EQ(target.ServersList(), "A");
    EXPECT_EQ(target.ServerConversions().Count(), 0);
}

namespace {

// A document whose controllers name their suppliers every way a source can: by name in another letter
// case (also letters with more than two cases or a final form, and one outside the basic plane),
// by the address of an unnamed controller, by an address that is no controller's, by a name that two
// controllers share (the first one counts), and not at all; with two servers of one address.
void buildSupplierDocument(TTervixDoc& doc)
{
    const struct
    {
        const char* name;
        const char* ip;
        quint16 kompasTS;
    } controllers[] = {
        {"", "10.0.0.2", 2000},   {"КП-Север", "10.0.0.3", 3000},
        {"kp-Юг", "10.0.0.4", 0}, {"кп-СЕВЕР", "10.0.0.5", 0},
        {"ǅ1", "10.0.0.6", 0},    {"𐐀2", "10.0.0.7", 0},
        {"", "10.0.0.8", 4000},   {"", "", 0},
        {"PU", "10.0.0.1", 0},    {"Щит", "10.0.0.9", 0},
        {"ΣΟΣ", "10.0.0.10", 0},
    };
    for (const auto& c : controllers) {
        TTervix& t = *doc.Tervixs().Add();
        t.SetName(QString::fromUtf8(c.name));
        t.SetSourceIP(QString::fromLatin1(c.ip));
        if (c.kompasTS != 0) {
            TKompasDevice& device = *t.Kompas().Devices().Add();
            device.SetName(QStringLiteral("D1"));
            device.SetStartingAddressTS(c.kompasTS);
            device.SetStartingAddressTIT(quint16(c.kompasTS / 10));
        }
    }
    auto addServer = [](TTervix& t, const char* ip, std::initializer_list<MapEntry> map) {
        TServer& server = *t.Servers().Add();
        server.SetIP(QString::fromLatin1(ip));
        server.SetPort(10000);
        if (map.size() > 0)
            ClientFiles::addMap(server, map);
    };
    TTervix& pu = *doc.Tervixs()[8];
    addServer(pu, "10.0.0.2", {{"D1\\TS\\1.3", 10, 1}, {"5.1", 11, 0}});
    addServer(pu, "10.0.0.3", {});
    addServer(pu, "10.0.0.4", {});
    addServer(pu, "10.0.0.7", {});
    addServer(pu, "10.0.0.99", {});
    addServer(pu, "10.0.0.8", {{"d1\\тит\\2", 12, 0}});
    addServer(pu, "10.0.0.2", {{"D1\\TIT\\1", 13, 0}});
    addServer(pu, "10.0.0.6", {});
    addServer(pu, "10.0.0.10", {});
    const struct
    {
        const char* source;
        TIecSourceType type;
    } sources[] = {
        {"кп-север\\a", IecSourceTS},   {"КП-СЕВЕР\\b", IecSourceTIT}, {"10.0.0.2\\c", IecSourceTS},
        {"KP-ЮГ\\d", IecSourceTS},      {"10.0.0.4\\e", IecSourceTIT}, {"ǆ1\\f", IecSourceTS},
        {"𐐨2\\g", IecSourceTIT},        {"nobody\\h", IecSourceTS},    {"10.0.0.99\\i", IecSourceTIT},
        {"10.0.0.8\\j", IecSourceNone}, {"no backslash", IecSourceTS}, {"\\k", IecSourceTS},
        {"Ǆ1\\l", IecSourceTIT},        {"10.0.0.3\\m", IecSourceTS},  {"σος\\n", IecSourceTS},
    };
    quint16 n = 0;
    for (const auto& s : sources) {
        ++n;
        addIecSource(pu, s.source, s.type, quint16(100 * n), quint8(n % 8), 1000u + n);
    }
    TTervix& shield = *doc.Tervixs()[9];
    addServer(shield, "10.0.0.3", {});
    addIecSource(shield, "КП-Север\\x", IecSourceTIT, 7, 0, 77);
}

QByteArray readFixture(const char* name)
{
    QFile file(QStringLiteral(TERVIX_TEST_DATA "/") + QString::fromLatin1(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The archives of every controller of the document above, one after another, pinned byte for byte: the
// suppliers found through the index are exactly those that a scan over the controllers finds.
TEST(ClientFilesInADocument, ArchivesMatchTheBytesWrittenByAScanOverTheControllers)
{
    TTervixDoc doc;
    buildSupplierDocument(doc);
    const QByteArray expected = readFixture("suppliers.cob");
    ASSERT_FALSE(expected.isEmpty());

    TBinaryWriter eachOnItsOwn;
    for (int i = 0; i < doc.Tervixs().Count(); ++i)
        doc.Tervixs()[i]->SaveParamArchive(eachOnItsOwn, false);
    EXPECT_EQ(eachOnItsOwn.data().toHex(), expected.toHex());

    // One index for every archive, as a command for all controllers builds it.
    const TControllerIndex controllers(&doc.Tervixs());
    TBinaryWriter sharedIndex;
    for (int i = 0; i < doc.Tervixs().Count(); ++i)
        doc.Tervixs()[i]->SaveParamArchive(sharedIndex, false, &controllers);
    EXPECT_EQ(sharedIndex.data().toHex(), expected.toHex());
}

TEST(ClientFilesInADocument, IndexFindsWhatTheListFindsByName)
{
    TTervixDoc doc;
    buildSupplierDocument(doc);
    const TControllerIndex index(&doc.Tervixs());
    const char* const names[] = {
        "",    "10.0.0.2", "10.0.0.3", "КП-Север", "кп-север", "КП-СЕВЕР", "kp-юг",    "KP-ЮГ",
        "ǅ1",  "ǆ1",       "Ǆ1",       "𐐀2",       "𐐨2",       "10.0.0.8", "10.0.0.7", "pu",
        "ЩИТ", "Щит ",     "nobody",   "К",        "σος",      "σοσ",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const QString text = QString::fromUtf8(name);
        EXPECT_EQ(index.Find(text), doc.Tervixs().FindByName(text));
    }
    EXPECT_EQ(index.Find(QStringLiteral("кп-СЕВЕР")), doc.Tervixs()[1]) << "the first of equal names";
    EXPECT_EQ(index.Find(QStringLiteral("10.0.0.8")), doc.Tervixs()[6]) << "an unnamed one by its address";
    EXPECT_EQ(index.Find(QString()), doc.Tervixs()[7]);
    EXPECT_EQ(TControllerIndex(nullptr).Find(QStringLiteral("PU")), nullptr);
}

// The index's own hash keeps a large installation's names apart, so a lookup compares a name or two and
// never every controller; names equal ignoring letter case hash alike, or they would not be found.
TEST(ClientFilesInADocument, TheIndexHashSpreadsNamesAndFoldsLetterCase)
{
    using Hash = TControllerIndex::SameTextHash;
    std::set<size_t> hashes;
    constexpr int kNames = 3000;
    for (int i = 0; i < kNames; ++i) {
        hashes.insert(Hash::Of(QStringLiteral("КП%1").arg(i)));
        hashes.insert(Hash::Of(QStringLiteral("10.%1.%2.%3").arg(i / 65536).arg(i / 256 % 256).arg(i % 256)));
    }
    EXPECT_GE(hashes.size(), size_t(2 * kNames - 2));

    const struct
    {
        const char* a;
        const char* b;
    } alike[] = {{"КП12", "кп12"}, {"Щит", "щИТ"}, {"Substation", "SUBSTATION"}, {"", ""}};
    for (const auto& c : alike) {
        SCOPED_TRACE(c.a);
        EXPECT_EQ(Hash::Of(QString::fromUtf8(c.a)), Hash::Of(QString::fromUtf8(c.b)));
    }
}

// A lookup hashes its name with the index's own hasher, once, and compares only the names of that bucket:
// with a hasher the index does not call, every lookup would compare every controller.
TEST(ClientFilesInADocument, EveryLookupHashesItsNameWithTheIndexHasher)
{
    static int hashed = 0;
    const auto counting = [](QStringView text) {
        ++hashed;
        return TControllerIndex::SameTextHash::Of(text);
    };
    TTervixDoc doc;
    constexpr int kControllers = 200;
    for (int i = 0; i < kControllers; ++i)
        doc.Tervixs().Add()->SetName(QStringLiteral("КП%1").arg(i));
    const TControllerIndex index(&doc.Tervixs(), counting);
    hashed = 0;
    for (int i = 0; i < kControllers; ++i)
        EXPECT_EQ(index.Find(QStringLiteral("кп%1").arg(i)), doc.Tervixs()[i]);
    EXPECT_EQ(index.Find(QStringLiteral("КП%1").arg(kControllers)), nullptr);
    EXPECT_EQ(hashed, kControllers + 1);
}

// Names the hash cannot tell apart: with every name in one bucket, only the comparison separates them,
// whether they differ in one character, in their length, or are one the start of the other.
TEST(ClientFilesInADocument, NamesOfOneHashBucketEachFindTheirOwnSupplier)
{
    const auto oneBucket = [](QStringView) -> size_t { return 7; };
    // The name each controller is found by (its address where it has no name), and that name as a
    // lookup spells it. A server names its supplier by an address, so names that are addresses are also
    // the servers of a client.
    const struct
    {
        const char* name;
        const char* ip;
        const char* lookup;
    } suppliers[] = {
        {"КП12", "10.1.0.1", "кп12"},
        {"КП1", "10.1.0.2", "кП1"},
        {"КП2", "10.1.0.3", "КП2"},
        {"КП", "10.1.0.4", "кп"},
        {"", "10.0.0.12", "10.0.0.12"},
        {"", "10.0.0.1", "10.0.0.1"},
        {"10.0.0.2", "10.1.0.7", "10.0.0.2"},
        {"", "10.0.0.123", "10.0.0.123"},
        {"10.0.0.13", "10.1.0.9", "10.0.0.13"},
        {"", "10.0.0.21", "10.0.0.21"},
    };
    TTervixDoc doc;
    quint16 ts = 0;
    for (const auto& s : suppliers) {
        TTervix& t = *doc.Tervixs().Add();
        t.SetName(QString::fromUtf8(s.name));
        t.SetSourceIP(QString::fromLatin1(s.ip));
        TKompasDevice& device = *t.Kompas().Devices().Add();
        device.SetName(QStringLiteral("D1"));
        device.SetStartingAddressTS(ts += 1000);
    }
    TTervix& client = *doc.Tervixs().Add();
    client.SetName(QStringLiteral("Щит"));

    const TControllerIndex index(&doc.Tervixs(), oneBucket);
    std::vector<const TTervix*> named;
    for (int i = 0; i < int(std::size(suppliers)); ++i) {
        SCOPED_TRACE(suppliers[i].lookup);
        const QString name = QString::fromUtf8(suppliers[i].lookup);
        EXPECT_EQ(index.Find(name), doc.Tervixs()[i]);
        if (!name[0].isDigit())
            continue;
        // A server whose map takes the first TS object of the supplier's device.
        TServer& server = *client.Servers().Add();
        server.SetIP(name);
        ClientFiles::addMap(server, {{"D1\\TS\\1.1", i, 0}});
        named.push_back(doc.Tervixs()[i]);
    }
    EXPECT_EQ(index.Find(QStringLiteral("щит")), &client);
    EXPECT_EQ(index.Find(QStringLiteral("КП3")), nullptr);
    EXPECT_EQ(index.Find(QStringLiteral("10.0.0.3")), nullptr);

    TBinaryWriter data;
    TBinaryWriter map;
    client.WriteClientFiles(data, map, &index);
    // client.map: version, then per server an entry list of one: count, source address, source bit, ...
    const QByteArray bytes = map.data();
    ASSERT_EQ(bytes.size(), 2 + int(named.size()) * 8);
    for (size_t i = 0; i < named.size(); ++i) {
        SCOPED_TRACE(client.Servers().Items(int(i))->IP().toStdString());
        const int at = 2 + int(i) * 8 + 2;
        const int address = quint8(bytes[at]) | quint8(bytes[at + 1]) << 8;
        EXPECT_EQ(address, named[i]->Kompas().Devices().Items(0)->StartingAddressTS());
    }
}
