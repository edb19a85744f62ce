#include "model/document.h"

#include "model/proptable.h"
#include "model/streaming.h"

const TClassInfo& TDocument::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TDocument>(QStringLiteral("TDocument"), TPersistent::staticClassInfo()).build();
    return info;
}

void TDocument::ReaderError(const QString&, bool&) {}

void TDocument::SaveToFile(const QString& fileName)
{
    SaveComponentToTextFile(*this, fileName);
}

void TDocument::LoadFromFile(const QString& fileName)
{
    ReadComponentFile(*this, fileName, TStreamFormat::Auto,
                      [this](const QString& message, bool& handled) { ReaderError(message, handled); });
}

void TDocument::DoSave(const QString& fileName)
{
    SaveToFile(fileName);
    m_fileName = fileName;
    m_untitled = false;
    m_modified = false;
}

void TDocument::Open(const QString& fileName)
{
    Clear();
    LoadFromFile(fileName);
    m_fileName = fileName;
    m_untitled = false;
    m_modified = false;
}

void TDocument::New()
{
    Clear();
    m_untitled = true;
    m_modified = false;
}

const TClassInfo& TTervixDoc::staticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TTervixDoc>(QStringLiteral("TTervixDoc"), TDocument::staticClassInfo())
            .object("ControllerParameters", &TTervixDoc::m_controllerParameters)
            .object("Tervixs", &TTervixDoc::m_tervixs)
            .build();
    return info;
}

// Newer program versions add properties; an older one skips what it does not know.
void TTervixDoc::ReaderError(const QString&, bool& handled)
{
    handled = true;
}
