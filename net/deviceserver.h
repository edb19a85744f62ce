#pragma once

#include "model/tervixmodel.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The datagrams of a controller's device server (its network module's configuration port): the requests
// the program sends and the checks its replies must pass. Every datagram starts with a four-byte header
// whose last byte names the message; addresses are four bytes, first number first.

using TIP4Bytes = std::array<quint8, 4>;
using TMacBytes = std::array<quint8, 6>;

// Length of a settings reply and of a settings write built from the default body.
inline constexpr int kSettingsMessageSize = 124;
// The IP set message.
inline constexpr int kIPSetMessageSize = 20;
// A reply that carries a MAC address is at least this long (the MAC sits in bytes 24..29).
inline constexpr int kMacReplyMinSize = 30;
// The connection test's reply is exactly this long.
inline constexpr int kTestReplySize = 124;

// --- Requests
// The query of one controller (online poll, IP change, MAC read): 00 01 00 F6.
QByteArray QueryRequest();
// The query the search broadcasts: 00 00 00 F6.
QByteArray BroadcastQueryRequest();
// The connection test: 00 00 00 F8.
QByteArray TestRequest();
// The settings read: 00 01 00 E0.
QByteArray SettingsReadRequest();
// The settings write: header 00 00 00 C0, then bytes 4.. of the stored settings reply (of the default body
// when nothing is stored), with the address, the host bits of the mask and the gateway written over.
QByteArray SettingsWriteRequest(const QByteArray& storedReply, const TIP4Bytes& ip, const TIP4Bytes& mask,
                                const TIP4Bytes& gateway);
// The settings body the write uses when no reply was stored, as a whole 124-byte message.
QByteArray DefaultSettingsMessage();
// The IP set: 00 00 00 FC, "IP-SETUP", 00 00, the last two bytes of the MAC, the new address.
QByteArray IPSetRequest(const TMacBytes& mac, const TIP4Bytes& ip);

// --- Reply checks
// The connection test's reply: exactly 124 bytes with F9 in byte 3.
bool IsTestReply(const QByteArray& reply);
// A reply to a query that carries the MAC: at least 30 bytes, starting 00 00 00 F7.
bool IsMacReply(const QByteArray& reply);
// An answer to the search's broadcast: 30 to 254 bytes, starting 00 00 00 or 00 01 00, then F7.
bool IsSearchReply(const QByteArray& reply);
// The settings read's reply: at least 124 bytes, starting 00 00 00 D0.
bool IsSettingsReply(const QByteArray& reply);
// Only a settings reply shorter than 126 bytes is kept as the body of a later write.
bool IsStorableSettingsReply(const QByteArray& reply);
// The settings write's acknowledgement: at least 4 bytes, starting 00 00 00 B0.
bool IsSettingsWriteReply(const QByteArray& reply);

// --- Reply fields
// The two characters of the model code in bytes 8..9; nothing when the reply is shorter than 10 bytes.
std::optional<QString> ReplyModelCode(const QByteArray& reply);
// "X1", "X2", "X5", "X9" in either letter case; any other text is the unknown model.
TTervixModel ModelOfCode(const QString& code);
// The model a reply names; nothing when it is too short to name one.
std::optional<TTervixModel> ReplyModel(const QByteArray& reply);
// Bytes 24..29; the reply must be at least 30 bytes long (raises EReadError otherwise).
TMacBytes ReplyMac(const QByteArray& reply);
// "02-00-00-0C-1F-2E": upper-case hex pairs joined by "-".
QString MacToText(const TMacBytes& mac);

// The fields of a settings reply the program shows.
struct TDeviceSettings
{
    TIP4Bytes IP{};
    quint8 HostBits = 0; // bits of the address that are not the network's
    TIP4Bytes Gateway{};
};
// Raises EReadError when the reply is shorter than the fields.
TDeviceSettings ReadSettingsReply(const QByteArray& reply);
// 32 minus the number of one bits of the mask, which is what a settings write carries.
quint8 MaskHostBits(const TIP4Bytes& mask);
