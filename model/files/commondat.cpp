// common.dat: fixed values the firmware checks; nothing of the model goes into it.
#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/paramfile.h"
#include "model/tervix.h"

namespace {
constexpr quint16 kCommonDatVersion = 2;
// The firmware expects exactly these words in this order (10004 before 10003).
constexpr quint16 kCommonDatWords[] = {1, 10001, 10002, 10004, 10003, 0};
} // namespace

void TTervix::WriteCommonDat(TBinaryWriter& stream) const
{
    stream.writeU16(kCommonDatVersion);
    for (const quint16 word : kCommonDatWords)
        stream.writeU16(word);
}

void TTervix::ReadCommonDat(TDataFile& file)
{
    const quint32 version = file.ReadWord();
    requireMinVersion(version, kCommonDatVersion);
    file.skip(int(sizeof kCommonDatWords));
    requireMaxVersion(version, kCommonDatVersion);
}
