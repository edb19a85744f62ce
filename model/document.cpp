#include "model/document.h"

#include "model/proptable.h"
#include "model/streaming.h"

#include <typeinfo>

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

// A large text is converted on a second thread while it is applied, so a text found broken on a late
// line has been applied in part. The document is then set back to what it was, which is simple while
// it holds nothing yet; a subclass may watch every skipped property, and so reads the text in turn.
void TTervixDoc::LoadFromFile(const QString& fileName)
{
    if (typeid(*this) != typeid(TTervixDoc) || m_controllerParameters.Count() != 0 ||
        m_tervixs.Count() != 0) {
        TDocument::LoadFromFile(fileName);
        return;
    }
    const QString name = Name();
    const int parametersId = m_controllerParameters.NextId();
    const int tervixId = m_tervixs.NextId();
    ReadDocumentFile(
        *this, fileName,
        [&] {
            m_controllerParameters.ClearTo(parametersId);
            m_tervixs.ClearTo(tervixId);
            SetName(name);
        },
        [this](const QString& message, bool& handled) { ReaderError(message, handled); });
}

// Newer program versions add properties; an older one skips what it does not know.
void TTervixDoc::ReaderError(const QString&, bool& handled)
{
    handled = true;
}
