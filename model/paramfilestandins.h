#pragma once

#include <QtGlobal>

class TBinaryWriter;
class TTervix;

// Parameter files whose own writer and reader are not built yet. Each stand-in writes only the file's
// version word, so the archive already has every entry in its place; nothing is imported from these
// files (their rows in the import list of model/paramfile.cpp have no reader). When a file's unit
// arrives, point its rows in both lists of model/paramfile.cpp at the real writer and reader and delete
// its stand-in here.
namespace standin {

void WriteIec104Dat(const TTervix& tervix, TBinaryWriter& stream);
void WriteIec101Dat(const TTervix& tervix, TBinaryWriter& stream);
void WriteTm800aDat(const TTervix& tervix, TBinaryWriter& stream);
void WriteTm512Dat(const TTervix& tervix, TBinaryWriter& stream);
void WriteIcpDat(const TTervix& tervix, TBinaryWriter& stream);
// client.dat and client.map, the last two entries of the archive.
void WriteClientFiles(const TTervix& tervix, TBinaryWriter& dataStream, TBinaryWriter& mapStream);

} // namespace standin
