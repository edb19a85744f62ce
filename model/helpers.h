#pragma once

#include "model/tervixmodel.h"

#include <QChar>
#include <QString>
#include <QStringList>

#include <array>

// Two upper-case hexadecimal digits, high nibble first.
QString ByteToHex(quint8 value);

// Pairs of hexadecimal characters read from the right, the last pair being the least significant byte;
// a space between pairs is skipped and a character that is not a hexadecimal digit counts as 0.
// The fifth and later bytes wrap round onto the low bits again (shifts are taken modulo 32).
qint32 HexToInt(const QString& s);

bool IsHexDigit(QChar c);
// True for an empty text.
bool IsHexString(const QString& s);

// The Russian plural form for n: one for 1, 21, 31..., few for 2-4, 22-24..., many otherwise (11-20
// included). The form may hold "%d" or "%u" for n, or nothing, in which case it is returned as it is.
QString FormatPlural(qint32 n, const QString& many, const QString& one, const QString& few);

// The pieces of s between delimiters, with empty ones kept except a last one; s is left holding the last
// piece.
QStringList SplitString(QChar delimiter, QString& s);

// A caption split into its leading (numberFirst) or trailing run of digits and the rest, for natural sorting.
// Never throws: a digit run too large for 32 bits counts as 2147483647.
void SplitNameNumber(const QString& caption, QString& name, qint32& number, bool& numberFirst);

// Natural order of split captions: captions beginning with a number go last; names compare ignoring case.
int CompareNameNumber(const QString& name1, qint32 number1, bool first1, const QString& name2, qint32 number2,
                      bool first2);

// A decimal number typed with the user's decimal separator, or with a point or a comma instead of it.
// Group separators, infinities and NaN are refused. value is written only on success.
bool TryStrToFloatAnySep(const QString& s, double& value);

// A dotted IPv4 address into four bytes, first number first. Raises Exception naming the whole text when a
// part is missing, is not a number or is outside 0..255; bytes stored before the bad part stay stored.
void StrToIPBytes(const QString& s, std::array<quint8, 4>& bytes);
QString IPBytesToStr(const std::array<quint8, 4>& bytes);

// IEC 60870-5 information-object address as the pages show it; 0 means "не назначен" (not assigned).
// StrToIecAddr raises EConvertError for a text that is not an integer; values below 1 read as 0.
quint32 StrToIecAddr(const QString& s);
QString IecAddrToStr(quint32 address);

// The model's text and firmware code digit. Both return false, leaving the text as it was, for a value they
// have no text for.
bool ModelToStr(TTervixModel model, QString& text);
bool ModelToCode(TTervixModel model, QString& code);
TTervixModel CodeToModel(const QString& code);
