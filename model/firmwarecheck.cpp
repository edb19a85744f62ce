/*
 * Checks a firmware image against the controller model before loading, throwing Exception with a
 * message at the first mismatch and returning nothing on success. CheckRomFile first checks that
 * the image size is allowed for the model. CheckForLantronicsError then reads the header at offset
 * 4, an 'X' followed by the model's code digits, decodes those digits to a model and requires it
 * to equal the expected one. The check moves the stream's read position.
 */
#include "model/firmwarecheck.h"

#include "model/helpers.h"
#include "model/sysutils.h"

#include <QIODevice>

namespace {

const QString kWrongImageSize = QStringLiteral("Неверный формат файла конфигурации. Загрузка невозможна.");
const QString kUnknownController = QStringLiteral("Неизвестный формат тервикса. Загрузка невозможна.");
const QString kNoCode = QStringLiteral("CheckForLantronicsError: неизвестный подвид Тервикса");
const QString kNoModelText = QStringLiteral("CheckForLantronicsError: неизвестный подвид Тервикса: \"%s\"");
const QString kTooShort =
    QStringLiteral("CheckForLantronicsError: неверный размер у файла прошивки (%d < %d)");
const QString kUnreadable =
    QStringLiteral("CheckForLantronicsError: не удалось прочитать версию файла прошивки (%d < %d)");
const QString kNoX = QStringLiteral("CheckForLantronicsError: неверный формат файла прошивки (0x%x < 'X')");
const QString kUnknownImage = QStringLiteral("CheckForLantronicsError: неизвестный подвид файла прошивки");
const QString kMismatch =
    QStringLiteral("Несовпадение подвидов: подвид тервикса %s, подвид файла прошивки %s");

// Image sizes of 64 KiB and 128 KiB, in bytes.
constexpr qint64 kSmallImage = 65536;
constexpr qint64 kLargeImage = 131072;
// Where the header's "X" stands; the code digit follows it.
constexpr qint64 kHeaderOffset = 4;

} // namespace

void CheckRomFile(TTervixModel model, QIODevice& stream)
{
    const qint64 size = stream.size();
    // Models 1 and 3 take only the small image, and models 5 and 9 take either size. Any other
    // model is refused before the header is read.
    switch (model) {
    case TervixModel1:
    case TervixModel3:
        if (size != kSmallImage)
            throw Exception(kWrongImageSize);
        break;
    case TervixModel5:
    case TervixModel9:
        if (size != kSmallImage && size != kLargeImage)
            throw Exception(kWrongImageSize);
        break;
    default:
        throw Exception(kUnknownController);
    }
    CheckForLantronicsError(stream, model);
}

void CheckForLantronicsError(QIODevice& stream, TTervixModel model)
{
    QString code;
    if (!ModelToCode(model, code))
        throw Exception(kNoCode);
    QString modelText;
    if (!ModelToStr(model, modelText))
        throw Exception(Format(kNoModelText, QuotedText(code)));

    const qint64 size = stream.size();
    if (size < code.size() + 1)
        throw Exception(Format(kTooShort, size, int(code.size()) + 1));
    stream.seek(kHeaderOffset);
    char x = 0;
    const qint64 gotX = stream.read(&x, 1);
    // read returns -1 on a device error, and qMax keeps the count in the message at 0 or more.
    if (gotX < 1)
        throw Exception(Format(kUnreadable, qMax<qint64>(gotX, 0), 1));
    if (x != 'X')
        throw Exception(Format(kNoX, quint8(x)));
    // Reads as many bytes as the model's code has characters, right after the 'X', and decodes
    // them as Latin-1.
    const QByteArray digits = stream.read(code.size());
    if (digits.size() < code.size())
        throw Exception(Format(kUnreadable, int(digits.size()), int(code.size())));

    const TTervixModel imageModel = CodeToModel(QString::fromLatin1(digits));
    if (imageModel == TervixModelUnknown)
        throw Exception(kUnknownImage);
    if (imageModel != model) {
        QString imageText;
        ModelToStr(imageModel, imageText);
        throw Exception(Format(kMismatch, modelText, imageText));
    }
}
