#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The name query that data suppliers answer on UDP port 10000: the request carries a sequence number and a
// signal name, the reply echoes the number and gives the signal's address and count, or one bit of an
// address.

// Longest name a request can carry, in bytes of the single-byte code page.
constexpr int kMaxResolveNameBytes = 250;

// The request for `name` (little-endian sequence number, '!', length, the name in cp1251, 01 00); empty
// when the name does not fit.
QByteArray BuildResolveRequest(quint16 sequence, const QString& name);

// What an accepted reply says about the name.
struct TResolveAnswer
{
    quint16 Address = 0;
    quint16 Count = 0;
    // The raw bit byte: 0 for a range, otherwise a single bit whose number is the high nibble.
    quint8 BitByte = 0;

    bool IsBit() const { return BitByte != 0; }
    quint8 Bit() const { return quint8(BitByte >> 4); }
};

enum class TResolveReplyCheck {
    Accepted,
    // Too short, not a reply, another request's number or an answer no address range fits.
    Malformed,
    // A proper reply to this request that reports an error code instead of an answer.
    NameError,
};

// Checks a reply against its request; answer is filled when the reply is accepted, errorCode when the
// supplier reports an error.
TResolveReplyCheck CheckResolveReply(QByteArrayView request, QByteArrayView reply,
                                     TResolveAnswer* answer = nullptr, int* errorCode = nullptr);

// Bytes as upper-case hexadecimal pairs separated by single blanks: "01 0A FF".
QString HexDump(QByteArrayView bytes);

// Splits "supplier\name" at its first backslash; neither part is trimmed and the name keeps any further
// backslashes. False (and both parts untouched) for a text without a backslash.
bool SplitSupplierRef(const QString& text, QString& supplier, QString& name);
