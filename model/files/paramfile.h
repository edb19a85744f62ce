#pragma once

#include <QtGlobal>

// What every parameter file shares: its version word and the rule its reader follows. A reader first
// resets the part of the model the file describes, then reads the version; a version below the reader's
// minimum is refused at once, one above its maximum is applied as far as the reader understands it and
// then reported (a few readers refuse it before reading). The import takes a file only when its reader
// ends without an error, so a reader's failure changes nothing in the controller.

// Raises Exception "Неверная версия <version> (минимум <minimum>)" when version < minimum.
void requireMinVersion(quint32 version, quint32 minimum);
// Raises Exception "Неверная версия <version> (поддержана <maximum>)" when version > maximum.
void requireMaxVersion(quint32 version, quint32 maximum);

// The files older firmware reads in another version; the controller's parameter list picks one of each.
inline constexpr quint16 kModemDatVersion = 4;
inline constexpr quint16 kModemDatVersionOld = 2;
inline constexpr quint16 kKompasDatVersion = 12;
inline constexpr quint16 kKompasDatVersionOld = 8;
inline constexpr quint16 kAistDatVersion = 8;
// Old firmware reads aist.dat in its old layout, which carries this version.
inline constexpr quint16 kAistDatVersionOld = 2;
