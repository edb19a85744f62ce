#include "model/streaming.h"

#include "model/streamingshared.h"

#include <QFile>

using namespace streaming_detail;

namespace {

const char kLineError[] = "%s on line %d";
const char kCannotOpen[] = "Cannot open file \"%s\". %s";

TStreamFormat detectFormat(const QByteArray& bytes)
{
    if (bytes.startsWith(kSignature))
        return TStreamFormat::Binary;
    if (bytes.isEmpty())
        return TStreamFormat::Auto;
    switch (bytes[0]) {
    case '\xFF':
        return TStreamFormat::Binary;
    case '\t':
    case '\v':
    case '\r':
    case ' ':
    case 'O':
    case 'o':
    case 'I':
    case 'i':
        return TStreamFormat::Text;
    default:
        return TStreamFormat::Auto;
    }
}

} // namespace

EParserError::EParserError(const QString& message, int line)
    : EReadError(Format(QString::fromLatin1(kLineError), message, line)), m_line(line)
{
}

void ReadComponentBytes(TPersistent& root, const QByteArray& bytes, TStreamFormat format,
                        const TReaderErrorHandler& onError)
{
    if (format == TStreamFormat::Auto)
        format = detectFormat(bytes);
    switch (format) {
    case TStreamFormat::Binary:
        ComponentReader(bytes, onError).readRoot(root);
        return;
    case TStreamFormat::Text:
        ComponentReader(convertTextToBinary(bytes), onError).readRoot(root);
        return;
    default:
        throw EReadError(QString::fromLatin1(kInvalidStreamFormat));
    }
}

TPersistent& ReadComponentFile(TPersistent& root, const QString& fileName, TStreamFormat format,
                               const TReaderErrorHandler& onError)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(Format(QString::fromLatin1(kCannotOpen), fileName, file.errorString()));
    // The first block tells the form. A text is converted as it is read; the binary form, which we never
    // write, is read whole.
    QByteArray bytes = file.read(kReadBlock);
    if (format == TStreamFormat::Auto)
        format = detectFormat(bytes);
    if (format == TStreamFormat::Text) {
        const QByteArray binary = convertTextToBinary(file, bytes, file.size());
        bytes.clear();
        file.close();
        ComponentReader(binary, onError).readRoot(root);
        return root;
    }
    bytes += file.readAll();
    file.close();
    ReadComponentBytes(root, bytes, format, onError);
    return root;
}
