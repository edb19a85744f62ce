#include "net/ipaddress.h"

#include "model/helpers.h"
#include "model/sysutils.h"

#include <QNetworkInterface>

bool StrToIP4(const QString& text, std::array<quint8, 4>& bytes)
{
    QString rest = text;
    for (int i = 0; i < 3; ++i) {
        const qsizetype dot = rest.indexOf(u'.');
        if (dot < 0)
            return false;
        bytes[i] = quint8(StrToInt(rest.left(dot)));
        rest.remove(0, dot + 1);
    }
    bytes[3] = quint8(StrToInt(rest));
    return true;
}

QString IP4ToStr(const std::array<quint8, 4>& bytes)
{
    return IPBytesToStr(bytes);
}

bool IsValidHostIP(const QString& text)
{
    std::array<quint8, 4> bytes{};
    try {
        if (!StrToIP4(text, bytes))
            return false;
    } catch (const EConvertError&) {
        return false;
    }
    return bytes[0] != 0 && bytes[0] != 127 && bytes[3] != 0 && bytes[3] != 255;
}

void GetLocalIPs(QStringList& list)
{
    list.clear();
    for (const QNetworkInterface& netInterface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = netInterface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry& entry : netInterface.addressEntries()) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                list.append(entry.ip().toString());
        }
    }
}
