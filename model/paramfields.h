#pragma once

#include <QtGlobal>

class TBinaryWriter;

// Field checks the parameter-file writers and readers share. A value that does not fit the field it goes
// into is refused with a message naming the field and its range; it is never cut to its low bits, since
// the controller would then work with a value nobody entered.

inline constexpr quint32 kMillisecondsPerSecond = 1000;

// The one-byte count in front of a list. Raises "Число элементов <list> (<count>) вне диапазона от 0 до 255".
void writeCount8(TBinaryWriter& stream, qsizetype count, const char* list);
// The value itself when it is at most `maximum`. Raises "Значение <field> (<value>) вне диапазона от 0 до
// <maximum>" otherwise.
quint32 requireAtMost(quint64 value, quint32 maximum, const char* field);
// A time kept in seconds as the milliseconds a 32-bit field carries.
quint32 secondsToMs(quint32 seconds, const char* field);
