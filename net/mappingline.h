#pragma once

#include "model/sysutils.h"

#include <QString>

class TIECAddressEntry;

// A line of a signal list refused: which line (counted from 1), its text and what is wrong with it. The
// caller names the list and its controller, which only it knows.
class ESignalListLine : public Exception
{
public:
    ESignalListLine(int line, const QString& text, const QString& reason);

    int Line() const { return m_line; }
    const QString& Text() const { return m_text; }
    const QString& Reason() const { return m_reason; }

private:
    int m_line;
    QString m_text;
    QString m_reason;
};

// One line of a controller's signal list into a fresh IEC address map entry:
//     S: <address> = <supplier>\<name>[, I]     a status signal, I inverts it
//     T: <address> = <supplier>\<name>          a measured value
// each optionally followed by a comment after ' or //. A blank or comment-only line leaves the entry as it
// is, apart from the comment. Raises Exception naming what is wrong (not the line).
void ParseMappingLine(const QString& line, TIECAddressEntry& entry);
