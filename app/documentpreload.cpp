#include "app/documentpreload.h"

#include "model/document.h"

#include <QFileInfo>

TDocumentPreload::TDocumentPreload(const QString& fileName)
{
    const QFileInfo file(fileName);
    if (fileName.isEmpty() || !file.isFile())
        return;
    m_fileName = fileName;
    m_modified = file.lastModified();
    m_size = file.size();
    // The reader touches nothing but the document it builds and the file.
    m_document = std::async(std::launch::async, [fileName] {
        auto document = std::make_unique<TTervixDoc>();
        document->Open(fileName);
        return document;
    });
}

TDocumentPreload::~TDocumentPreload() = default;

std::unique_ptr<TTervixDoc> TDocumentPreload::Take(const QString& fileName)
{
    if (!m_document.valid())
        return nullptr;
    std::future<std::unique_ptr<TTervixDoc>> document = std::move(m_document);
    document.wait();
    const QFileInfo file(fileName);
    if (fileName != m_fileName || file.lastModified() != m_modified || file.size() != m_size)
        return nullptr;
    return document.get();
}
