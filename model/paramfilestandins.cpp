#include "model/paramfilestandins.h"

#include "model/binarystream.h"

namespace standin {

void WriteIec104Dat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(12);
}

void WriteIec101Dat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(9);
}

void WriteTm800aDat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(1);
}

void WriteTm512Dat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(3);
}

void WriteIcpDat(const TTervix&, TBinaryWriter& stream)
{
    stream.writeU16(1);
}

void WriteClientFiles(const TTervix&, TBinaryWriter& dataStream, TBinaryWriter& mapStream)
{
    dataStream.writeU16(2);
    mapStream.writeU16(1);
}

} // namespace standin
