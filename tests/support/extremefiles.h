#pragma once

// Parameter files as a controller could send them back, with every field its reader takes at the lowest or
// at the highest value that reads back and writes out unchanged. The fields are found by reading: each read
// of a reader is one field, whatever file it is, so a new field of a file is swept without a word here.
//
//   TTervixCollection controllers;
//   TTervix& t = *controllers.Add();
//   fillEveryParamBlock(t);
//   const TParamFiles highest = extremeParamFiles(t, true);
//   TTervix& readBack = *controllers.Add();
//   EXPECT_EQ(importParamFiles(readBack, highest), QStringList{});
//   EXPECT_EQ(differingFiles(highest, writeParamFiles(readBack)), QStringList{});

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <random>
#include <vector>

class TTervix;

// The parameter files of one controller by name, client.dat and client.map included.
using TParamFiles = QMap<QString, QByteArray>;

// Every file as the controller is sent it; a writer's refusal comes out as its Exception.
TParamFiles writeParamFiles(TTervix& t);

// Imports the files as "Считать параметры" does; the lines the import logs (none when every file is taken).
QStringList importParamFiles(TTervix& t, const TParamFiles& files);

// The names of the files that differ between a and b, each with the first offset that differs.
QStringList differingFiles(const TParamFiles& a, const TParamFiles& b);

// Starts from the files of t, as a controller that read them writes them, and sets each field of each file in
// turn, in import order, to the lowest (or highest) value with which all the files still import without a
// word and write out byte for byte as they were read: a field that shapes the file (a version, a count, a
// length) keeps its value, as any other one reads another layout. t must belong to a document that holds what
// its client.dat names; each check reads the files into a new controller of that document.
TParamFiles extremeParamFiles(TTervix& t, bool highest);

// Files as a controller could send them back, drawn from seed: starting from the files of t as a controller
// that read them writes them, each field of each file in turn gets a value drawn from the ends, small numbers
// and any bit pattern, kept when every file still imports and writes out byte for byte; a field two files
// carry moves in both, as the writer writes it, and a count that shortens its file is kept now and then, with
// the fields after it found again. The same seed gives the same files; t as for extremeParamFiles.
TParamFiles randomParamFiles(TTervix& t, quint64 seed);

// A single-precision real of random bits, any finite one, as a double: what a controller may hold in a real.
double finiteSingle(std::mt19937& random);

// The pieces of the generator, for a caller that picks the values itself (a fuzz target): the files of t as
// a controller that read them writes them; the fields their readers read, file by file in import order;
// one field set to a value (a file too short for it is left as it is); and files as a controller holding
// them writes them back, when they import and those written import and write back unchanged.
struct ParamField
{
    QString file;
    qsizetype offset;
    int width;
};
TParamFiles readBackParamFiles(TTervix& t);
std::vector<ParamField> paramFields(TTervix& t, const TParamFiles& files);
QByteArray withParamField(const QByteArray& bytes, const ParamField& field, quint64 value);
std::optional<TParamFiles> settledParamFiles(TTervix& t, const TParamFiles& files);
