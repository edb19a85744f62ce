#pragma once

#include "net/deviceserver.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The checks and texts of the network settings a user enters for a controller (address, mask, gateway):
// what makes them acceptable, what the user is asked before they are written and what is suggested.

// Exactly four parts separated by "."; each part converts with the strict integer conversion to 0..255.
// Never raises: a part that is not a number (an empty one too) makes it fail.
bool TryParseIP4Strict(const QString& text, TIP4Bytes& bytes);

// Ones from the left, then zeros: 255.255.255.255 and 0.0.0.0 are masks, 255.255.0.255 is not.
bool IsContiguousMask(const TIP4Bytes& mask);

// The dotted mask whose lowest hostBits bits are clear ("255.255.255.0" for 8); empty from 32 on, where
// a controller has no network part.
QString HostBitsToMask(int hostBits);

// Which of the two write buttons a check or a question is for.
enum class TIpWrite { IpOnly, All };

// What the user typed for the three settings.
struct TIpSettingsTexts
{
    QString Ip;
    QString Mask;
    QString Gateway;
};

// The outcome of checking the new settings before the gateway question.
struct TIpSettingsCheck
{
    QString Errors;     // one line per refused value; empty when all passed
    bool IpBad = false; // values shown in red
    bool MaskBad = false;
    bool GatewayBad = false;
    bool AskGateway = false; // everything passed, but the gateway is no host address: ask the user
    QString GatewayText;     // the trimmed gateway text, for the question
    TIP4Bytes Ip{};
    TIP4Bytes Mask{};
    TIP4Bytes Gateway{};
};

// Parses the trimmed texts; the mask and the gateway only for "Записать всё".
TIpSettingsCheck CheckNewIpSettings(const TIpSettingsTexts& wanted, TIpWrite write);
// The question for a gateway that is no host address, and the error when the user does not confirm it.
QString GatewayQuestion(const QString& gateway);
QString GatewayError(const QString& gateway);
// The message that lists the refused values.
QString InvalidSettingsMessage(const QString& errors);

// The question before a write: the changed values, or whether to write unchanged ones anyway.
QString ConfirmationText(const TIpSettingsTexts& current, const TIpSettingsTexts& wanted, TIpWrite write);

// The address suggested for a controller: the computer's first address with its last number one higher,
// or 192.168.0.201 when there is no address or that number is 254 or more.
QString SuggestNewIp(const QStringList& localAddresses);
extern const QString kSuggestedMask;

// A reply checked against the length and the first four bytes it must have.
enum class TReplyCheck { None = 0, WrongLength = 1, WrongFormat = 2, Accepted = 3 };
TReplyCheck CheckReply(const QByteArray& reply, int minLength, const QByteArray& header);
