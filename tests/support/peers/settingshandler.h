#pragma once

#include "support/peers/fakehandler.h"

#include <QByteArray>
#include <QMutex>

#include <array>

// The device server's network settings: the settings read (00 01 00 E0) gets a 124-byte reply 00 00 00 D0
// with the fake's address, host bits and gateway (the fake's own 127.0.0.N unless told to report another);
// a settings write (00 00 00 C0) takes the new values and is acknowledged with 00 00 00 B0; an IP set
// (00 00 00 FC "IP-SETUP") changes the reported address when its MAC bytes are the fake's, without answer.
// The bytes the program does not read are filled with a pattern, so a test sees whether a write kept them.
class TSettingsHandler : public TFakeHandler
{
public:
    TSettingsHandler(quint16 port, const std::array<quint8, 4>& ownAddress);

    bool Handle(TFakeController& fake, const TFakeDatagram& request) override;

    // The settings reply as the fake would send it now.
    QByteArray SettingsReply() const;
    void SetReportedIp(const std::array<quint8, 4>& ip);
    std::array<quint8, 4> ReportedIp() const;
    void SetHostBits(quint8 bits);
    quint8 HostBits() const;
    std::array<quint8, 4> Gateway() const;

private:
    mutable QMutex m_mutex;
    QByteArray m_reply; // the settings the fake holds, as its reply
};
