#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

// Windows-1251, the code page of parameter files, datagrams and the COB archive. A character the code page
// cannot hold is written as '?' (Qt's own codec would write 0x1A). The unassigned byte 0x98 reads as U+0098
// and U+0098 writes back as 0x98, so every byte sequence survives a round trip.
QByteArray ToCp1251(const QString& s);
QString FromCp1251(const QByteArray& bytes);
char ToCp1251Char(QChar c);
QChar FromCp1251Char(char c);
