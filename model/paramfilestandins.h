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

void WriteSubscrDat(const TTervix& tervix, TBinaryWriter& stream);
void WriteKompasDat(const TTervix& tervix, TBinaryWriter& stream, quint16 version);
void WriteModbusDat(const TTervix& tervix, TBinaryWriter& stream);
void WriteAistDat(const TTervix& tervix, TBinaryWriter& stream, quint16 version);
void WriteGranitDat(const TTervix& tervix, TBinaryWriter& stream);
void WriteGranKpDat(const TTervix& tervix, TBinaryWriter& stream);
void WriteTk113Dat(const TTervix& tervix, TBinaryWriter& stream);
void WriteKonusDat(const TTervix& tervix, TBinaryWriter& stream);
void WriteKonPuDat(const TTervix& tervix, TBinaryWriter& stream);
void WriteModbusTcpDat(const TTervix& tervix, TBinaryWriter& stream);

} // namespace standin
