/*
 * Exercises the generic component streaming engine through sample classes with one published
 * property of every kind. The areas are the text writer, the lenient text reader with a handler
 * that skips values it cannot apply, block-by-block file reading, and the binary form. TSample's
 * class info fixes the order properties are written in, defaults, stored conditions and setters.
 * Skipper collects reader messages. lines and sampleText build or search texts around property
 * lines. File tests write temporary files or serve a HeldPipe named pipe, to prove how far a
 * reader reads. They tune the streaming_detail pipeline settings and counters, which every such
 * test sets back to their defaults.
 */
#include "model/component.h"
#include "model/document.h"
#include "model/integerlist.h"
#include "model/proptable.h"
#include "model/streaming.h"
#include "model/streamingshared.h"
#include "support/modelfill.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <thread>

// The engine is generic: these small classes give it one property of every kind, so that each writing
// and reading rule can be shown on a short text. The real document classes are covered in document_test.

namespace {

// Ordinals 0..2 pair by position with kColorNames; the text form writes and reads the names, never
// the numbers.
enum TSampleColor : quint8 { scRed, scGreen, scBlue };
const TEnumInfo kColorNames{{"scRed", "scGreen", "scBlue"}};
// Bit i of a set is named by entry i: bit 0 is sfA, bit 1 sfB, bit 3 sfD, as the Flags tests show.
const TEnumInfo kFlagNames{{"sfA", "sfB", "sfC", "sfD"}};

// Collection item with two published properties; itemFactory lets the reader build items itself,
// through the plain constructor.
class TSampleItem : public TCollectionItem
{
public:
    // Items made by the reader come through this constructor, so their value starts at 0.
    explicit TSampleItem(TCollection* c) : TCollectionItem(c) {}
    static const TClassInfo& staticClassInfo()
    {
        static const TClassInfo info =
            TClassInfoBuilder<TSampleItem>("TSampleItem", TCollectionItem::staticClassInfo())
                .integer("Value", &TSampleItem::value)
                .string("Text", &TSampleItem::text)
                .itemFactory()
                .build();
        return info;
    }
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
    qint32 value = 0;
    QString text;
};

// A collection with a published property of its own and an Add with rules of its own.
class TSampleItems : public TCollectionOf<TSampleItem>
{
public:
    // Limit is published on the collection itself and is written as Items.Limit, ahead of the
    // Items list.
    static const TClassInfo& staticClassInfo()
    {
        static const TClassInfo info =
            TClassInfoBuilder<TSampleItems>("TSampleItems", TCollection::staticClassInfo())
                .integer("Limit", &TSampleItems::limit)
                .build();
        return info;
    }
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
    // Items added here start with Value 99, which the writer then writes. Items the reader builds
    // do not pass through this Add, and read back as 0 when Value is absent.
    TSampleItem* Add()
    {
        TSampleItem* item = TCollectionOf<TSampleItem>::Add();
        item->value = 99;
        return item;
    }
    // qint16 behind an integer property, so Items.Limit is held in 16 bits.
    qint16 limit = 0;
};

// Nested persistent object: its properties are written with a dotted prefix, as Block.Level and
// Block.List.Data.
class TSampleBlock : public TPersistent
{
public:
    static const TClassInfo& staticClassInfo()
    {
        static const TClassInfo info =
            TClassInfoBuilder<TSampleBlock>("TSampleBlock", TPersistent::staticClassInfo())
                .integer("Level", &TSampleBlock::level)
                .object("List", &TSampleBlock::list)
                .build();
        return info;
    }
    const TClassInfo& classInfo() const override { return staticClassInfo(); }
    quint8 level = 0;
    TIntegerList list;
};

class TSample : public TComponent
{
public:
    static const TClassInfo& staticClassInfo()
    {
        // The builder order is the order properties are written in. withDefault(1) makes Flag
        // written only when false. bool32 keeps Wide in a qint32, so true reads back as -1.
        // storedWhen leaves Extra out while flag is false. neverWritten keeps Legacy out of the
        // text but still lets it be read. Master, Slave and Checked go through setters.
        static const TClassInfo info = TClassInfoBuilder<TSample>("TSample", TPersistent::staticClassInfo())
                                           .integer("S8", &TSample::s8)
                                           .integer("U8", &TSample::u8)
                                           .integer("S16", &TSample::s16)
                                           .integer("U16", &TSample::u16)
                                           .integer("S32", &TSample::s32)
                                           .integer("U32", &TSample::u32)
                                           .boolean("Flag", &TSample::flag)
                                           .withDefault(1)
                                           .bool32("Wide", &TSample::wide)
                                           .enumeration("Color", &TSample::color, kColorNames)
                                           .set("Flags", &TSample::flags, kFlagNames)
                                           .string("Text", &TSample::text)
                                           .real("Ratio", &TSample::ratio)
                                           .boolean("Master", &TSample::master, &TSample::SetMaster)
                                           .boolean("Slave", &TSample::slave, &TSample::SetSlave)
                                           .string("Extra", &TSample::extra)
                                           .storedWhen(&TSample::flag)
                                           .integer("Legacy", &TSample::legacy)
                                           .neverWritten()
                                           .integer("Checked", &TSample::checked, &TSample::SetChecked)
                                           .object("Block", &TSample::block)
                                           .object("Items", &TSample::items)
                                           .build();
        return info;
    }
    const TClassInfo& classInfo() const override { return staticClassInfo(); }

    bool master() const { return m_master; }
    // Setting Master true clears Slave, so the outcome of a read depends on which of the two comes
    // last in the file.
    void SetMaster(bool v)
    {
        m_master = v;
        if (v)
            m_slave = false;
    }
    bool slave() const { return m_slave; }
    void SetSlave(bool v)
    {
        m_slave = v;
        if (v)
            m_master = false;
    }
    qint32 checked() const { return m_checked; }
    // -5 is refused with EConvertError; a reader reports the message "refused" to its handler, and
    // the old value stays.
    void SetChecked(qint32 v)
    {
        if (v == -5)
            throw EConvertError("refused");
        m_checked = v;
    }

    qint8 s8 = 0;
    quint8 u8 = 0;
    qint16 s16 = 0;
    quint16 u16 = 0;
    qint32 s32 = 0;
    quint32 u32 = 0;
    // Starts true to match Flag's default, so a fresh sample omits Flag.
    bool flag = true;
    qint32 wide = 0;
    TSampleColor color = scRed;
    quint8 flags = 0;
    QString text;
    double ratio = 0;
    bool m_master = false;
    bool m_slave = false;
    QString extra;
    qint32 legacy = 0;
    qint32 m_checked = 0;
    TSampleBlock block;
    TSampleItems items;
};

// What a default-constructed sample writes. Zero integers, False booleans, the first color and an
// empty set are written. Flag at its default, empty Text and Extra, zero Ratio, Legacy and the
// list's empty Data are left out. The empty collection shows as <>.
const QByteArray kEmptySample = "object TSample\r\n"
                                "  S8 = 0\r\n"
                                "  U8 = 0\r\n"
                                "  S16 = 0\r\n"
                                "  U16 = 0\r\n"
                                "  S32 = 0\r\n"
                                "  U32 = 0\r\n"
                                "  Wide = False\r\n"
                                "  Color = scRed\r\n"
                                "  Flags = []\r\n"
                                "  Master = False\r\n"
                                "  Slave = False\r\n"
                                "  Checked = 0\r\n"
                                "  Block.Level = 0\r\n"
                                "  Items.Limit = 0\r\n"
                                "  Items = <>\r\n"
                                "end\r\n";

// Collects what the reader reports and skips it, as the configuration document does.
struct Skipper
{
    QStringList messages;
    // Setting handled to true makes the reader skip the value and go on; without a handler the
    // first such value ends the load.
    TReaderErrorHandler handler()
    {
        return [this](const QString& message, bool& handled) {
            messages << message;
            handled = true;
        };
    }
};

// Auto lets the reader detect text or binary. A missing skipper passes an empty handler, which
// makes the first value the reader cannot apply raise EReadError.
void load(TPersistent& root, const QByteArray& bytes, Skipper* skipper = nullptr)
{
    ReadComponentBytes(root, bytes, TStreamFormat::Auto,
                       skipper ? skipper->handler() : TReaderErrorHandler());
}

// The property lines of a text between the header and the last "end", without their line ends.
QList<QByteArray> lines(const QByteArray& text)
{
    // Returns every line of the text, header, end and the empty piece after the last line end
    // included; callers only search the result.
    QList<QByteArray> result = text.split('\n');
    for (QByteArray& line : result)
        if (line.endsWith('\r'))
            line.chop(1);
    return result;
}

// The properties must carry their own indentation and line ends.
QByteArray sampleText(const QByteArray& properties)
{
    return "object TSample\r\n" + properties + "end\r\n";
}

} // namespace

TEST(StreamingWrite, ObjectWithConstructorValuesWritesOrdinalsAndSkipsEmptyValues)
{
    TSample s;
    EXPECT_EQ(ComponentToText(s), kEmptySample);
}

TEST(StreamingWrite, EveryKindOfValueInItsTextForm)
{
    TSample s;
    s.SetName("Sample1");
    s.s8 = -128;
    s.u8 = 255;
    s.s16 = -32768;
    s.u16 = 65535;
    s.s32 = -2147483647 - 1;
    s.u32 = 4294967295u; // above 2147483647: written as its two's-complement negative
    s.flag = false;
    s.wide = 5;
    s.color = scBlue;
    s.flags = 0b1010 | 0b0001; // sfD, sfB, sfA set in any order; written in ordinal order
    s.text = QStringLiteral("КП 1");
    s.ratio = -2.5;
    // Slave true clears Master through the setter, so Master is written as False.
    s.SetSlave(true);
    // Left out of the text because flag is false, whatever Extra holds.
    s.extra = "not stored while Flag is False";
    // Never written, so it does not appear in the expected text.
    s.legacy = 7;
    s.block.level = 3;
    s.block.list.Add(10);
    s.block.list.Add(-20);
    s.items.limit = 4;
    s.items.Add()->text = "a";
    // The second item keeps an empty text, so only its Value line is written.
    s.items.Add();

    // A named object writes "name: class" in its header. Non-ASCII letters are written as #codes,
    // and printable runs stay quoted. Nested objects flatten into dotted paths, while the integer
    // list keeps its parenthesised block.
    EXPECT_EQ(ComponentToText(s), "object Sample1: TSample\r\n"
                                  "  S8 = -128\r\n"
                                  "  U8 = 255\r\n"
                                  "  S16 = -32768\r\n"
                                  "  U16 = 65535\r\n"
                                  "  S32 = -2147483648\r\n"
                                  "  U32 = -1\r\n"
                                  "  Flag = False\r\n"
                                  "  Wide = True\r\n"
                                  "  Color = scBlue\r\n"
                                  "  Flags = [sfA, sfB, sfD]\r\n"
                                  "  Text = #1050#1055' 1'\r\n"
                                  "  Ratio = -2.500000000000000000\r\n"
                                  "  Master = False\r\n"
                                  "  Slave = True\r\n"
                                  "  Checked = 0\r\n"
                                  "  Block.Level = 3\r\n"
                                  "  Block.List.Data = (\r\n"
                                  "    10\r\n"
                                  "    -20)\r\n"
                                  "  Items.Limit = 4\r\n"
                                  "  Items = <\r\n"
                                  "    item\r\n"
                                  "      Value = 99\r\n"
                                  "      Text = 'a'\r\n"
                                  "    end\r\n"
                                  "    item\r\n"
                                  "      Value = 99\r\n"
                                  "    end>\r\n"
                                  "end\r\n");
}

TEST(StreamingWrite, FloatsHaveEighteenDecimalsFromSixteenSignificantDigits)
{
    const struct
    {
        double value;
        const char* text;
    } cases[] = {
        {0.1, "0.100000000000000000"},
        {1.0 / 3, "0.333333333333333300"},
        {1234.5678, "1234.567800000000000000"},
        {-1.5, "-1.500000000000000000"},
        {2.0 / 3 * 1000, "666.666666666666600000"},
        {123456789012345.67, "123456789012345.700000000000000000"},
        {0.001234, "0.001234000000000000"},
        {0.00012345678901234567, "0.000123456789012346"},
        {9.9999999999999995, "10.000000000000000000"},
        {1e16, "1.000000000000000E+16"},
    };
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); // a comma locale changes nothing
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TSample s;
        s.ratio = c.value;
        EXPECT_TRUE(lines(ComponentToText(s)).contains(QByteArray("  Ratio = ") + c.text));
        TSample back;
        load(back, ComponentToText(s));
        // 16 digits can lose about one part in 1e15, and 18 decimals can lose half of 1e-18, hence
        // a relative bound with an absolute floor.
        EXPECT_NEAR(back.ratio, c.value, std::max(std::fabs(c.value) * 1e-15, 5e-19));
    }
    // Sets the default locale back so later tests are not run under the comma locale.
    QLocale::setDefault(QLocale::c());
}

TEST(StreamingWrite, StringsQuotePrintableRunsAndCodeTheRest)
{
    const struct
    {
        QString value;
        QByteArray text;
    } cases[] = {
        {"plain text", "'plain text'"},
        {"it's", "'it'#39's'"},
        {"'", "#39"},
        {"line 1\r\nline 2", "'line 1'#13#10'line 2'"},
        {QStringLiteral("Щит №2"), "#1065#1080#1090' '#8470'2'"},
        {QString(QChar(0x4E2D)) + "x", "'?x'"}, // outside Windows-1251: the document holds '?'
        {"\x7f~", "'\x7f~'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.constData());
        TSample s;
        s.text = c.value;
        EXPECT_TRUE(lines(ComponentToText(s)).contains("  Text = " + c.text));
    }
}

TEST(StreamingWrite, LongStringsStartOnTheirOwnLineAndSplitEverySixtyFourCharacters)
{
    const QString s64(64, 'a');
    const QString s65 = s64 + "b";
    const QString coded = QString(63, 'c') + "''" + QString(10, 'd'); // a #39 counts as one character
    const struct
    {
        QString value;
        QList<QByteArray> lines;
    } cases[] = {
        {s64, {"  Text = '" + s64.toLatin1() + "'"}},
        {s65, {"  Text = ", "    '" + s64.toLatin1() + "' +", "    'b'"}},
        {coded,
         {"  Text = ", "    '" + QByteArray(63, 'c') + "'#39 +", "    #39'" + QByteArray(10, 'd') + "'"}},
        {QString(130, 'e'),
         {"  Text = ", "    '" + QByteArray(64, 'e') + "' +", "    '" + QByteArray(64, 'e') + "' +",
          "    'ee'"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.toStdString());
        TSample s;
        s.text = c.value;
        const QList<QByteArray> all = lines(ComponentToText(s));
        // Finds the case's first expected line in the output, then compares the following lines
        // one for one.
        const qsizetype at = all.indexOf(c.lines.first());
        ASSERT_GE(at, 0);
        EXPECT_EQ(all.mid(at, c.lines.size()), c.lines);
        TSample back;
        load(back, ComponentToText(s));
        EXPECT_EQ(back.text, c.value);
    }
}

TEST(StreamingRead, EveryKindOfValueRoundTrips)
{
    TSample s;
    fillWithDistinctValues(s, 5, 3);
    s.legacy = 0; // never written, so it comes back as the constructor's value
    s.SetName("Root");
    const QByteArray text = ComponentToText(s);
    TSample back;
    load(back, text);
    EXPECT_EQ(propertyDifference(s, back), "");
    EXPECT_EQ(back.Name(), "Root");
    // Writing the read-back object gives the very same text, so write and read agree on every
    // property.
    EXPECT_EQ(ComponentToText(back), text);
}

TEST(StreamingRead, GrammarIsReadAsLeniently)
{
    // keywords, names and identifiers in any letter case, LF-only line ends, tabs, blanks around
    // points and signs, "+" joins pieces of a string, "#$hex" codes, item indexes, "inherited" header
    // with a name and an index, and a "$" hexadecimal integer
    const QByteArray text = "inherited Root : tsomething [3]\n"
                            "\tS16=$7FFF  u8 = 200\n"
                            "  BLOCK . level = 7\n"
                            "  text = 'a''b' +\n"
                            "     #$41#66 + 'c'\n"
                            "  color = SCGREEN flags = [ SFD , sfb ]\n"
                            "  Flag = true Wide = TRUE Ratio = 1.5E2\n"
                            "  items = <ITEM [5] value = -3 END item end >\n"
                            "END\n";
    TSample s;
    load(s, text);
    EXPECT_EQ(s.Name(), "Root");
    // $7FFF is read as hexadecimal 32767.
    EXPECT_EQ(s.s16, 32767);
    EXPECT_EQ(s.u8, 200);
    EXPECT_EQ(s.block.level, 7);
    // The doubled quote reads as one apostrophe, #$41 and #66 give A and B, and the + joins all
    // pieces into one string.
    EXPECT_EQ(s.text, "a'bABc");
    EXPECT_EQ(s.color, scGreen);
    // SFD and sfb set bits 3 and 1, whatever their case and order.
    EXPECT_EQ(s.flags, 0b1010);
    // Wide is a bool32, so True is stored as -1.
    EXPECT_EQ(s.wide, -1);
    EXPECT_EQ(s.ratio, 150);
    ASSERT_EQ(s.items.Count(), 2);
    EXPECT_EQ(s.items[0]->value, -3);
    EXPECT_EQ(s.items[1]->value, 0) << "items are built by the plain constructor, not TSampleItems::Add";
}

TEST(StreamingRead, ValuesThatCannotBeAppliedAreSkippedAndReported)
{
    const struct
    {
        const char* line;
        const char* message;
    } cases[] = {
        {"Unknown = 5", "Property Unknown does not exist"},
        {"Block.Unknown.Level = 5", "Property Unknown does not exist"},
        {"S8.Level = 5", "Property S8 does not exist"},
        {"Color = scPurple", "Invalid property value"},
        {"Color = 1", "Invalid property value"},
        {"Flags = [sfA, sfZ]", "Invalid property value"},
        {"S8 = 'text'", "Invalid property value"},
        {"S8 = 128", "Invalid property value"},
        {"U8 = -1", "Invalid property value"},
        {"U16 = 65536", "Invalid property value"},
        {"S32 = 2147483648", "Invalid property value"},
        {"U32 = 4294967296", "Invalid property value"},
        {"Flag = 1", "Invalid property value"},
        {"Flag = maybe", "Invalid property value"},
        {"Text = 12", "Invalid property value"},
        {"Text = Ident", "Invalid property value"},
        {"Ratio = 'x'", "Invalid property value"},
        {"Ratio = [sfA]", "Invalid property value"},
        {"Block = <item end>", "Invalid property value"},
        {"Items = 5", "Invalid property value"},
        {"Items = nil", "Invalid property value"},
        {"Checked = -5", "refused"},
        {"S16 = {00 FF}", "Invalid property value"},
        {"S16 = (1 2 (3))", "Invalid property value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TSample s;
        // Non-default values in every affected property, so that a value wrongly half-applied
        // would change the text compared later.
        s.s8 = 1;
        s.u8 = 2;
        s.u16 = 3;
        s.s16 = 4;
        s.s32 = 5;
        s.u32 = 6;
        s.color = scBlue;
        s.flags = 4;
        s.text = "old";
        s.ratio = 0.5;
        s.SetChecked(8);
        s.block.level = 9;
        s.items.Add();
        const QByteArray before = ComponentToText(s);
        Skipper skipper;
        load(s, sampleText(QByteArray("  ") + c.line + "\r\n  S8 = 11\r\n"), &skipper);
        EXPECT_EQ(skipper.messages, QStringList{c.message});
        EXPECT_EQ(s.s8, 11) << "reading goes on after the skipped value";
        // S8 was changed on purpose by the second line; setting it back leaves the skipped value
        // as the only possible difference.
        s.s8 = 1;
        EXPECT_EQ(ComponentToText(s), before) << "the object keeps its values";
    }
}

TEST(StreamingRead, WithoutAHandlerTheFirstUnappliableValueEndsTheLoad)
{
    TSample s;
    try {
        load(s, sampleText("  S8 = 1\r\n  Nope = 2\r\n  S16 = 3\r\n"));
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Property Nope does not exist");
    }
    // Values applied before the error stay; S16, after it, is never reached.
    EXPECT_EQ(s.s8, 1);
    EXPECT_EQ(s.s16, 0);
}

TEST(StreamingRead, SettersRunInFileOrder)
{
    TSample s;
    // The last setter to run wins: Master is set last here, so Slave ends false, and the other
    // order gives the reverse.
    load(s, sampleText("  Slave = True\r\n  Master = True\r\n"));
    EXPECT_TRUE(s.master());
    EXPECT_FALSE(s.slave());
    load(s, sampleText("  Master = True\r\n  Slave = True\r\n"));
    EXPECT_FALSE(s.master());
    EXPECT_TRUE(s.slave());
}

TEST(StreamingRead, CollectionIsReplacedOnlyByAtLeastOneItem)
{
    TSample s;
    s.items.Add()->value = 1;
    s.items.Add()->value = 2;
    // An empty <> leaves the existing two items in place.
    load(s, sampleText("  Items = <>\r\n"));
    EXPECT_EQ(s.items.Count(), 2);
    // A non-empty list replaces all items; the new one is built by the plain constructor, so its
    // Value is 0.
    load(s, sampleText("  Items = <\r\n    item\r\n      Text = 'n'\r\n    end>\r\n"));
    ASSERT_EQ(s.items.Count(), 1);
    EXPECT_EQ(s.items[0]->value, 0);
    EXPECT_EQ(s.items[0]->text, "n");
}

TEST(StreamingRead, AbsentPropertiesKeepTheConstructorValues)
{
    TSample s;
    s.s32 = 77;
    // Properties the text does not mention keep their values: S32 stays 77.
    load(s, sampleText("  Legacy = 12\r\n  Extra = 'e'\r\n"));
    EXPECT_EQ(s.s32, 77);
    EXPECT_EQ(s.legacy, 12) << "a property that is never written is still read";
    EXPECT_EQ(s.extra, "e");
}

TEST(StreamingRead, AnErrorInsideAnIntegerListEndsTheLoadEvenWhenHandled)
{
    // A bad entry, a value past qint32, and a Data that is no list: each raises EReadError through
    // the Skipper's handler, ending the load.
    const char* bad[] = {
        "  Block.List.Data = (\r\n    1\r\n    'x')\r\n",
        "  Block.List.Data = (\r\n    2147483648)\r\n",
        "  Block.List.Data = 5\r\n",
    };
    for (const char* props : bad) {
        SCOPED_TRACE(props);
        TSample s;
        Skipper skipper;
        EXPECT_THROW(load(s, sampleText(props), &skipper), EReadError);
    }
    TSample s;
    s.block.list.Add(5);
    // A valid Data replaces the earlier 5; $10 reads as 16.
    load(s, sampleText("  Block.List.Data = (\r\n    -1\r\n    2\r\n    $10)\r\n"));
    EXPECT_EQ(s.block.list.Values(), (std::vector<qint32>{-1, 2, 16}));
}

TEST(StreamingRead, CodesOutsideWindows1251BecomeQuestionMarks)
{
    TSample s;
    // #20013 lies outside Windows-1251 and #128512 beyond 16 bits, so both become ?; #$2116 is the
    // same code as #8470 and gives №.
    load(s, sampleText("  Text = #20013'x'#1050#128512#$2116\r\n"));
    EXPECT_EQ(s.text, QStringLiteral("?xК?№"));
}

TEST(StreamingRead, CharacterCodesOfAnyLengthAnywhereInTheText)
{
    const struct
    {
        QByteArray text;
        QString expected;
    } cases[] = {
        {sampleText("  Text = #1050#1055\r\n"), QStringLiteral("КП")},
        {sampleText("  Text = #65#066#0067'd'\r\n"), "ABCd"},
        {sampleText("  Text = #0000065#00000065#000000000000065\r\n"), "AAA"},
        {sampleText("  Text = #1114177#99999999999999999999'x'\r\n"), "??x"},
        {sampleText("  Text = #1103#255\r\n"), QStringLiteral("я?")},
        // the last codes end just before the end of the text
        {"object TSample\n  Text = 'x'#1050#65\nend", QStringLiteral("xКA")},
        {"object TSample Text=#65#66 end", "AB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.constData());
        TSample s;
        load(s, c.text);
        EXPECT_EQ(s.text, c.expected);
    }
}

TEST(StreamingRead, IntegersOfEveryLength)
{
    const struct
    {
        const char* line;
        double expected;
    } cases[] = {
        {"Ratio = 0", 0},
        {"Ratio = -0", 0},
        {"Ratio = 7", 7},
        {"Ratio = 12345678", 12345678},
        {"Ratio = 100000000", 100000000},
        {"Ratio = -2147483648", -2147483648.0},
        {"Ratio = 9999999999999999", 9999999999999999.0},
        {"Ratio = -1000000000000001", -1000000000000001.0},
        {"Ratio = 12345678901234567", double(12345678901234567LL)},
        {"Ratio = 123456789012345678", double(123456789012345678LL)},
        {"Ratio = -123456789012345678", double(-123456789012345678LL)},
        {"Ratio = 1234567890123456789", double(1234567890123456789LL)},
        {"Ratio = -9223372036854775808", double(std::numeric_limits<qint64>::min())},
        {"Ratio = 00000000000000000000000012", 12},
    };
    // Numbers are read in words of eight bytes where the text goes on far enough, digit by digit near its
    // end: each number is read at every distance from the end of the text.
    for (const auto& c : cases) {
        // after = 0 leaves no line after the number; up to 20 letters move the number to every
        // distance from the end of the text.
        for (int after = 0; after <= 20; ++after) {
            SCOPED_TRACE(std::string(c.line) + " with " + std::to_string(after) + " letters after it");
            TSample s;
            s.ratio = 0.5;
            const QByteArray rest =
                after > 0 ? "  Text = '" + QByteArray(after, 'x') + "'\r\n" : QByteArray();
            load(s, sampleText(QByteArray("  ") + c.line + "\r\n" + rest));
            EXPECT_EQ(s.ratio, c.expected);
            // The length of Text proves the line after the number was read whole too.
            EXPECT_EQ(s.text.size(), after);
        }
    }
}

// Fractions come back as the double nearest to their digits, in the fixed notation documents are written
// in as well as in the notations a hand-edited file may use.
TEST(StreamingRead, FractionsAreReadAsTheNearestDouble)
{
    const struct
    {
        const char* line;
        double expected;
    } cases[] = {
        {"Ratio = 1.500000000000000000", 1.5},
        {"Ratio = 0.100000000000000000", 0.1},
        {"Ratio = -0.000123400000000000", -0.0001234},
        {"Ratio = 0.000000000000000001", 1e-18},
        {"Ratio = 12345.678901234500000000", 12345.6789012345},
        {"Ratio = 0.30000000000000004", 0.30000000000000004},
        {"Ratio = 123456789012345.6", 123456789012345.6},
        {"Ratio = 9007199254740993.0", 9007199254740992.0},
        {"Ratio = 7.", 7},
        {"Ratio = 2.5E-3", 0.0025},
        {"Ratio = -1e5", -100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TSample s;
        s.ratio = 0.5;
        load(s, sampleText(QByteArray("  ") + c.line + "\r\n"));
        EXPECT_EQ(s.ratio, c.expected);
    }
    TSample negativeZero;
    load(negativeZero, sampleText("  Ratio = -0.000000000000000000\r\n"));
    EXPECT_EQ(negativeZero.ratio, 0);
    // The sign of a negative zero is kept, though it compares equal to 0.
    EXPECT_TRUE(std::signbit(negativeZero.ratio));
}

// Values at the edges of what the text form holds, read and applied: each integer is carried in the
// narrowest width that holds it, so a value one past a width must not come back with its sign turned;
// binary data is skipped whole, whatever the letter case of its digits; a float suffix picks the precision.
TEST(StreamingRead, ValueEdgesAreReadAndApplied)
{
    const struct
    {
        const char* line;
        const char* written; // the property's line when the object is written again
        const char* skipped; // the message of a value that cannot be applied, else null
    } cases[] = {
        {"S8 = 127", "S8 = 127", nullptr},
        {"S8 = -128", "S8 = -128", nullptr},
        {"S16 = 128", "S16 = 128", nullptr},
        {"S16 = -129", "S16 = -129", nullptr},
        {"S16 = 32767", "S16 = 32767", nullptr},
        {"S16 = -32768", "S16 = -32768", nullptr},
        {"S32 = 32768", "S32 = 32768", nullptr},
        {"S32 = -32769", "S32 = -32769", nullptr},
        {"S32 = 2147483647", "S32 = 2147483647", nullptr},
        {"S32 = -2147483648", "S32 = -2147483648", nullptr},
        {"U8 = 255", "U8 = 255", nullptr},
        {"U16 = 65535", "U16 = 65535", nullptr},
        {"U16 = 32768", "U16 = 32768", nullptr},
        {"U32 = 2147483648", "U32 = -2147483648", nullptr},
        {"U32 = 4294967295", "U32 = -1", nullptr},
        {"U32 = -1", "U32 = -1", nullptr},
        {"S16 = $7fff", "S16 = 32767", nullptr},
        {"S32 = $8000", "S32 = 32768", nullptr},
        {"U32 = $FFFFFFFF", "U32 = -1", nullptr},
        {"S16 = $00000000000000000007fff", "S16 = 32767", nullptr},
        {"S32 = $0", "S32 = 0", nullptr},
        {"S16 = {00FF10}", "S16 = 4", "Invalid property value"},
        {"S16 = {00ff 10 aB}", "S16 = 4", "Invalid property value"},
        {"S16 = {}", "S16 = 4", "Invalid property value"},
        {"Ratio = 1.5s", "Ratio = 1.500000000000000000", nullptr},
        {"Ratio = 0.1S", "Ratio = 0.100000001490116100", nullptr},
        {"Ratio = 3s", "Ratio = 3.000000000000000000", nullptr},
        {"Ratio = 1.23456c", "Ratio = 1.234600000000000000", nullptr},
        {"Ratio = -0.00005C", "Ratio = -0.000100000000000000", nullptr},
        {"Ratio = 45000.25d", "Ratio = 45000.250000000000000000", nullptr},
        {"Ratio = -2.5D", "Ratio = -2.500000000000000000", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TSample s;
        s.s16 = 4;
        s.ratio = 0.5;
        Skipper skipper;
        // Checked = 11 after the value shows that the whole value, suffix or binary data included,
        // was consumed.
        load(s, sampleText(QByteArray("  ") + c.line + "\r\n  Checked = 11\r\n"), &skipper);
        EXPECT_EQ(skipper.messages, c.skipped ? QStringList{c.skipped} : QStringList());
        EXPECT_EQ(s.checked(), 11) << "the value is consumed whole";
        EXPECT_TRUE(lines(ComponentToText(s)).contains(QByteArray("  ") + c.written));
    }
}

TEST(StreamingRead, AZeroByteAfterANumberIsABlankNotAFloatSuffix)
{
    TSample s;
    // The length 39 is given so the zero byte after 5 stays in the text instead of ending the
    // literal.
    load(s, QByteArray("object TSample\n  S8 = 5\0\n  S16 = 6\nend\n", 39));
    EXPECT_EQ(s.s8, 5);
    EXPECT_EQ(s.s16, 6);
}

TEST(StreamingRead, SyntaxErrorsReportTheirLine)
{
    const struct
    {
        QByteArray text;
        const char* message;
    } cases[] = {
        {"object TSample\r\n  S8 = 1\r\n  S16 2\r\nend\r\n", "'=' expected on line 3"},
        {"object TSample\n  Text = 'abc\n  S8 = 1\nend\n", "Invalid string constant on line 2"},
        {"object TSample\n  Text = 'a' +\n  12\nend\n", "String expected on line 3"},
        {"object TSample\n  S8 = 1\n", "Identifier expected on line 3"},
        {"object TSample\n\n\n  Items = <\n  thing\n  end>\nend\n", "item expected on line 5"},
        {"object TSample\n  S8 = 99999999999999999999\nend\n",
         "'99999999999999999999' is not a valid integer value on line 2"},
        {"object TSample\n  S8 = $10000000000000000\nend\n",
         "'$10000000000000000' is not a valid integer value on line 2"},
        {"object TSample\n  S8 = $\nend\n", "'$' is not a valid integer value on line 2"},
        {"object TSample\n  Ratio = 1.2.3\nend\n", "'1.2.3' is not a valid floating point value on line 2"},
        {"object TSample\n  S8 = = \nend\n", "Invalid property value on line 2"},
        {"object TSample\n  Flags = [sfA sfB]\nend\n", "',' expected on line 2"},
        {"object TSample\n  S8 = {0F 1}\nend\n", "Invalid binary value on line 2"},
        {"other TSample\nend\n", "OBJECT expected on line 1"},
        {"object\n  : TSample\nend\n", "Identifier expected on line 2"},
        // The class after an object's name is a name as well.
        {"object Sample: 12\nend\n", "Identifier expected on line 1"},
        {"object Sample:\n  'TSample'\nend\n", "Identifier expected on line 2"},
        {"object Sample: " + QByteArray(256, 'T') + "\nend\n", "Invalid property value on line 1"},
        {"object TSample\n\n  Block." + QByteArray(250, 'b') + ".Level = 1\nend\n",
         "Invalid property value on line 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.constData());
        TSample s;
        Skipper skipper;
        try {
            load(s, c.text, &skipper);
            FAIL() << "no error";
        } catch (const EParserError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // S8 = 1 precedes some errors, yet stays 0: the text is checked whole before any value is
        // applied.
        EXPECT_EQ(s.s8, 0) << "nothing is applied from a text with a syntax error";
    }
}

TEST(StreamingRead, FormatIsDetectedFromTheFirstBytes)
{
    const struct
    {
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"object TSample\r\n  S8 = 1\r\nend\r\n", true},
        {"Object TSample\n  S8 = 1\nend\n", true},
        {"inline TSample\n  S8 = 1\nend\n", true},
        {"\r\n  object TSample S8 = 1 end", true},
        {" object TSample S8 = 1 end", true},
        {"\tobject TSample S8 = 1 end", true},
        {"\vobject TSample S8 = 1 end", true},
        {"\nobject TSample\n  S8 = 1\nend\n", false},
        {"", false},
        {"\xEF\xBB\xBFobject TSample\r\n  S8 = 1\r\nend\r\n", false},
        {"\xFF\x0A\x00", false},
        {"TPF1", false},
        {"xobject TSample S8 = 1 end", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toHex().constData());
        TSample s;
        if (c.loads) {
            load(s, c.bytes);
            EXPECT_EQ(s.s8, 1);
        } else {
            try {
                load(s, c.bytes);
                FAIL() << "loaded";
            } catch (const EReadError& e) {
                EXPECT_EQ(e.Message(), "Invalid stream format");
            }
        }
    }
}

TEST(StreamingRead, ExplicitFormatOverridesDetection)
{
    TSample s;
    // Binary forced on a text fails, Text forced on it loads, and an out-of-range format value
    // raises EReadError.
    EXPECT_THROW(ReadComponentBytes(s, "object TSample S8 = 1 end", TStreamFormat::Binary, {}), EReadError);
    ReadComponentBytes(s, "object TSample S8 = 1 end", TStreamFormat::Text, {});
    EXPECT_EQ(s.s8, 1);
    EXPECT_THROW(ReadComponentBytes(s, "object TSample S8 = 1 end", TStreamFormat(7), {}), EReadError);
}

TEST(StreamingRead, NestedComponentsAreReportedAndSkipped)
{
    TSample s;
    Skipper skipper;
    load(s,
         "object TSample\n  S8 = 1\n  object Child: TButton\n    Caption = 'x'\n"
         "    object Inner: TLabel\n    end\n  end\nend\n",
         &skipper);
    EXPECT_EQ(s.s8, 1);
    // Only the outer unknown class is reported; its properties and the inner object are skipped
    // without further messages.
    EXPECT_EQ(skipper.messages, QStringList{"Class TButton not found"});
}

TEST(StreamingRead, NestingDepthIsBounded)
{
    TSample s;
    Skipper skipper;
    const QByteArray deepList = "object TSample\n  S8 = " + QByteArray(10000, '(') + "\nend\n";
    // 10000 open parentheses raise a parser error rather than recursing without bound.
    EXPECT_THROW(load(s, deepList, &skipper), EParserError);

    // The same in the binary form: a property whose value is a list nested 10000 deep.
    QByteArray binary = QByteArray("TPF0") + char(7) + "TSample" + char(0) + char(2) + "S8";
    // The binary form of the same depth raises a read error as well.
    binary += QByteArray(10000, char(1)) + QByteArray(10002, char(0));
    EXPECT_THROW(load(s, binary, &skipper), EReadError);
}

// -------------------------------------------------------------------------------------------------
// Files: a text is read a block at a time

namespace {

// A text of well over a megabyte: a string far longer than a block on a line of its own, then thousands
// of items whose lines fall across the block boundaries wherever they happen to.
QByteArray largeSampleText(const QByteArray& lineEnd, int items)
{
    // Item i gets Value i - 3 and a Text made of a К, the number i and a П, so the last item holds
    // items - 4 and its own number.
    QByteArray text = "object TSample" + lineEnd + "  S8 = 1" + lineEnd;
    text += "  Extra = '" + QByteArray(700 * 1024, 'e') + "'" + lineEnd;
    text += "  Items = <";
    for (int i = 0; i < items; ++i) {
        text += lineEnd + "    item" + lineEnd + "      Value = " + QByteArray::number(i - 3) + lineEnd;
        text += "      Text = #1050'" + QByteArray::number(i) + "'#1055" + lineEnd + "    end";
    }
    text += ">" + lineEnd + "  S16 = 7" + lineEnd + "end" + lineEnd;
    return text;
}

QString writeTemporary(const QTemporaryDir& dir, const QByteArray& bytes)
{
    // An empty path means the file could not be written whole; callers stop on it.
    const QString path = dir.filePath("sample.tvx");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace

TEST(StreamingFile, TextReadInBlocksLoadsAsTheSameTextInMemory)
{
    const int items = 40000;
    // CR LF, LF alone and CR alone: each style of line end must read the same across blocks.
    for (const QByteArray lineEnd : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(lineEnd.toHex().constData());
        const QByteArray text = largeSampleText(lineEnd, items);
        QTemporaryDir dir;
        const QString path = writeTemporary(dir, text);
        ASSERT_FALSE(path.isEmpty());
        TSample fromFile;
        ReadComponentFile(fromFile, path, TStreamFormat::Auto, {});
        TSample fromMemory;
        load(fromMemory, text);
        ASSERT_EQ(fromFile.items.Count(), items);
        EXPECT_EQ(fromFile.items[items - 1]->value, items - 4);
        EXPECT_EQ(fromFile.items[items - 1]->text, QStringLiteral("К%1П").arg(items - 1));
        EXPECT_EQ(fromFile.extra.size(), 700 * 1024);
        EXPECT_EQ(fromFile.s16, 7) << "the properties after the collection are read";
        // Written out again, the file-read and memory-read objects must be identical.
        EXPECT_EQ(ComponentToText(fromFile), ComponentToText(fromMemory));
    }
}

TEST(StreamingFile, TextWhoseBinaryFormIsNearlyAsLongIsReadWhole)
{
    // Quoted text takes about as many bytes in the binary form as in the text, unlike names, numbers and
    // character codes, which shrink: the converter's output outgrows its first estimate.
    TSample written;
    for (int i = 0; i < 20000; ++i)
        written.text += QStringLiteral("%1 abcdefghijklmnopqrstuvwxyz; ").arg(i, 5, 10, QLatin1Char('0'));
    written.s16 = 7;
    const QByteArray text = ComponentToText(written);
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, text);
    ASSERT_FALSE(path.isEmpty());
    TSample fromFile;
    ReadComponentFile(fromFile, path, TStreamFormat::Auto, {});
    TSample fromMemory;
    load(fromMemory, text);
    for (const TSample* read : {&fromFile, &fromMemory}) {
        EXPECT_EQ(read->text, written.text);
        EXPECT_EQ(read->s16, 7);
    }
}

TEST(StreamingFile, SyntaxErrorFarIntoTheFileReportsItsLineAndAppliesNothing)
{
    QByteArray text = largeSampleText("\r\n", 40000);
    const qsizetype at = text.lastIndexOf("Value = ");
    // Removing the = of the last Value line makes the error fall deep into the file.
    text.replace(at, 8, "Value ");
    // The line number is the count of LF before the change, plus one.
    const qsizetype line = text.left(at).count('\n') + 1;
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, text);
    ASSERT_FALSE(path.isEmpty());
    TSample s;
    try {
        ReadComponentFile(s, path, TStreamFormat::Auto, {});
        FAIL() << "no error";
    } catch (const EParserError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'=' expected on line %1").arg(line));
    }
    EXPECT_EQ(s.s8, 0);
    // Even S8 = 1 on the second line is not applied, so a file is checked whole before applying,
    // as a memory text is.
    EXPECT_EQ(s.items.Count(), 0);
}

// A named pipe that gives a reader `first` and then nothing more until the reader is done with it (or, for a
// reader that waits for more, until a generous limit has passed; then the pipe ends). A pipe that `ends`
// ends as soon as it has given `first`.
class HeldPipe
{
public:
    // The writer thread starts only when mkfifo made the pipe; it then blocks in open until a
    // reader opens the pipe.
    HeldPipe(const QString& path, const QByteArray& first, bool ends = false) : m_path(path), m_ends(ends)
    {
        m_ok = mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
        if (m_ok)
            m_writer = std::thread([this, first] { write(first); });
    }
    // Releasing in the destructor makes sure the writer thread is joined before the object goes.
    ~HeldPipe() { release(); }
    bool ok() const { return m_ok; }
    // Ends the pipe; false when it had to end on its own, because its reader asked for more than `first`.
    bool release()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
        if (m_writer.joinable())
            m_writer.join();
        return !m_timedOut;
    }

private:
    void write(const QByteArray& first)
    {
        // A reader that closes early makes the write fail instead of ending the program.
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        const QByteArray path = QFile::encodeName(m_path);
        // Blocks until a reader opens the pipe; fails, leaving fd negative, when the pipe is gone.
        const int fd = ::open(path.constData(), O_WRONLY);
        // Loops because a pipe write may take only part of the bytes; a failed or zero write ends
        // the loop.
        for (qsizetype done = 0; fd >= 0 && done < first.size();) {
            const ssize_t n = ::write(fd, first.constData() + done, size_t(first.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        std::unique_lock lock(m_mutex);
        if (!m_ends)
            m_timedOut = !m_changed.wait_for(lock, std::chrono::seconds(15), [this] { return m_released; });
        // Closing the descriptor gives the reader an end of file.
        if (fd >= 0)
            ::close(fd);
        // A reader that opens the pipe again would wait for a writer for ever: end each such opening.
        while (!m_released) {
            // With O_NONBLOCK the open fails at once when no reader is waiting, so the loop never
            // blocks; a waiting reader gets its writer and then an end of file.
            const int again = ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (again >= 0)
                ::close(again);
            // Wakes every 100 ms, or at once when release notifies.
            m_changed.wait_for(lock, std::chrono::milliseconds(100));
        }
    }

    QString m_path;
    bool m_ends;
    bool m_ok = false;
    std::thread m_writer;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Guarded by m_mutex, and written only by release.
    bool m_released = false;
    // Written by the writer thread; release reads it only after join, which orders the two.
    bool m_timedOut = false;
};

TEST(StreamingFile, AFileThatCannotBeADocumentIsRefusedFromItsFirstBlock)
{
    const qsizetype block = streaming_detail::kReadBlock;
    const struct
    {
        const char* name;
        QByteArray first;
        // The first cases fail on the format check. A word, a number, an open quote or a code
        // where the header should be reports OBJECT expected on its line. The last cases show a
        // token too long for its place refused where it stands, without reading the rest of it.
        const char* message;
    } cases[] = {
        {"letters", QByteArray(block, 'a'), "Invalid stream format"},
        {"line feed first", "\nobject TSample\n" + QByteArray(block, ' '), "Invalid stream format"},
        {"binary without its signature", "\xFF" + QByteArray(block, 'a'), "Invalid stream format"},
        {"a word that is no header", "i" + QByteArray(block, 'a'), "OBJECT expected on line 1"},
        {"after blank lines", " \r\n\r\n\tobjects TSample" + QByteArray(block, ' '),
         "OBJECT expected on line 3"},
        {"a number first", "\r\n  12 " + QByteArray(block, ' '), "OBJECT expected on line 2"},
        {"a quote never closed", " '" + QByteArray(block, 'a'), "OBJECT expected on line 1"},
        {"a character code first", "\r\n#1050" + QByteArray(block, '1'), "OBJECT expected on line 2"},
        // A token that cannot be what stands in its place is refused where it shows that.
        {"a class name longer than any", "object " + QByteArray(block, 'a'),
         "Invalid property value on line 1"},
        {"a string for the class name", "object '" + QByteArray(block, 'a'), "Identifier expected on line 1"},
        {"a property name longer than any", "object TSample\r\n  " + QByteArray(block, 'a'),
         "Invalid property value on line 2"},
        {"a path longer than any", "object TSample\r\n  Block." + QByteArray(block, 'a'),
         "Invalid property value on line 2"},
        {"a value name longer than any", "object TSample\r\n  Color = " + QByteArray(block, 'a'),
         "Invalid property value on line 2"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        for (const bool document : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (document ? ", as the window opens it" : ""));
            const QString path = dir.filePath(document ? "held.tvx" : "held.bin");
            // mkfifo fails on an existing path, so a pipe left by the previous case is removed
            // first.
            QFile::remove(path);
            // left(block) keeps exactly one block, so every case ends inside the token it shows.
            HeldPipe pipe(path, c.first.left(block));
            ASSERT_TRUE(pipe.ok());
            QString message;
            try {
                if (document)
                    TTervixDoc().Open(path);
                else {
                    TSample s;
                    ReadComponentFile(s, path, TStreamFormat::Auto, {});
                }
            } catch (const Exception& e) {
                message = e.Message();
            }
            // release returns false when the writer had to time out, which means the reader asked
            // for a second block.
            EXPECT_TRUE(pipe.release()) << "the reader waited for more than the first block";
            EXPECT_EQ(message, c.message);
        }
    }
}

// Blanks, and a line far longer than a block, are read a block at a time: only the strings and numbers that
// run across blocks are held whole, where they stand as values.
TEST(StreamingFile, BlanksAndLongLinesAreReadInBoundedMemory)
{
    // 4 MiB of blanks, far more than the 1 MiB the bounded cases may hold at once.
    const qsizetype many = 4 * 1024 * 1024;
    const QByteArray blanks(many, ' ');
    const QByteArray codes = QByteArray("#1050").repeated(60000);
    const struct
    {
        const char* name;
        QByteArray text;
        const char* message; // empty: read
        QString readText;
        // message empty means the text must load with S8 = 5 and Text equal to readText. bounded
        // means the largest text buffer must stay within 1 MiB; values running across blocks are
        // exempt.
        bool bounded;
    } cases[] = {
        {"blanks before the header", " " + blanks + "object TSample\r\n  S8 = 5\r\nend\r\n", "", {}, true},
        {"nothing but blanks", " " + blanks, "OBJECT expected on line 1", {}, true},
        {"blanks and line ends", "\r\n" + blanks + "\r\n" + blanks, "OBJECT expected on line 3", {}, true},
        {"blanks after a string on its line", "object TSample\r\n  Text = 'abc'" + blanks + "S8 = 5 end\r\n",
         "", QStringLiteral("abc"), true},
        {"a string running across blocks",
         "object TSample\r\n  Text = " + QByteArray(200 * 1024, ' ') + "'" + QByteArray(300 * 1024, 'x') +
             "' + #1050\r\n  S8 = 5\r\nend\r\n",
         "", QString(300 * 1024, u'x') + u'К', false},
        {"codes running across blocks", "object TSample\r\n  S8 = 5 Text = " + codes + "\r\nend\r\n", "",
         QString(60000, u'К'), false},
        {"a number running across blocks",
         "object TSample\r\n  S8 = " + QByteArray(300 * 1024, '0') + "5\r\nend\r\n",
         "",
         {},
         false},
        {"a hex number running across blocks",
         "object TSample\r\n  S8 = $" + QByteArray(300 * 1024, '0') + "5\r\nend\r\n",
         "",
         {},
         false},
        {"blanks after a hex number on its line",
         "object TSample\r\n  S8 = $5" + blanks + "Text = 'abc' end\r\n", "", QStringLiteral("abc"), true},
        {"a string never closed after blanks",
         "object TSample\r\n  Text = " + blanks + "'abc",
         "Invalid string constant on line 2",
         {},
         true},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("long.tvx");
    for (const auto& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(c.text), c.text.size());
        file.close();
        for (const bool beside : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (beside ? ", converted beside" : ", in turn"));
            // Counters are cleared so largestTextBuffer measures this read alone.
            streaming_detail::pipelineCounters().reset();
            // minTextSize 0 lets ReadDocumentFile convert beside for any size; the maximum keeps
            // the in-turn read for any size.
            streaming_detail::pipelineSettings().minTextSize =
                beside ? 0 : std::numeric_limits<qint64>::max();
            TSample s;
            QString message;
            try {
                if (beside)
                    ReadDocumentFile(s, path, [] {}, {});
                else
                    ReadComponentFile(s, path, TStreamFormat::Auto, {});
            } catch (const Exception& e) {
                message = e.Message();
            }
            // Settings go back to their defaults before the checks, so later cases and tests start
            // from them.
            streaming_detail::pipelineSettings() = {};
            EXPECT_EQ(message.toStdString(), c.message);
            if (message.isEmpty()) {
                EXPECT_EQ(s.s8, 5);
                EXPECT_EQ(s.text, c.readText);
            }
            if (c.bounded) {
                EXPECT_LE(streaming_detail::pipelineCounters().largestTextBuffer, 1024 * 1024);
            }
        }
    }
}

// The reader addresses the binary form with an int: a document whose binary form is longer is refused with
// its size and that limit, a binary file from its size, a text as soon as its binary form passes the limit.
TEST(StreamingFile, ADocumentTooLargeForTheReaderIsRefusedReadOnceAtMost)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("large.tvx");
    // resize extends the file past its bytes, leaving the rest as a hole that takes no disk space.
    auto write = [&](const QByteArray& bytes, qint64 size) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size() &&
               file.resize(size);
    };
    auto messageOf = [&](const std::function<void()>& read) {
        try {
            read();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QString();
    };

    // 2 GiB and 64 bytes, nearly all a hole: refused before anything beyond the first block is read.
    ASSERT_TRUE(write("TPF0", (qint64(2) << 30) + 64));
    const QString overTwoGiB = QStringLiteral(
        "Документ слишком велик: он занимает 2147483712 байт, а прочитать можно не больше 2147483647 байт");
    EXPECT_EQ(messageOf([&] { TTervixDoc().Open(path); }), overTwoGiB);
    EXPECT_EQ(messageOf([&] {
                  TSample s;
                  ReadComponentFile(s, path, TStreamFormat::Auto, {});
              }),
              overTwoGiB);

    // The same limit, lowered: a binary form and a text just within it are read, one byte more is refused.
    QByteArray binary = QByteArray("TPF0") + char(7) + "TSample" + char(0) + char(4) + "Text" + char(12);
    // Longer than a read block: a pipe gives it in more than one. Its length, 300 KiB, as 4 bytes.
    const qsizetype textLength = 300 * 1024;
    binary += QByteArray::fromHex("00b00400") + QByteArray(textLength, 'b') + QByteArray(2, '\0');
    const QByteArray text = sampleText("  Text = '" + QByteArray(textLength, 't') + "'\r\n");
    // The size of the text's binary form is used as the limit, so the text at the limit is just
    // readable.
    const qsizetype textBinary = streaming_detail::convertTextToBinary(text).size();
    const struct
    {
        const char* name;
        QByteArray bytes;
        qint64 limit;
        QString message;
    } cases[] = {
        {"binary at the limit", binary, binary.size(), {}},
        {"binary over the limit", binary, binary.size() - 1,
         QStringLiteral("Документ слишком велик: он занимает %1 байт, а прочитать можно не больше %2 байт")
             .arg(binary.size())
             .arg(binary.size() - 1)},
        {"text at the limit", text, textBinary, {}},
        {"text over the limit", text, textBinary - 1,
         QStringLiteral(
             "Документ слишком велик: его текст (%1 байт) в двоичной форме занял бы больше %2 байт "
             "— больше, чем можно прочитать")
             .arg(text.size())
             .arg(textBinary - 1)},
    };
    const QString pipePath = dir.filePath("large.pipe");
    for (const auto& c : cases) {
        ASSERT_TRUE(write(c.bytes, c.bytes.size()));
        // A binary form from a pipe, whose size nobody tells before it is read, is refused as it passes the
        // limit.
        const bool binary = c.bytes.startsWith("TPF0");
        for (const int way : {0, 1, 2, 3}) {
            // A pipe is tried only with the binary form.
            if (way == 3 && !binary)
                continue;
            SCOPED_TRACE(std::string(c.name) + (way == 0   ? ", in memory"
                                                : way == 1 ? ", in turn"
                                                : way == 2 ? ", beside"
                                                           : ", from a pipe"));
            QFile::remove(pipePath);
            std::optional<HeldPipe> pipe;
            if (way == 3) {
                // ends is true, so the pipe closes right after giving all its bytes.
                pipe.emplace(pipePath, c.bytes, true);
                ASSERT_TRUE(pipe->ok());
            }
            // binaryLimit lowers the limit in force for this read only.
            streaming_detail::pipelineSettings().binaryLimit = c.limit;
            streaming_detail::pipelineSettings().minTextSize =
                way == 2 ? 0 : std::numeric_limits<qint64>::max();
            streaming_detail::pipelineCounters().reset();
            TSample s;
            int restored = 0;
            const QString message = messageOf([&] {
                if (way == 0)
                    load(s, c.bytes);
                else if (way == 1)
                    ReadComponentFile(s, path, TStreamFormat::Auto, {});
                else if (way == 2)
                    ReadDocumentFile(s, path, [&] { ++restored; }, {});
                else
                    ReadComponentFile(s, pipePath, TStreamFormat::Auto, {});
            });
            // Ending the pipe joins its writer before the counters are read.
            pipe.reset();
            const int besides = streaming_detail::pipelineCounters().beside;
            const int inTurn = streaming_detail::pipelineCounters().inTurn;
            streaming_detail::pipelineSettings() = {};
            EXPECT_EQ(message, c.message);
            // Converted beside, what was applied is for the caller to set back.
            if (way != 2 || c.message.isEmpty()) {
                EXPECT_EQ(s.text.size(), c.message.isEmpty() ? textLength : 0);
            }
            // Converted beside, the text is converted once and never read again in turn. The
            // restore callback runs once when the text is refused and never when it loads.
            if (way == 2 && c.bytes == text) {
                EXPECT_EQ(besides, 1);
                EXPECT_EQ(inTurn, 0) << "the text was read again";
                EXPECT_EQ(restored, c.message.isEmpty() ? 0 : 1);
            }
        }
    }
}

// Where the system has no memory for a document, the reading says so in words, whichever way it reads.
TEST(StreamingFile, MemoryRunningOutIsReportedInWords)
{
    QTemporaryDir dir;
    const QByteArray text = sampleText("  S8 = 5\r\n  Unknown = 1\r\n");
    const QString path = writeTemporary(dir, text);
    ASSERT_FALSE(path.isEmpty());
    // The handler of a property that cannot be applied is where the reading takes memory of its own.
    const TReaderErrorHandler noMemory = [](const QString&, bool&) { throw std::bad_alloc(); };
    // The message carries the size of the document file.
    const QString expected =
        QStringLiteral("Недостаточно памяти, чтобы прочитать документ (%1 байт)").arg(text.size());
    for (const bool beside : {false, true}) {
        SCOPED_TRACE(beside ? "beside" : "in turn");
        // minTextSize picks between converting beside and reading in turn, so both ways meet the
        // failing handler.
        streaming_detail::pipelineSettings().minTextSize = beside ? 0 : std::numeric_limits<qint64>::max();
        TSample s;
        QString message;
        try {
            if (beside)
                ReadDocumentFile(
                    s, path, [] {}, noMemory);
            else
                ReadComponentFile(s, path, TStreamFormat::Auto, noMemory);
        } catch (const Exception& e) {
            message = e.Message();
        }
        // Settings go back to their defaults before the check, so a failure cannot leave them
        // changed for later tests.
        streaming_detail::pipelineSettings() = {};
        EXPECT_EQ(message, expected);
    }
}

TEST(StreamingFile, BinaryFormLongerThanABlockIsReadWhole)
{
    QByteArray b = "TPF0";
    b += char(7) + QByteArray("TSample") + char(0);
    // The four-byte length 0x64000 matches the 'b' bytes that follow, so the string runs across
    // block boundaries.
    b += char(4) + QByteArray("Text") + char(12) + QByteArray::fromHex("00400600") + QByteArray(0x64000, 'b');
    b += char(2) + QByteArray("S8") + QByteArray::fromHex("0205");
    b += QByteArray(2, '\0');
    QTemporaryDir dir;
    const QString path = writeTemporary(dir, b);
    ASSERT_FALSE(path.isEmpty());
    TSample s;
    ReadComponentFile(s, path, TStreamFormat::Auto, {});
    EXPECT_EQ(s.text.size(), 0x64000);
    // S8 after the long string proves the reader went on past it.
    EXPECT_EQ(s.s8, 5);
}

// -------------------------------------------------------------------------------------------------
// Binary form

namespace {

QByteArray shortString(const QByteArray& s)
{
    // The single length byte holds only strings of up to 255 bytes.
    return char(s.size()) + s;
}

} // namespace

TEST(StreamingBinary, HandBuiltStreamLoadsEveryValueType)
{
    QByteArray b = "TPF0";
    b += char(0xF2) + QByteArray::fromHex("0205"); // prefix: child position follows (Int8 5)
    b += shortString("TSomething");                // class name, not checked
    b += shortString("Bin");                       // component name
    auto prop = [&](const QByteArray& name, const QByteArray& value) { b += shortString(name) + value; };
    prop("S8", QByteArray::fromHex("02ff"));                          // Int8 -1
    prop("S16", QByteArray::fromHex("0334 12"));                      // Int16 0x1234
    prop("S32", QByteArray::fromHex("04785634 12"));                  // Int32 0x12345678
    prop("U32", QByteArray::fromHex("13ffffffff00000000"));           // Int64 4294967295
    prop("U16", QByteArray::fromHex("04ffff0000"));                   // Int32 65535
    prop("Ratio", QByteArray::fromHex("05 0000000000000080 ff3f"));   // Extended 1.0
    prop("Text", QByteArray::fromHex("0603616263"));                  // String "abc"
    prop("Color", QByteArray::fromHex("07") + shortString("scBlue")); // Ident
    prop("Flag", QByteArray::fromHex("08"));                          // False
    prop("Wide", QByteArray::fromHex("09"));                          // True
    prop("Legacy", QByteArray::fromHex("0a03000000aabbcc"));          // Binary: skipped
    prop("Flags", QByteArray::fromHex("0b") + shortString("sfC") + shortString("sfA") + '\0'); // Set
    prop("Extra", QByteArray::fromHex("0c0200000078 79"));                                     // LString "xy"
    prop("U8", QByteArray::fromHex("0d"));                                                     // nil: skipped
    prop("Items", QByteArray::fromHex("0e"                                                     // Collection
                                      "0207"
                                      "01" // item index 7, list
                                      "0556616c7565"
                                      "0209" // Value = 9
                                      "00"   // end of item
                                      "01"
                                      "00"                              // item without index
                                      "00"));                           // end of collection
    prop("Block.Level", QByteArray::fromHex("0f0000c040"));             // Single 6.0: skipped (integer)
    prop("Block.List.Data", QByteArray::fromHex("01 0201 0302 01 00")); // List (1, 258)
    b += '\0';                                                          // end of properties
    b += '\0';                                                          // no child components

    TSample s;
    // u8 and block.level are set first so the skipped nil and Single values can be shown to leave
    // them alone.
    s.u8 = 42;
    s.block.level = 4;
    Skipper skipper;
    load(s, b, &skipper);
    EXPECT_EQ(s.Name(), "Bin");
    EXPECT_EQ(s.s8, -1);
    EXPECT_EQ(s.s16, 0x1234);
    EXPECT_EQ(s.s32, 0x12345678);
    EXPECT_EQ(s.u32, 4294967295u);
    EXPECT_EQ(s.u16, 65535);
    EXPECT_EQ(s.ratio, 1.0);
    EXPECT_EQ(s.text, "abc");
    EXPECT_EQ(s.color, scBlue);
    EXPECT_FALSE(s.flag);
    EXPECT_EQ(s.wide, -1);
    EXPECT_EQ(s.flags, 0b101);
    EXPECT_EQ(s.extra, "xy");
    EXPECT_EQ(s.u8, 42);
    ASSERT_EQ(s.items.Count(), 2);
    EXPECT_EQ(s.items[0]->value, 9);
    EXPECT_EQ(s.block.level, 4);
    EXPECT_EQ(s.block.list.Values(), (std::vector<qint32>{1, 258}));
    // Three values are skipped and reported: the binary Legacy, the nil U8 and the Single for the
    // integer Block.Level.
    EXPECT_EQ(skipper.messages.size(), 3) << skipper.messages.join("; ").toStdString();
}

TEST(StreamingBinary, FloatAndStringEncodingsDecodeToTheSameValues)
{
    const struct
    {
        const char* name;
        QByteArray value;
        double ratio;
    } floats[] = {
        {"Extended 0.1", QByteArray::fromHex("05cdcccccccccccccc fb3f"), 0.1},
        {"Extended -1234.5678", QByteArray::fromHex("05 cf66d5e76a2b529a 09c0"), -1234.5678},
        {"Extended 2^-16400 (denormal of extended, zero as double)",
         QByteArray::fromHex("05 0100000000000000 0000"), 0},
        {"Single 0.5", QByteArray::fromHex("0f0000003f"), 0.5},
        {"Currency 12.3456", QByteArray::fromHex("10 40e2010000000000"), 12.3456},
        {"Date 2.25", QByteArray::fromHex("11 0000000000000240"), 2.25},
        {"Double -0.75", QByteArray::fromHex("15 000000000000e8bf"), -0.75},
        {"Int16 300", QByteArray::fromHex("032c01"), 300},
    };
    for (const auto& c : floats) {
        SCOPED_TRACE(c.name);
        TSample s;
        s.ratio = 99;
        // Each value goes in a minimal stream: class, empty name, one property, then the end of
        // properties and of children.
        load(s, "TPF0" + shortString("TSample") + shortString("") + shortString("Ratio") + c.value + '\0' +
                    '\0');
        // EXPECT_DOUBLE_EQ allows the last-place differences of converting from the wider formats.
        EXPECT_DOUBLE_EQ(s.ratio, c.ratio);
    }

    const struct
    {
        const char* name;
        QByteArray value;
        QString text;
    } strings[] = {
        {"String in Windows-1251", QByteArray::fromHex("0602cff1"), QStringLiteral("Пс")},
        {"UTF-16", QByteArray::fromHex("1203000000 1a04 1f04 2000"), QStringLiteral("КП ")},
        {"UTF-8", QByteArray::fromHex("1404000000 d09ad09f"), QStringLiteral("КП")},
        {"UTF-16 outside the code page", QByteArray::fromHex("12010000002d4e"), "?"},
    };
    for (const auto& c : strings) {
        SCOPED_TRACE(c.name);
        TSample s;
        load(s,
             "TPF0" + shortString("TSample") + shortString("") + shortString("Text") + c.value + '\0' + '\0');
        EXPECT_EQ(s.text, c.text);
    }
}

TEST(StreamingBinary, DamagedStreamsRaiseReadErrorsAndNeverCrash)
{
    QByteArray good = "TPF0";
    good += shortString("TSample") + shortString("");
    good += shortString("Text") + QByteArray::fromHex("0c05000000") + "hello";
    good += shortString("Extra") + QByteArray::fromHex("1202000000") + QByteArray::fromHex("41004200");
    good += shortString("Items") + QByteArray::fromHex("0e 01 0556616c7565 0203 00 00");
    good += shortString("Block.List.Data") + QByteArray::fromHex("01 0201 00");
    good += QByteArray::fromHex("0000");
    {
        TSample s;
        load(s, good);
        EXPECT_EQ(s.text, "hello");
    }
    Skipper skipper;
    // Every prefix shorter than the whole stream, the empty one included, must raise EReadError.
    for (qsizetype n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        TSample s;
        EXPECT_THROW(load(s, good.left(n), &skipper), EReadError);
    }
    // Any byte changed to any of a few hostile values: loads or raises, but stays in bounds
    // (the sanitizers watch this one).
    for (qsizetype n = 4; n < good.size(); ++n) {
        for (const char bad : {'\x00', '\x01', '\x0e', '\x7f', '\x80', '\xff'}) {
            QByteArray damaged = good;
            // The signature is left whole, so every damaged stream reaches the binary reader;
            // either outcome is accepted, and only going out of bounds counts as a failure.
            damaged[n] = bad;
            TSample s;
            try {
                load(s, damaged, &skipper);
            } catch (const Exception&) {
            }
        }
    }
    // Lengths far beyond the data are refused before anything is allocated.
    TSample s;
    // A string length near 2^31 with one character of data is refused.
    EXPECT_THROW(load(s,
                      "TPF0" + shortString("TSample") + shortString("") + shortString("Text") +
                          QByteArray::fromHex("12ffffff7f4100"),
                      &skipper),
                 EReadError);
    // The same for an LString length of 0xFFFFFFFF.
    EXPECT_THROW(load(s,
                      "TPF0" + shortString("TSample") + shortString("") + shortString("Text") +
                          QByteArray::fromHex("0cffffffff"),
                      &skipper),
                 EReadError);
    // A component name with a blank is refused.
    EXPECT_THROW(
        load(s, "TPF0" + shortString("TSample") + shortString("bad name") + QByteArray(2, '\0'), &skipper),
        EReadError);
}

// The text form's binary data in its binary form: every pair of digits is one byte, high digit first,
// whatever the letter case and the blanks between pairs.
TEST(StreamingBinary, BinaryDataKeepsEveryDigitOfTheText)
{
    const struct
    {
        const char* text;
        const char* bytes; // hexadecimal
    } cases[] = {
        {"{0F a1 B2}", "0fa1b2"},
        {"{00ff10}", "00ff10"},
        {"{9e 5C d7 3b}", "9e5cd73b"},
        {"{}", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray form = streaming_detail::convertTextToBinary(QByteArray("object TSample\n  Bin = ") +
                                                                      c.text + "\nend\n");
        const QByteArray bytes = QByteArray::fromHex(c.bytes);
        // The tag, the length in four bytes, then the data; the object's two end marks follow.
        QByteArray value(1, char(streaming_detail::vaBinary));
        const quint32 length = quint32(bytes.size());
        // The length goes lowest byte first, as four bytes.
        for (int i = 0; i < 4; ++i)
            value += char(length >> (8 * i));
        value += bytes;
        // Only the end of the form is compared, since Bin is unknown to TSample and stays as
        // written.
        EXPECT_TRUE(form.endsWith(value + QByteArray(2, '\0'))) << form.toHex(' ').toStdString();
    }
}

// Strings joined by "+" inside a list: each value of the list keeps its own text, whatever came before it.
TEST(StreamingBinary, EveryStringOfAListKeepsItsOwnText)
{
    using namespace streaming_detail;
    // A string value: its tag, then a short string.
    auto text = [](const QByteArray& s) { return char(vaString) + shortString(s); };
    // A list: its tag, its values, and a zero that ends it.
    auto list = [](const QByteArray& values) { return char(vaList) + values + char(0); };
    QByteArray manyText = "(";
    QByteArray manyValues;
    for (int i = 0; i < 3000; ++i) {
        manyText += "\n      'n" + QByteArray::number(i) + "' + #1050";
        // Each #1050 in the text lands as a single Windows-1251 byte in the expected string.
        manyValues += text("n" + QByteArray::number(i) + "\xCA");
    }
    manyText += ")";
    const struct
    {
        const char* name;
        QByteArray text;
        QByteArray value;
    } cases[] = {
        {"joined last", "( 'first' 'second' 'third' + 'more' )",
         list(text("first") + text("second") + text("thirdmore"))},
        {"joined first", "( 'a' + 'b' 'c' )", list(text("ab") + text("c"))},
        {"every one joined", "( 'a' + 'b' + 'c'\n  'd' + #1055 'e' )",
         list(text("abc") + text("d\xCF") + text("e"))},
        {"among other values", "( 'a' + 'b' 7 'c' ( 'd' 'e' + 'f' ) 'g' )",
         list(text("ab") + QByteArray::fromHex("0207") + text("c") + list(text("d") + text("ef")) +
              text("g"))},
        {"three thousand joined", manyText, list(manyValues)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray source = "object TSample\n  Lines = " + c.text + "\n  S8 = 5\nend\n";
        // Signature, class and empty component name; the list; S8 as an Int8; the two end marks.
        const QByteArray expected = "TPF0" + shortString("TSample") + shortString("") + shortString("Lines") +
                                    c.value + shortString("S8") + QByteArray::fromHex("0205") +
                                    QByteArray(2, '\0');
        const QByteArray form = convertTextToBinary(source);
        // Comparing sizes first gives a readable failure before the byte comparison.
        EXPECT_EQ(form.size(), expected.size());
        EXPECT_TRUE(form == expected) << form.left(200).toHex(' ').toStdString();

        // Read back, the list is skipped whole and what follows it is applied.
        for (const QByteArray& bytes : {source, form}) {
            TSample s;
            Skipper skipper;
            load(s, bytes, &skipper);
            EXPECT_EQ(skipper.messages, QStringList{"Property Lines does not exist"});
            EXPECT_EQ(s.s8, 5);
        }
    }
}
