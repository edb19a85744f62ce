#pragma once

#include <QString>

class TIECAddressEntry;

// One line of a controller's signal list into a fresh IEC address map entry:
//     S: <address> = <supplier>\<name>[, I]     a status signal, I inverts it
//     T: <address> = <supplier>\<name>          a measured value
// each optionally followed by a comment after ' or //. A blank or comment-only line leaves the entry as it
// is, apart from the comment. Raises Exception naming what is wrong (not the line).
void ParseMappingLine(const QString& line, TIECAddressEntry& entry);
