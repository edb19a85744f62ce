// Starts fake controllers for scripts and for trying the program by hand, inside the network jail:
//
//   fakecontrollers [--port N] [--silent] ADDRESS[=MODEL] ...
//
// Each ADDRESS (127.0.0.N) gets a fake answering the device server's queries on port N (30718 unless
// given) with MODEL as its model code (X5 unless given); --silent makes the fakes after it record but not
// answer. Every fake also answers the settings read and write, takes an IP set, answers the search's
// broadcasts on that port and takes the service commands on port 513, where a restart keeps it silent for
// three seconds. Runs until it is stopped; prints one line per fake when they listen.
#include "support/peers/fakecontroller.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/servicecommandhandler.h"
#include "support/peers/settingshandler.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

constexpr quint16 kServicePort = 513;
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
        if (!fake || !fake->HearBroadcasts(port) || !fake->AddHandler(std::move(service))) {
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
