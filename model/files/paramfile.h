#pragma once

#include "model/sysutils.h"

#include <QtGlobal>

// What every parameter file shares: its version word and the rule its reader follows. A reader first
// resets the part of the model the file describes, then reads the version; a version below the reader's
// minimum is refused at once, one above its maximum is applied as far as the reader understands it and
// then reported (a reader that reads nothing of a newer file refuses it). The import takes a file when its
// reader ends without an error or with ENewerVersion, so any other failure of a reader changes nothing in
// the controller: a controller with newer firmware keeps what this program understands of its files.

// A file newer than its reader, read as far as the reader understands it: what was read stands, and the
// message is reported.
class ENewerVersion : public Exception
{
public:
    explicit ENewerVersion(const QString& message) : Exception(message) {}
};

// Raises Exception "Неверная версия <version> (минимум <minimum>)" when version < minimum.
void requireMinVersion(quint32 version, quint32 minimum);
// Raises ENewerVersion "Неверная версия <version> (поддержана <maximum>)" when version > maximum. Called
// once everything the reader understands has been read.
void requireMaxVersion(quint32 version, quint32 maximum);
// The same message as an Exception that refuses the file, for a reader that reads nothing of a newer one.
void refuseNewerVersion(quint32 version, quint32 maximum);

// The files older firmware reads in another version; the controller's parameter list picks one of each.
inline constexpr quint16 kModemDatVersion = 4;
inline constexpr quint16 kModemDatVersionOld = 2;
inline constexpr quint16 kKompasDatVersion = 12;
inline constexpr quint16 kKompasDatVersionOld = 8;
inline constexpr quint16 kAistDatVersion = 8;
// Old firmware reads aist.dat in its old layout, which carries this version.
inline constexpr quint16 kAistDatVersionOld = 2;
