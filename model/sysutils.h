#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <concepts>
#include <exception>
#include <span>
#include <type_traits>

// Errors carry the Russian message the user sees; what() gives the same text in UTF-8 for logs.
class Exception : public std::exception
{
public:
    explicit Exception(const QString& message);

    const QString& Message() const { return m_message; }
    const char* what() const noexcept override;

private:
    QString m_message;
    QByteArray m_utf8;
};

// A text that does not convert to the number or the format it was meant for.
class EConvertError : public Exception
{
public:
    explicit EConvertError(const QString& message) : Exception(message) {}
};

// A stream or file that ends early or holds something its reader cannot accept.
class EReadError : public Exception
{
public:
    explicit EReadError(const QString& message) : Exception(message) {}
};

// An index outside a list.
class EListError : public Exception
{
public:
    explicit EListError(const QString& message) : Exception(message) {}
};

// One argument of Format(): an integer of any width or a text.
class FormatArg
{
public:
    enum class Kind { Signed, Unsigned, Text };

    // bool is left out on purpose: Format("%d", flag) is almost always a mistake.
    template <std::integral T>
    requires(!std::same_as<T, bool>) FormatArg(T value)
        // Narrow integers count as 32-bit ones, so "%x" of a negative short prints eight digits.
        : m_bits(sizeof(T) < 4 ? 32 : int(sizeof(T) * 8))
    {
        if constexpr (std::is_signed_v<T>) {
            m_kind = Kind::Signed;
            m_signed = value;
        } else {
            m_kind = Kind::Unsigned;
            m_unsigned = value;
        }
    }
    FormatArg(const QString& value) : m_kind(Kind::Text), m_text(value) {}
    FormatArg(const char* value) : m_kind(Kind::Text), m_text(QString::fromUtf8(value)) {}

    Kind kind() const { return m_kind; }
    qint64 signedValue() const { return m_signed; }
    quint64 unsignedValue() const { return m_unsigned; }
    // The value's bits as an unsigned number of the argument's own width ("%u" and "%x" of -1).
    quint64 bitsValue() const;
    const QString& text() const { return m_text; }

private:
    Kind m_kind = Kind::Signed;
    int m_bits = 32;
    qint64 m_signed = 0;
    quint64 m_unsigned = 0;
    QString m_text;
};

// printf-like formatting with the class library's rules: "%" [index ":"] ["-"] [width] ["." precision] type,
// where type is d, u, x (upper-case digits either way) or s, in either letter case, and "%%" is a
// percent sign. Precision pads numbers with zeros and cuts texts. Digits never depend on the locale.
// A missing argument, an argument of the wrong kind or a malformed directive raises EConvertError;
// arguments left over are ignored.
QString FormatList(const QString& pattern, std::span<const FormatArg> args);

template <typename... Args> QString Format(const QString& pattern, const Args&... args)
{
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatList(pattern, list);
}

// A text from outside (a document, a parameter file, a datagram, a field the user typed) as a message
// quotes it: whole up to kQuotedTextMax characters, otherwise its first kQuotedTextMax characters and "…".
// A message box or a log line holding a megabyte of text would hold the window up for a minute.
inline constexpr qsizetype kQuotedTextMax = 60;
QString QuotedText(const QString& text);

// These remove every character below 33 (controls included), not only what QString::trimmed() does.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// Strict integer conversion: leading spaces, an optional sign, then decimal digits or "$" and hexadecimal
// digits (which may fill every bit: "$FFFFFFFF" is -1). Nothing may follow. The Str* forms raise
// EConvertError "'<text>' is not a valid integer value"; the Try* forms return false and leave out alone.
qint32 StrToInt(const QString& s);
bool TryStrToInt(QStringView s, qint32& out);
qint64 StrToInt64(const QString& s);
bool TryStrToInt64(const QString& s, qint64& out);
// The error the strict conversion raises for s.
EConvertError InvalidInteger(const QString& s);

// Case-insensitive comparison of whole texts (Cyrillic included), without trimming.
bool SameText(const QString& a, const QString& b);
int CompareText(const QString& a, const QString& b);

// The lines of a multi-line text as a string list takes them: a line ends at CR, LF or CR LF; a line break
// at the very end starts no further line, an empty text has no lines, and blank lines inside are kept.
QStringList TextLines(const QString& text);
