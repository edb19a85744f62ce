#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// Dotted IPv4 text and its four bytes, first number first.

// Reads "a.b.c.d" into bytes. False when the text has fewer than three dots (the bytes read so far stay
// written). Each part goes through the strict integer conversion, which raises EConvertError for a part
// that is not a number (an empty one too); a number keeps only its low 8 bits, so "1.2.3.256" gives
// 01 02 03 00.
bool StrToIP4(const QString& text, std::array<quint8, 4>& bytes);
QString IP4ToStr(const std::array<quint8, 4>& bytes);

// An address a controller can have: it reads as four numbers, the first is neither 0 nor 127 and the last
// is neither 0 nor 255. A text that does not read as an address is not valid.
bool IsValidHostIP(const QString& text);

// Replaces the list's contents with the IPv4 addresses of the computer's network interfaces that are up
// and running, loopback left out.
void GetLocalIPs(QStringList& list);

// What GetLocalIPs needs to know of one network interface.
struct TLocalInterface
{
    bool Up = false;
    bool Running = false;
    bool Loopback = false;
    QList<QHostAddress> Addresses;
};
// The choice GetLocalIPs makes, over the interfaces given in the system's order.
QStringList LocalIPsOf(const QList<TLocalInterface>& interfaces);
