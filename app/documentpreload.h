#pragma once

#include <QString>

#include <sys/types.h>

#include <ctime>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class TTervixDoc;

// Reads the documents the window opens. The first, the one the program starts with, is read on a thread of
// its own while the window is built, so that opening it then waits only for what is left of the reading. That
// document is handed over only where its file is still the one that was read: same file, size and times,
// down to the change time, which no copy or restore of a file can put back; so is the error where that
// reading failed. Otherwise the file is read again the usual way.
class TDocumentPreload
{
public:
    // How a document is read from its file, here and beside the window alike.
    using Reader = std::function<void(TTervixDoc& document, const QString& fileName)>;

    // Starts reading fileName; does nothing more when it names no file. `read` replaces TDocument::Open.
    explicit TDocumentPreload(const QString& fileName, Reader read = {});
    ~TDocumentPreload();
    TDocumentPreload(const TDocumentPreload&) = delete;
    TDocumentPreload& operator=(const TDocumentPreload&) = delete;

    // The document in fileName: the one read beside the window where it may be, else read now, raising what
    // that reading raises. What was read beside is handed over once at most.
    std::unique_ptr<TTervixDoc> Open(const QString& fileName);

private:
    // What tells one state of a file from another.
    struct FileState
    {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec modified;
        timespec changed;
        bool operator==(const FileState& other) const;
    };
    static std::optional<FileState> stateOf(const QString& fileName);

    Reader m_read;
    QString m_fileName;
    FileState m_state{};
    // Its destructor waits for a reading still going.
    std::future<std::unique_ptr<TTervixDoc>> m_document;
};
