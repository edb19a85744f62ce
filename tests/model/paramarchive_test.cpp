#include "model/binarystream.h"
#include "model/files/downloadedparams.h"
#include "model/tervix.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

#include <memory>

TEST(ParamArchive, EveryBlockRoundTripsThroughTheArchive)
{
    TTervixCollection tervixs;
    TTervix& supplier = *tervixs.Add();
    supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
    TKompasDevice& device = *supplier.Kompas().Devices().Add();
    device.SetName(QStringLiteral("D1"));
    device.SetStartingAddressTS(2000);

    TTervix& source = *tervixs.Add();
    fillEveryParamBlock(source);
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
