// Starts fake controllers for scripts and for trying the program by hand, inside the network jail:
//
//   fakecontrollers [--port N] [--silent] ADDRESS[=MODEL] ...
//
// Each ADDRESS (127.0.0.N) gets a fake answering the device server's queries on port N (30718 unless
// given) with MODEL as its model code (X5 unless given); --silent makes the fakes after it record but not
// answer, on any port. Every fake also answers the settings read and write, takes an IP set, answers the
// search's broadcasts on that port and takes the service commands on port 513, where a restart keeps it
// silent for three seconds. On port 513 it also serves the parameter files of a controller with every block
// filled, and it takes TFTP transfers (firmware, parameter archive) on port 69. Runs until it is stopped;
// prints one line per fake when they listen.
#include "model/binarystream.h"
#include "model/tervix.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/faketftpserver.h"
#include "support/peers/readbackhandler.h"
#include "support/peers/servicecommandhandler.h"
#include "support/peers/settingshandler.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

constexpr quint16 kServicePort = 513;
constexpr quint16 kTftpPort = 69;

// The parameter files of a controller with every block filled, as its writers make them.
std::unique_ptr<TDownloadedParams> sampleParamFiles()
{
    TTervixCollection tervixs;
    TTervix& supplier = *tervixs.Add();
    supplier.SetSourceIP(QStringLiteral("10.0.0.2"));
    TKompasDevice& device = *supplier.Kompas().Devices().Add();
    device.SetName(QStringLiteral("D1"));
    TTervix& sample = *tervixs.Add();
    fillEveryParamBlock(sample);
    TBinaryWriter archive;
    sample.SaveParamArchive(archive, false);
    QStringList names;
    return archiveFiles(archive.data(), names);
}
constexpr int kRestartSilenceMs = 3000;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    quint16 port = 30718;
    if (args.size() >= 2 && args[0] == QStringLiteral("--port")) {
        port = quint16(args[1].toUInt());
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: fakecontrollers [--port N] [--silent] ADDRESS[=MODEL] ...\n");
        return 2;
    }
    TFakeControllers fakes(port);
    const std::unique_ptr<TDownloadedParams> paramFiles = sampleParamFiles();
    std::vector<std::unique_ptr<FakeTftpServer>> tftpServers;
    bool silent = false;
    for (const QString& arg : args) {
        if (arg == QStringLiteral("--silent")) {
            silent = true;
            continue;
        }
        const QString address = arg.section(u'=', 0, 0);
        const QString model = arg.section(u'=', 1, 1);
        TFakeController* fake = fakes.Add(address);
        auto service = std::make_unique<TServiceCommandHandler>(kServicePort);
        service->SetRestartSilenceMs(kRestartSilenceMs);
        auto readBack = std::make_unique<TReadBackHandler>(kServicePort);
        for (int i = 0; i < paramFiles->Count(); ++i)
            readBack->SetFile(paramFiles->Names(i), paramFiles->Files(i)->data());
        // A silent fake takes no TFTP transfer either: its uploads fail as they would on a dead controller.
        if (!silent)
            tftpServers.push_back(std::make_unique<FakeTftpServer>(QHostAddress(address), kTftpPort));
        if (!fake || !fake->HearBroadcasts(port) || !fake->AddHandler(std::move(service)) ||
            !fake->AddHandler(std::move(readBack)) || (!silent && tftpServers.back()->port() != kTftpPort)) {
            std::fprintf(stderr, "cannot listen on %s\n", qPrintable(address));
            return 1;
        }
        // Each fake also holds network settings, reporting its own address, for the settings dialog.
        const quint32 own = QHostAddress(address).toIPv4Address();
        fake->AddHandler(std::make_unique<TSettingsHandler>(
            port,
            std::array<quint8, 4>{quint8(own >> 24), quint8(own >> 16), quint8(own >> 8), quint8(own)}));
        if (!model.isEmpty())
            fake->SetModelCode(model.toLatin1());
        if (silent)
            fake->SetFaults({.Silent = true});
        std::printf("%s:%u%s\n", qPrintable(address), unsigned(port), silent ? " silent" : "");
    }
    std::fflush(stdout);
    return app.exec();
}
