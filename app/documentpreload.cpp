#include "app/documentpreload.h"

#include "model/document.h"

#include <QFile>

#include <sys/stat.h>

TDocumentPreload::TDocumentPreload(const QString& fileName, Reader read)
    : m_read(read ? std::move(read) : [](TTervixDoc& document, const QString& name) { document.Open(name); })
{
    // The state is taken before the reading begins: a change while it reads shows as one.
    const std::optional<FileState> state = fileName.isEmpty() ? std::nullopt : stateOf(fileName);
    if (!state)
        return;
    m_fileName = fileName;
    m_state = *state;
    // The reader touches nothing but the document it builds and the file.
    m_document = std::async(std::launch::async, [fileName, read = m_read] {
        auto document = std::make_unique<TTervixDoc>();
        read(*document, fileName);
        return document;
    });
}

TDocumentPreload::~TDocumentPreload() = default;

std::unique_ptr<TTervixDoc> TDocumentPreload::Open(const QString& fileName)
{
    if (m_document.valid()) {
        std::future<std::unique_ptr<TTervixDoc>> preloaded = std::move(m_document);
        preloaded.wait();
        // A file that did not change since that reading began gives what it gave then, a document or an
        // error: reading it again would only take as long and as much memory once more.
        if (fileName == m_fileName && stateOf(fileName) == m_state)
            return preloaded.get();
    }
    auto document = std::make_unique<TTervixDoc>();
    m_read(*document, fileName);
    return document;
}

bool TDocumentPreload::FileState::operator==(const FileState& other) const
{
    auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return device == other.device && inode == other.inode && size == other.size &&
           same(modified, other.modified) && same(changed, other.changed);
}

std::optional<TDocumentPreload::FileState> TDocumentPreload::stateOf(const QString& fileName)
{
    struct stat s = {};
    if (stat(QFile::encodeName(fileName).constData(), &s) != 0 || !S_ISREG(s.st_mode))
        return std::nullopt;
    return FileState{s.st_dev, s.st_ino, s.st_size, s.st_mtim, s.st_ctim};
}
