/*
 * Converts between dotted IPv4 text and four bytes, decides which addresses a controller may have,
 * and lists the computer's own IPv4 addresses by copying the system's interfaces into plain
 * records that LocalIPsOf then filters.
 */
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
    // Whatever remains is the last part, dots included, so "1.2.3.4.5" reaches the conversion as
    // "4.5".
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
    QList<TLocalInterface> interfaces;
    for (const QNetworkInterface& netInterface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = netInterface.flags();
        TLocalInterface& local = interfaces.emplace_back();
        local.Up = flags.testFlag(QNetworkInterface::IsUp);
        local.Running = flags.testFlag(QNetworkInterface::IsRunning);
        local.Loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry& entry : netInterface.addressEntries())
            local.Addresses.append(entry.ip());
    }
    // The flags and addresses are read into records here, and the choice itself is left to
    // LocalIPsOf.
    list = LocalIPsOf(interfaces);
}

QStringList LocalIPsOf(const QList<TLocalInterface>& interfaces)
{
    QStringList list;
    for (const TLocalInterface& local : interfaces) {
        if (!local.Up || !local.Running || local.Loopback)
            continue;
        for (const QHostAddress& address : local.Addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol)
                list.append(address.toString());
        }
    }
    return list;
}
