/*
 * Checks the ROM-file checks by wrapping byte arrays in read-only QBuffers and comparing the
 * message of any thrown Exception with an expected string, where an empty string means the check
 * passed. Image builds test images of filler bytes with chosen header bytes at offsets 4 and 5.
 * The table test runs CheckRomFile per model, and the second test calls the header check directly
 * on streams too short for the size rule.
 */
#include "model/firmwarecheck.h"

#include "model/sysutils.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// An image of size bytes whose bytes 4 and 5 are given.
QByteArray image(int size, char at4 = 'X', char at5 = '9')
{
    QByteArray data(size, '\x11');
    // Only images longer than five bytes get the header bytes, so tiny images stay all filler.
    if (size > 5) {
        data[4] = at4;
        data[5] = at5;
    }
    return data;
}

QString checkError(TTervixModel model, QByteArray data)
{
    // The buffer reads data through a pointer, so the by-value parameter keeps the bytes alive for
    // the whole check.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    try {
        CheckRomFile(model, buffer);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

TEST(FirmwareCheckTest, SizeThenHeaderPerModel)
{
    const QString wrongSize = QStringLiteral("Неверный формат файла конфигурации. Загрузка невозможна.");
    const QString unknown = QStringLiteral("Неизвестный формат тервикса. Загрузка невозможна.");
    struct Case
    {
        const char* name;
        TTervixModel model;
        QByteArray image;
        QString error; // empty: the image fits
    };
    // In these cases model 1 takes code '1', models 3 and 9 take 65536-byte images and model 5
    // takes 131072. A code of '2' is reported as file subtype 3, so it fits model 3 but fails
    // model 1.
    const Case cases[] = {
        {"model 1, small image", TervixModel1, image(65536, 'X', '1'), {}},
        // The size rule comes first: the header is not even looked at.
        {"model 1, large image", TervixModel1, image(131072, 'Y', '?'), wrongSize},
        {"model 3 goes by code 2", TervixModel3, image(65536, 'X', '2'), {}},
        {"model 3, large image", TervixModel3, image(131072, 'X', '2'), wrongSize},
        {"model 5, large image", TervixModel5, image(131072, 'X', '5'), {}},
        {"model 9, small image", TervixModel9, image(65536, 'X', '9'), {}},
        {"model 9, odd size", TervixModel9, image(65537, 'X', '9'), wrongSize},
        {"empty file", TervixModel5, QByteArray(), wrongSize},
        {"unknown model", TervixModelUnknown, image(65536, 'X', '9'), unknown},
        {"offset 4 is Y", TervixModel9, image(65536, 0x59, '9'),
         QStringLiteral("CheckForLantronicsError: неверный формат файла прошивки (0x59 < 'X')")},
        {"offset 4 is AB", TervixModel9, image(65536, char(0xAB), '9'),
         QStringLiteral("CheckForLantronicsError: неверный формат файла прошивки (0xAB < 'X')")},
        {"unknown code digit", TervixModel9, image(65536, 'X', '3'),
         QStringLiteral("CheckForLantronicsError: неизвестный подвид файла прошивки")},
        {"other model's image", TervixModel3, image(65536, 'X', '5'),
         QStringLiteral("Несовпадение подвидов: подвид тервикса 3, подвид файла прошивки 5")},
        {"model 3 image for model 1", TervixModel1, image(65536, 'X', '2'),
         QStringLiteral("Несовпадение подвидов: подвид тервикса 1, подвид файла прошивки 3")},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with its case name, and the loop still goes on to the next
        // case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(checkError(c.model, c.image), c.error);
    }
}

TEST(FirmwareCheckTest, HeaderCheckOfAShortStream)
{
    // The header check is called without CheckRomFile, so the size rule cannot reject these short
    // streams first.
    const auto headerError = [](QByteArray data) {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        try {
            CheckForLantronicsError(buffer, TervixModel5);
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(headerError(QByteArray("A")),
              QStringLiteral("CheckForLantronicsError: неверный размер у файла прошивки (1 < 2)"));
    // Four or five bytes give the same version-read error, so only a sixth byte supplies the code
    // digit.
    EXPECT_EQ(headerError(QByteArray("ABCD")),
              QStringLiteral("CheckForLantronicsError: не удалось прочитать версию файла прошивки (0 < 1)"));
    EXPECT_EQ(headerError(QByteArray("ABCDX")),
              QStringLiteral("CheckForLantronicsError: не удалось прочитать версию файла прошивки (0 < 1)"));
    EXPECT_EQ(headerError(QByteArray("ABCDX5")), QString());
}

} // namespace
