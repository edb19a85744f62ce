#pragma once

#include "model/binarystream.h"

#include <QByteArray>

// One parameter file as the controller sent it back, read from the front. Every read is checked: a file
// that ends early raises EReadError "Stream read error", which the import logs for that file alone.
class TDataFile : public TBinaryReader
{
public:
    explicit TDataFile(const QByteArray& data = QByteArray()) : TBinaryReader(data) {}

    quint32 ReadByte() { return readU8(); }
    quint32 ReadWord() { return readU16(); }
    quint32 ReadDWord() { return readU32(); }
};
