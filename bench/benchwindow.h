#pragma once

#include "app/trxframe.h"

#include <QCoreApplication>
#include <QHostAddress>

#include <memory>

// The main window as a benchmark measures it: on an empty document without searching for controllers, and
// with nothing sent beyond loopback.
class QuietStartFrame : public TTrxFrame
{
protected:
    void acDeviceSearchExecute() override {}
};

// Shows the window at a fixed size; its online watch ticks every onlineIntervalMs (a long interval keeps the
// ticks out of what is measured).
inline std::unique_ptr<TTrxFrame> openBenchWindow(int onlineIntervalMs)
{
    auto frame = std::make_unique<QuietStartFrame>();
    frame->NetSettings().SendGuard = [](const QHostAddress& address) { return address.isLoopback(); };
    frame->NetSettings().BroadcastAddress = QStringLiteral("127.255.255.255");
    frame->NetSettings().OnlineIntervalMs = onlineIntervalMs;
    frame->Init();
    frame->resize(900, 700);
    frame->show();
    QCoreApplication::processEvents();
    return frame;
}
