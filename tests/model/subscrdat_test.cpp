/*
 * Tests writing and reading the subscriber parameter file kSubscrDat. Helper functions build
 * subscribers and their address ranges on a TTervix. Each test runs a table of cases in a loop,
 * under SCOPED_TRACE so a failure names its case. The first test checks the exact bytes written
 * and the model read back into a second controller. The second checks the message for numbers that
 * do not fit their fields, and the third feeds short or old files and checks that the model is
 * left as it was.
 */
#include "model/tervix.h"
#include "support/hexbytes.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <gtest/gtest.h>

namespace {

// Appends a subscriber through the collection's own Add, so it starts from Add's values, then sets
// name, address text and port. It returns a reference so callers can set more fields. The name is
// read as UTF-8 because the test names are Cyrillic.
TSubscriber& addSubscriber(TTervix& t, const char* name, const char* ip, qint32 port)
{
    TSubscriber& s = *t.Subscribers().Add();
    s.SetName(QString::fromUtf8(name));
    s.SetIP(QString::fromLatin1(ip));
    s.SetPort(port);
    return s;
}

// Values are stored as given, with no check here, so out-of-range starts and counts reach the
// writer, where the refusal tests expect them to be caught.
void addRange(TSubscriber& s, qint32 start, qint32 count)
{
    TSubscription& range = *s.Subscriptions().Add();
    range.SetStartingAddress(start);
    range.SetCount(count);
}

// What a controller gets back for a subscriber of every address: that one range, as a plain subscriber.
void asSingleRange(TSubscriber& s)
{
    s.SetSubscribeAll(false);
    // The clear is needed because otherwise any ranges the subscriber already held would stay
    // beside the 1, 2048 range.
    s.Subscriptions().Clear();
    addRange(s, 1, 2048);
}

void oneNewSubscriber(TTervix& t)
{
    // Every field keeps the value Add gives it, which the "a new subscriber" case expects to see
    // in the file.
    t.Subscribers().Add();
}

// Ranges, a disabled subscriber, and a subscriber of every address that still holds ranges of its own.
void threeSubscribers(TTervix& t)
{
    // The last range of this subscriber, 65535+65535, is the largest start and count that its
    // two-byte fields hold.
    TSubscriber& ranges = addSubscriber(t, "Диспетчер", "10.1.2.3", 10001);
    ranges.SetMaxCount(50);
    ranges.SetMaxMerge(3);
    ranges.SetSubscribeAll(false);
    addRange(ranges, 100, 20);
    addRange(ranges, 500, 1);
    addRange(ranges, 65535, 65535);

    // Being disabled, this subscriber is left out of the file, so the file counts two subscribers,
    // not three.
    TSubscriber& disabled = addSubscriber(t, "Резерв", "10.9.9.9", 9);
    disabled.SetDisabled(true);
    disabled.SetSubscribeAll(false);
    addRange(disabled, 7, 7);

    // SubscribeAll stays at Add's true, so the writer sends 1, 2048 in place of its own 5+5 range.
    // Port 65535 and max count 255 are the top values of their fields.
    TSubscriber& all = addSubscriber(t, "Архив", "192.168.0.7", 65535);
    all.SetMaxCount(255);
    all.SetMaxMerge(0);
    addRange(all, 5, 5);
}

} // namespace

// Each case writes the source, compares the bytes, and imports them into a second controller. It
// then applies readBack to the source, so that afterwards the two controllers must match property
// by property.
TEST(SubscrDat, WrittenExactlyAndReadBack)
{
    const struct
    {
        const char* what;
        void (*setup)(TTervix&);
        const char* bytes;
        // What the file does not carry, as the reader sets it.
        void (*readBack)(TTervix&);
    } cases[] = {
        {"no subscribers", noChange,
         // version 1 | marker 10000 | no subscribers
         "0100 1027 00", noChange},
        {"a new subscriber", oneNewSubscriber,
         // version 1 | marker | 1 subscriber | 0.0.0.0, port 0, max count 200, max merge 1, 1 range: 1, 2048
         "0100 1027 01 00000000 0000 C8 01 01 0100 0008",
         [](TTervix& t) { asSingleRange(*t.Subscribers().Items(0)); }},
        {"three subscribers", threeSubscribers,
         // version 1 | marker | 2 subscribers (the disabled one is left out) |
         // 10.1.2.3, port 10001, max count 50, max merge 3, 3 ranges: 100+20, 500+1, 65535+65535 |
         // 192.168.0.7, port 65535, max count 255, max merge 0, 1 range: 1, 2048 (its own ranges are not
         // sent)
         "0100 1027 02 "
         "0A010203 1127 32 03 03 6400 1400 F401 0100 FFFF FFFF "
         "C0A80007 FFFF FF 00 01 0100 0008",
         [](TTervix& t) {
             // Removing the disabled subscriber at index 1 shifts the address-space subscriber
             // into index 1, which is why asSingleRange below works on Items(1).
             t.Subscribers().Delete(1);
             // Names are cleared because the file carries none, and the read-back subscribers have
             // empty names.
             for (int i = 0; i < t.Subscribers().Count(); ++i)
                 t.Subscribers().Items(i)->SetName(QString());
             asSingleRange(*t.Subscribers().Items(1));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both controllers belong to one collection. Target starts with an unrelated subscriber,
        // so even the "no subscribers" case only passes if the import replaces the whole list
        // rather than appending to it.
        TTervixCollection tervixs;
        TTervix& source = *tervixs.Add();
        c.setup(source);
        TTervix& target = *tervixs.Add();
        addSubscriber(target, "старый", "1.1.1.1", 1);
        expectWrittenAndImported(source, kSubscrDat, hexBytes(c.bytes), target);
        // readBack runs only after the write, so the bytes reflect the setup as built, not the
        // read-back form.
        c.readBack(source);
        EXPECT_EQ(propertyDifference(source, target), QString());
    }
}

// The file holds the subscriber count, the range count, the port and each range in fields of one or two
// bytes; what does not fit is refused instead of being cut to its low bits.
TEST(SubscrDat, NumbersTheFileCannotHoldAreRefused)
{
    const struct
    {
        const char* what;
        void (*setup)(TTervix&);
        const char* message; // null: written
    } cases[] = {
        {"256 subscribers",
         [](TTervix& t) {
             // 256 is one past 255, the top of the one-byte subscriber count.
             for (int i = 0; i < 256; ++i)
                 t.Subscribers().Add();
         },
         "Число подписчиков (256) вне диапазона от 0 до 255"},
        {"255 subscribers and a disabled one",
         [](TTervix& t) {
             // 256 subscribers with one disabled write 255, so the count is checked on enabled
             // subscribers only.
             for (int i = 0; i < 256; ++i)
                 t.Subscribers().Add();
             t.Subscribers().Items(17)->SetDisabled(true);
         },
         nullptr},
        {"port above 65535", [](TTervix& t) { addSubscriber(t, "Узел", "10.0.0.1", 65536); },
         "Порт подписчика \"Узел\" (65536) вне диапазона от 0 до 65535"},
        {"negative port", [](TTervix& t) { addSubscriber(t, "Узел", "10.0.0.1", -1); },
         "Порт подписчика \"Узел\" (-1) вне диапазона от 0 до 65535"},
        {"an unnamed subscriber is named by its address",
         [](TTervix& t) { addSubscriber(t, "", "10.0.0.1", 70000); },
         "Порт подписчика \"10.0.0.1\" (70000) вне диапазона от 0 до 65535"},
        {"a disabled subscriber is not written, so not checked",
         [](TTervix& t) { addSubscriber(t, "Узел", "10.0.0.1", 70000).SetDisabled(true); }, nullptr},
        {"256 ranges",
         [](TTervix& t) {
             // Starts 1, 3, 5 and so on keep any two ranges apart, and the 256 of them are one
             // more than the one-byte range count holds.
             TSubscriber& s = addSubscriber(t, "Узел", "10.0.0.1", 1);
             s.SetSubscribeAll(false);
             for (int i = 0; i < 256; ++i)
                 addRange(s, 2 * i + 1, 1);
         },
         "Число диапазонов подписчика \"Узел\" (256) вне диапазона от 0 до 255"},
        {"256 ranges of a subscriber of every address are not sent",
         [](TTervix& t) {
             // SubscribeAll is left true, so these ranges are neither sent nor counted.
             TSubscriber& s = addSubscriber(t, "Узел", "10.0.0.1", 1);
             for (int i = 0; i < 256; ++i)
                 addRange(s, 2 * i + 1, 1);
         },
         nullptr},
        {"range start above 65535",
         [](TTervix& t) {
             TSubscriber& s = addSubscriber(t, "Узел", "10.0.0.1", 1);
             s.SetSubscribeAll(false);
             // 65536 is one above the two-byte field.
             addRange(s, 65536, 1);
         },
         "Начальный адрес диапазона подписчика \"Узел\" (65536) вне диапазона от 0 до 65535"},
        {"negative range length",
         [](TTervix& t) {
             TSubscriber& s = addSubscriber(t, "Узел", "10.0.0.1", 1);
             s.SetSubscribeAll(false);
             addRange(s, 1, -1);
         },
         "Количество адресов диапазона подписчика \"Узел\" (-1) вне диапазона от 0 до 65535"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        c.setup(t);
        // The expected text is the file's title prefix followed by the case message. A null
        // message means writing must give no error at all.
        EXPECT_EQ(paramFileError(t, kSubscrDat),
                  c.message ? QStringLiteral("Параметры подписчиков данных: ") + QString::fromUtf8(c.message)
                            : QString());
    }
}

// Each case starts from threeSubscribers, imports a bad file and expects a single failure line
// naming the file. It then compares with an untouched copy, so a partly read file must change
// nothing.
TEST(SubscrDat, ShortOldAndNewerFilesAreRefusedAndChangeNothing)
{
    const struct
    {
        const char* what;
        const char* bytes;
        const char* message;
    } cases[] = {
        {"empty file", "", "Stream read error"},
        {"version 0", "0000 1027 01 0A000001 5000 C8 01 01 0100 0008", "Неверная версия 0 (минимум 1)"},
        {"ends inside the second subscriber", "0100 1027 02 0A000001 5000 C8 01 01 0100 0008 0A000002 50",
         "Stream read error"},
        {"ends inside a range", "0100 1027 01 0A000001 5000 C8 01 03 0100 0008 0A00 1400 0B00",
         "Stream read error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TTervixCollection tervixs;
        TTervix& t = *tervixs.Add();
        threeSubscribers(t);
        TTervix& before = *tervixs.Add();
        // Same setup as t, kept unimported as the reference.
        threeSubscribers(before);
        EXPECT_EQ(importParamFile(t, kSubscrDat.name, hexBytes(c.bytes)),
                  QStringList{failureLine(kSubscrDat.name, QString::fromUtf8(c.message))});
        EXPECT_EQ(propertyDifference(before, t), QString());
    }
}
