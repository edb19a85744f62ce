#pragma once

#include <QString>
#include <QtGlobal>

class TTervix;

// A KOMPAS TM 1.1 signal of `supplier` named "device\kind\number" as its word address and bit:
// "D1\TS\g.b" (g 1..128, b 1..8) is StartingAddressTS + g - 1, bit b; "D1\TS\g" is StartingAddressTS + g,
// bit 0; "D1\TIT\n" (n from 1) is StartingAddressTIT + 2n, bit 0. The kinds may also be written in
// Cyrillic ("ТС", "ТИТ"), in either letter case. Anything else, or an address beyond 16 bits, is false.
bool ResolveKompasSignal(const TTervix& supplier, const QString& name, quint16& address, quint8& bit);

// Splits at the first backslash. Without one the result is false and both parts are empty.
bool SplitAtBackslash(const QString& text, QString& left, QString& right);
