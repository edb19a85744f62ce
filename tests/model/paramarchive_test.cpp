#include "model/binarystream.h"
#include "model/files/downloadedparams.h"
#include "model/tervix.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The archive's blocks by name, read the way the controller walks the directory.
std::unique_ptr<TDownloadedParams> archiveFiles(const QByteArray& archive, QStringList& names)
{
    auto params = std::make_unique<TDownloadedParams>();
    TBinaryReader directory(archive);
    EXPECT_EQ(directory.readBytes(4), "CoB1");
    while (const quint8 length = directory.readU8()) {
        const quint16 size = directory.readU16();
        const quint32 offset = directory.readU32();
        const QString name = QString::fromLatin1(directory.readBytes(length));
        names << name;
        TBinaryReader block(archive, int(offset));
        params->Add(name, std::make_unique<TDataFile>(block.readBytes(size)));
    }
    return params;
}

// One of everything the controller's files carry, with values away from the defaults.
void fillEveryBlock(TTervix& t)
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
    TClientSubscr& map = *server.Subscrs().Add();
    map.SetKind(CSKindMap);
    map.AddressMap().Add()->SetSource(QStringLiteral("D1\\TS\\2.4"));
    map.AddressMap().Add()->SetSource(QStringLiteral("100.1"));
    t.SetServersList(QStringLiteral("line 1\r\nline 2\r\n"));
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

} // namespace

TEST(ParamArchive, EveryBlockRoundTripsThroughTheArchive)
{
    TTervixCollection tervixs;
    TTervix& supplier = *tervixs.Add();
    supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
    TKompasDevice& device = *supplier.Kompas().Devices().Add();
    device.SetName(QStringLiteral("D1"));
    device.SetStartingAddressTS(2000);

    TTervix& source = *tervixs.Add();
    fillEveryBlock(source);
    TBinaryWriter first;
    source.SaveParamArchive(first, false);

    QStringList names;
    std::unique_ptr<TDownloadedParams> files = archiveFiles(first.data(), names);
    ASSERT_EQ(names.size(), 21);
    EXPECT_EQ(names.mid(19), (QStringList{QStringLiteral("client.dat"), QStringLiteral("client.map")}));
    TTervix& target = *tervixs.Add();
    QStringList log;
    target.LoadDownloadedParams(*files, &log);
    EXPECT_EQ(log, QStringList());

    // The IEC data sources of client.dat are rebuilt from the signal list by name resolution, never read
    // back; give the controller the map that resolution would have rebuilt.
    target.SetIecAddressMap(source.IecAddressMap());
    TBinaryWriter second;
    target.SaveParamArchive(second, false);
    EXPECT_EQ(second.data().toHex(' '), first.data().toHex(' '));
}
