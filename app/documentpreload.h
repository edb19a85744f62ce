#pragma once

#include <QDateTime>
#include <QString>

#include <future>
#include <memory>

class TTervixDoc;

// Reads a document on a thread of its own, so that the window can be built meanwhile: opening the document
// the program starts with then waits only for what is left of the reading. The document read is handed over
// only while its file is as it was when the reading began; otherwise the caller reads the file itself.
class TDocumentPreload
{
public:
    // Starts reading fileName; does nothing when it names no file.
    explicit TDocumentPreload(const QString& fileName);
    ~TDocumentPreload();
    TDocumentPreload(const TDocumentPreload&) = delete;
    TDocumentPreload& operator=(const TDocumentPreload&) = delete;

    // The document read from fileName, or null when this preload read no such file or the file has changed
    // since; raises what the reading raised. The preload is over either way.
    std::unique_ptr<TTervixDoc> Take(const QString& fileName);

private:
    QString m_fileName;
    QDateTime m_modified;
    qint64 m_size = -1;
    // Its destructor waits for a reading still going.
    std::future<std::unique_ptr<TTervixDoc>> m_document;
};
