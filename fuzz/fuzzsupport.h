#pragma once

#include "model/document.h"
#include "model/streaming.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// What the fuzz targets share: cutting one input into named parameter files, and writing a document and
// its controllers' files the way saving and a download to the controller do, so that a state a reader
// lets in and a writer cannot cope with shows up as a finding too.

using TNamedFiles = std::vector<std::pair<QString, QByteArray>>;

// The 21 names a controller's set of parameter files may hold, in archive order: the numbered files, then
// client.dat and client.map.
const std::vector<QString>& ParamFileNames();

// The input as one file under one of the names: the first byte picks the name (modulo their count), the
// rest is the file.
std::pair<QString, QByteArray> OneNamedFile(const uint8_t* data, size_t size);

// The input as a set of files, each one byte that picks its name, two bytes of length (low byte first; cut
// short at the end of the input), then its bytes. A later file of the same name replaces the earlier one.
TNamedFiles SplitIntoFiles(const uint8_t* data, size_t size);

// The files of an archive the program wrote, by name (aborts on a directory that does not fit the bytes).
TNamedFiles ArchiveFiles(const QByteArray& archive);

// Imports the files into the controller as a download does; returns the log.
QStringList ImportFiles(TTervix& tervix, const TNamedFiles& files);

// Writes everything the program writes from a document: its text, then for every controller each numbered
// file in both variants, the client files and the archive. A writer's refusal (Exception) is what the
// user sees as a message and no finding.
void WriteEverything(TTervixDoc& doc);

// Reads the input as a document in the given form, with the document's own handler (which skips what it
// cannot apply) and with none (the first such property ends the load); whatever loads is written again.
void ReadDocumentAndWriteAgain(const uint8_t* data, size_t size, TStreamFormat format);

// Ends the run with the message: libFuzzer keeps the input as a finding.
[[noreturn]] void Finding(const char* what, const QString& detail = QString());
