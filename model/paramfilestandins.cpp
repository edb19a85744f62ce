/*
 * Each writer in namespace standin ignores the TTervix it is given and writes a single 16-bit
 * word, the one the header calls the file's version. Most write a fixed number; WriteKompasDat and
 * WriteAistDat write the version argument the caller passes in.
 */
#include "model/paramfilestandins.h"

#include "model/binarystream.h"

namespace standin {

void WriteSubscrDat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(1);
}

void WriteKompasDat(const TTervix&, TBinaryWriter& stream, quint16 version)
{
    stream.writeU16(version);
}

void WriteModbusDat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(1);
}

void WriteAistDat(const TTervix&, TBinaryWriter& stream, quint16 version)
{
    stream.writeU16(version);
}

void WriteGranitDat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(6);
}

void WriteGranKpDat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(2);
}

void WriteTk113Dat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(3);
}

void WriteKonusDat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(3);
}

void WriteKonPuDat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(1);
}

void WriteModbusTcpDat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(1);
}

} // namespace standin
