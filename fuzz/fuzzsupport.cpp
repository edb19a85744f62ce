/*
 * Gives the fuzz targets their shared steps: cutting raw input into named parameter files,
 * importing them into a controller, and writing back everything a document produces.
 * ParamFileNames supplies the names that OneNamedFile and SplitIntoFiles pick by byte value, and
 * ArchiveFiles reads those names back out of a written archive. ReadDocumentAndWriteAgain feeds a
 * loaded document to WriteEverything. A writer that throws counts as a normal refusal. A broken
 * invariant goes to Finding, which aborts so that the fuzzer keeps the input.
 */
#include "fuzz/fuzzsupport.h"

#include "model/binarystream.h"
#include "model/files/clientdat.h"
#include "model/files/datafile.h"
#include "model/files/downloadedparams.h"
#include "model/streaming.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

const std::vector<QString>& ParamFileNames()
{
    // Built once from a freshly added controller, so the names do not depend on any input; the
    // written bytes are thrown away and only each file's name is kept.
    static const std::vector<QString> names = [] {
        std::vector<QString> list;
        TTervixCollection tervixs;
        TTervix& tervix = *tervixs.Add();
        for (int index = 0; index < tervix.GetParamFileCount(); ++index) {
            QString name;
            TBinaryWriter ignored;
            tervix.GetParamFile(index, name, false, ignored);
            list.push_back(name);
        }
        list.push_back(QStringLiteral("client.dat"));
        list.push_back(QStringLiteral("client.map"));
        return list;
    }();
    return names;
}

std::pair<QString, QByteArray> OneNamedFile(const uint8_t* data, size_t size)
{
    const std::vector<QString>& names = ParamFileNames();
    if (size == 0)
        return {names.front(), QByteArray()};
    // The first byte is taken modulo the name count, so every byte value names a file; with 21
    // names, a first byte of 23 picks index 2. Empty input gives the first name with no bytes.
    return {names[data[0] % names.size()],
            QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1))};
}

TNamedFiles SplitIntoFiles(const uint8_t* data, size_t size)
{
    const std::vector<QString>& names = ParamFileNames();
    TNamedFiles files;
    size_t at = 0;
    while (at < size) {
        const QString& name = names[data[at++] % names.size()];
        size_t length = 0;
        if (at < size)
            length = data[at++];
        if (at < size)
            length |= size_t(data[at++]) << 8;
        // Short input is clamped rather than rejected: the bytes 5, 3, 0, 'a', 'b' declare length
        // 3, but only 2 bytes remain, so the file is "ab". A missing length byte counts as 0.
        length = std::min(length, size - at);
        const QByteArray bytes(reinterpret_cast<const char*>(data + at), qsizetype(length));
        at += length;
        // Dropping the earlier file keeps at most one entry per name, with the latest one last.
        std::erase_if(files, [&](const auto& file) { return file.first == name; });
        files.emplace_back(name, bytes);
    }
    return files;
}

TNamedFiles ArchiveFiles(const QByteArray& archive)
{
    TNamedFiles files;
    try {
        TBinaryReader directory(archive);
        if (directory.readBytes(4) != "CoB1")
            Finding("archive without its signature");
        // Each directory entry is a name length, a 16-bit size, a 32-bit offset and the name; a
        // zero name length ends the directory.
        while (const quint8 length = directory.readU8()) {
            const quint16 size = directory.readU16();
            const quint32 offset = directory.readU32();
            const QString name = QString::fromLatin1(directory.readBytes(length));
            TBinaryReader block(archive, int(offset));
            files.emplace_back(name, block.readBytes(size));
        }
    } catch (const Exception& e) {
        // Any read past the end of the archive lands here; Finding never returns, so the files are
        // only returned when the whole directory fits.
        Finding("archive directory does not fit its bytes", e.Message());
    }
    return files;
}

QStringList ImportFiles(TTervix& tervix, const TNamedFiles& files)
{
    TDownloadedParams params;
    for (const auto& [name, bytes] : files)
        params.Add(name, std::make_unique<TDataFile>(bytes));
    QStringList log;
    // The log collects the import's complaints; an empty log means every file was taken.
    tervix.LoadDownloadedParams(params, &log);
    return log;
}

void WriteEverything(TTervixDoc& doc)
{
    const QByteArray text = ComponentToText(doc);
    if (!text.endsWith("end\r\n"))
        Finding("document text without its last line");
    // One index over all controllers is shared by the client-file and archive writers of each
    // controller.
    const TControllerIndex controllers(&doc.Tervixs());
    for (int i = 0; i < doc.Tervixs().Count(); ++i) {
        TTervix& tervix = *doc.Tervixs()[i];
        for (int index = 0; index < tervix.GetParamFileCount(); ++index) {
            for (const bool oldFormat : {false, true}) {
                QString name;
                TBinaryWriter stream;
                try {
                    // Both the new and the old format of each numbered file are produced; an
                    // exception is a refusal the user would see, not a finding.
                    tervix.GetParamFile(index, name, oldFormat, stream);
                } catch (const Exception&) {
                }
            }
        }
        try {
            TBinaryWriter data;
            TBinaryWriter map;
            tervix.WriteClientFiles(data, map, &controllers);
        } catch (const Exception&) {
        }
        try {
            TBinaryWriter archive;
            tervix.SaveParamArchive(archive, false, &controllers);
        } catch (const Exception&) {
        }
    }
}

void ReadDocumentAndWriteAgain(const uint8_t* data, size_t size, TStreamFormat format)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // Each pass starts with a fresh document. The lenient pass lets the document skip what it
    // cannot apply, and the strict pass has no handler. A read that throws skips writing for that
    // pass only.
    for (const bool lenient : {true, false}) {
        TTervixDoc doc;
        TReaderErrorHandler handler;
        if (lenient)
            handler = [&doc](const QString& message, bool& handled) { doc.ReaderError(message, handled); };
        try {
            ReadComponentBytes(doc, bytes, format, handler);
        } catch (const Exception&) {
            continue;
        }
        WriteEverything(doc);
    }
}

void Finding(const char* what, const QString& detail)
{
    std::fprintf(stderr, "FINDING: %s%s%s\n", what, detail.isEmpty() ? "" : ": ", qPrintable(detail));
    std::abort();
}
