#include "model/document.h"
#include "model/proptable.h"
#include "model/streaming.h"
#include "model/streamingshared.h"
#include "support/modelfill.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {

const QByteArray kEmptyDocument = "object TTervixDoc\r\n"
                                  "  ControllerParameters = <>\r\n"
                                  "  Tervixs = <>\r\n"
                                  "end\r\n";

QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QList<QByteArray> textLines(const QByteArray& text)
{
    QList<QByteArray> result = text.split('\n');
    for (QByteArray& line : result)
        line.chop(line.endsWith('\r') ? 1 : 0);
    return result;
}

// True when `wanted` appear in this order among `all` (other lines may stand between them).
bool inOrder(const QList<QByteArray>& all, const QList<QByteArray>& wanted)
{
    qsizetype at = 0;
    for (const QByteArray& line : wanted) {
        at = all.indexOf(line, at);
        if (at < 0)
            return false;
        ++at;
    }
    return true;
}

bool hasLineStartingWith(const QList<QByteArray>& all, const QByteArray& prefix)
{
    return std::any_of(all.begin(), all.end(), [&](const QByteArray& l) { return l.startsWith(prefix); });
}

// A value the document does not write (not stored, equal to its declared default, an empty string, a
// zero float) comes back from a file as the constructor's value; this puts the constructor's value
// into `object` so that a round trip can be compared property by property.
void dropUnwrittenValues(TPersistent& object, const TPersistent& fresh)
{
    for (int pass = 0; pass < 3; ++pass) { // stored conditions may depend on values reset here
        for (const TPropInfo* p : object.classInfo().properties()) {
            if (!p->writable)
                continue;
            const bool stored = p->isStored(object);
            switch (p->kind) {
            case TPropKind::Object: {
                TPersistent& child = p->object(object);
                dropUnwrittenValues(child, p->object(fresh));
                if (auto* collection = dynamic_cast<TCollection*>(&child)) {
                    // A fresh item of the collection itself, as the reader would build it.
                    const int count = collection->Count();
                    const TCollectionItem& freshItem = *collection->TCollection::Add();
                    for (int i = 0; i < count; ++i)
                        dropUnwrittenValues(*collection->Items(i), freshItem);
                    collection->Delete(count);
                }
                break;
            }
            case TPropKind::String:
                if (!stored || p->getStr(object).isEmpty())
                    p->setStr(object, p->getStr(fresh));
                break;
            case TPropKind::Double:
                if (!stored || p->getFloat(object) == 0)
                    p->setFloat(object, p->getFloat(fresh));
                break;
            case TPropKind::IntList:
                if (!stored)
                    p->setList(object, p->getList(fresh));
                break;
            default:
                if (!stored || (p->defaultValue && *p->defaultValue == p->getOrd(object)))
                    p->setOrd(object, p->getOrd(fresh));
                break;
            }
        }
    }
}

// Records what the reader skipped.
class RecordingDoc : public TTervixDoc
{
public:
    void ReaderError(const QString& message, bool& handled) override
    {
        skipped << message;
        TTervixDoc::ReaderError(message, handled);
    }
    QStringList skipped;
};

} // namespace

TEST(Document, NewDocumentSavesAsFourLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("empty.tvx");
    TTervixDoc doc;
    EXPECT_TRUE(doc.Untitled());
    EXPECT_FALSE(doc.Modified());
    EXPECT_TRUE(doc.FileName().isEmpty());
    doc.SetModified(true);

    doc.DoSave(path);
    EXPECT_EQ(readFile(path), kEmptyDocument);
    EXPECT_EQ(ComponentToString(doc), QString::fromLatin1(kEmptyDocument));
    EXPECT_EQ(doc.FileName(), path);
    EXPECT_FALSE(doc.Untitled());
    EXPECT_FALSE(doc.Modified());
}

TEST(Document, ControllerIsWrittenByTheTablesRules)
{
    const struct Case
    {
        const char* name;
        std::function<void(TTervix&)> setup;
        QList<QByteArray> present; // in this order
        QList<QByteArray> absent;  // no line starts with these
        bool exact = true;         // reading gives the same values back
    } cases[] = {
        {"start of a controller",
         [](TTervix& t) {
             t.SetName(QStringLiteral("КП1"));
             t.SetSourceIP("192.168.0.10");
         },
         {"object TTervixDoc", "  ControllerParameters = <>", "  Tervixs = <", "    item",
          "      Name = #1050#1055'1'", "      SourceIP = '192.168.0.10'", "      Subscribers = <>",
          "      IecAddressMap = <>", "      CommPort.BaudRate = br57600", "      CommPort.BitCount = btc8",
          "      CommPort.Options = []", "      CommPort.Redirect = False", "      Model = TervixModel3",
          "    end>", "end", ""},
         {"      Debug = ", "      CommPort.RedirectIP", "      CommPort.RedirectPort", "      DebugIP"}},
        {"declared default and stored condition",
         [](TTervix& t) {
             t.SetDebug(true);
             t.CommPort().SetRedirect(true);
             t.CommPort().SetRedirectIP("10.1.1.1");
             t.CommPort().SetOptions(1 << copMaster | 1 << copSync);
         },
         {"      CommPort.Options = [copSync, copMaster]", "      CommPort.Redirect = True",
          "      CommPort.RedirectIP = '10.1.1.1'", "      CommPort.RedirectPort = 0", "      Debug = True"},
         {"      Name = "}},
        {"unsigned 32-bit above 2147483647 and 32-bit boolean",
         [](TTervix& t) {
             t.Modem().SetActivityTimeoutFn2(4294967295u);
             t.Modem().SetIecAddrLevel(2147483648u);
             t.Modem().SetUseTimeoutFn2(5);
         },
         {"      Modem.ActivityTimeoutFn2 = -1", "      Modem.UseTimeoutFn2 = True",
          "      Modem.IecAddrLevel = -2147483648"},
         {},
         false}, // UseTimeoutFn2 comes back as -1
        {"multi-line signal list",
         [](TTervix& t) { t.SetServersList("1 TS a\\b\r\n2 TIT a\\c"); },
         {"      ServersList = '1 TS a\\b'#13#10'2 TIT a\\c'"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTervixDoc doc;
        c.setup(*doc.Tervixs().Add());
        const QByteArray text = ComponentToText(doc);
        const QList<QByteArray> all = textLines(text);
        EXPECT_TRUE(inOrder(all, c.present)) << text.constData();
        for (const QByteArray& prefix : c.absent)
            EXPECT_FALSE(hasLineStartingWith(all, prefix)) << prefix.constData();

        TTervixDoc back;
        ReadComponentBytes(back, text, TStreamFormat::Auto, {});
        if (c.exact) {
            EXPECT_EQ(propertyDifference(doc, back).toStdString(), "");
        }
        EXPECT_EQ(ComponentToText(back), text);
    }
}

TEST(Document, EveryPropertyOfTheModelSurvivesSaveAndOpen)
{
    QTemporaryDir dir;
    TTervixDoc original;
    fillWithDistinctValues(original, 1, 3);
    TTervixDoc fresh;
    dropUnwrittenValues(original, fresh);
    ASSERT_EQ(original.Tervixs().Count(), 3);

    original.DoSave(dir.filePath("first.tvx"));
    RecordingDoc loaded;
    loaded.Open(dir.filePath("first.tvx"));
    EXPECT_EQ(loaded.skipped, QStringList()) << "every written property is read back";
    EXPECT_EQ(propertyDifference(original, loaded).toStdString(), "");
    loaded.DoSave(dir.filePath("second.tvx"));
    const QByteArray first = readFile(dir.filePath("first.tvx"));
    EXPECT_GT(first.size(), 1000);
    EXPECT_EQ(readFile(dir.filePath("second.tvx")), first);
}

TEST(Document, OpenSkipsWhatANewerVersionWrote)
{
    const QString path = QStringLiteral(TERVIX_TEST_DATA "/newer_version.tvx");
    RecordingDoc doc;
    doc.SetModified(true);
    doc.Open(path);
    EXPECT_EQ(doc.FileName(), path);
    EXPECT_FALSE(doc.Untitled());
    EXPECT_FALSE(doc.Modified());

    ASSERT_EQ(doc.ControllerParameters().Count(), 1);
    const TControllerParameters* set = doc.ControllerParameters()[0];
    EXPECT_EQ(set->Name(), QStringLiteral("Набор"));
    EXPECT_EQ(set->SourcePort(), 2000);
    EXPECT_EQ(set->CommPort().BaudRate(), br9600);

    ASSERT_EQ(doc.Tervixs().Count(), 2);
    const TTervix* t = doc.Tervixs()[0];
    EXPECT_EQ(t->Name(), QStringLiteral("КП'1"));
    EXPECT_EQ(t->SourceIP(), "10.0.0.5");
    EXPECT_EQ(t->CommPort().BaudRate(), br57600) << "unknown identifier keeps the constructor's value";
    EXPECT_EQ(t->CommPort().BitCount(), btc7);
    EXPECT_TRUE(t->CommPort().Redirect());
    EXPECT_EQ(t->CommPort().RedirectPort(), 4001);
    EXPECT_TRUE(t->Debug());
    EXPECT_EQ(t->DebugPort(), 0) << "70000 does not fit 16 bits";
    EXPECT_EQ(t->Model(), TervixModel3);
    EXPECT_EQ(t->ServersList(), QStringLiteral("1001 TS srv\\a\r\n1002 TIT srv\\b // комментарий"));
    EXPECT_TRUE(t->IgnoreAnswerIP()) << "properties after the skipped ones are read";
    EXPECT_EQ(doc.Tervixs()[1]->SourceIP(), "10.0.0.6");
    EXPECT_EQ(doc.skipped.size(), 8) << doc.skipped.join("\n").toStdString();
}

TEST(Document, BaseDocumentEndsTheLoadAtTheFirstUnknownProperty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.tvx");
    writeFile(path, "object TTervixDoc\r\n  Tervixs = <>\r\nend\r\n");
    TDocument base;
    try {
        base.Open(path);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.Message(), "Property Tervixs does not exist");
    }
    EXPECT_TRUE(base.Untitled());
    EXPECT_TRUE(base.FileName().isEmpty());
}

TEST(Document, FailedOpenPassesTheErrorOnAndKeepsTheFields)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath("saved.tvx");
    const QString broken = dir.filePath("broken.tvx");
    writeFile(broken,
              "object TTervixDoc\r\n  Tervixs = <\r\n    item\r\n      Name 'x'\r\n    end>\r\nend\r\n");
    const struct
    {
        QString path;
        QString message;
    } cases[] = {
        {broken, "'=' expected on line 4"},
        // The system's reason comes in the program's language.
        {dir.filePath("missing.tvx"),
         "Cannot open file \"" + dir.filePath("missing.tvx") + "\". Файл или каталог не существует"},
        {dir.path(), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        TTervixDoc doc;
        doc.DoSave(saved);
        doc.SetModified(true);
        try {
            doc.Open(c.path);
            FAIL() << "no error";
        } catch (const Exception& e) {
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.Message(), c.message);
            }
        }
        EXPECT_EQ(doc.FileName(), saved);
        EXPECT_FALSE(doc.Untitled());
        EXPECT_TRUE(doc.Modified());
    }
}

TEST(Document, FailedSaveKeepsThePreviousFileAndTheFields)
{
    QTemporaryDir dir;
    // The longest name a directory entry can hold: saving needs a temporary file beside it whose
    // name is longer still, so writing fails even for a privileged user.
    const QString path = dir.filePath(QString(255 - 4, 'n') + ".tvx");
    writeFile(path, "previous contents");
    TTervixDoc doc;
    doc.Tervixs().Add()->SetName("new");
    doc.SetModified(true);
    EXPECT_THROW(doc.DoSave(path), Exception);
    EXPECT_EQ(readFile(path), "previous contents");
    EXPECT_TRUE(doc.FileName().isEmpty());
    EXPECT_TRUE(doc.Untitled());
    EXPECT_TRUE(doc.Modified());

    EXPECT_THROW(doc.DoSave(dir.filePath("no/such/dir/doc.tvx")), Exception);
    EXPECT_TRUE(doc.Untitled());
}

TEST(Document, NewKeepsTheDocumentUntitledAndClearsModified)
{
    QTemporaryDir dir;
    TTervixDoc doc;
    doc.SetModified(true);
    doc.New();
    EXPECT_TRUE(doc.Untitled());
    EXPECT_FALSE(doc.Modified());
}

TEST(Document, HeaderClassNameIsNotCheckedAndANameIsKept)
{
    TTervixDoc doc;
    ReadComponentBytes(
        doc,
        "object Station: TOtherDoc\r\n  Tervixs = <\r\n    item\r\n      Name = 'a'\r\n    end>\r\nend\r\n",
        TStreamFormat::Auto, {});
    ASSERT_EQ(doc.Tervixs().Count(), 1);
    EXPECT_EQ(doc.Tervixs()[0]->Name(), "a");
    EXPECT_TRUE(ComponentToText(doc).startsWith("object Station: TTervixDoc\r\n"));
}

TEST(Document, OpenReadsTheBinaryForm)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("binary.tvx");
    // "TPF0", class name "TTervixDoc", no component name
    QByteArray b = QByteArray::fromHex("54504630 0a5454657276697844 6f63 00");
    auto shortString = [](const QByteArray& s) { return char(s.size()) + s; };
    b += shortString("Tervixs") + char(14) + char(1);
    b += shortString("Name") + QByteArray::fromHex("12 02000000 1a04 1f04");
    b += shortString("CommPort.BaudRate") + char(7) + shortString("br9600");
    b += shortString("Debug") + char(9);
    b += shortString("DebugPort") + QByteArray::fromHex("03 3930");
    b += QByteArray(4, '\0'); // end of item, end of collection, end of properties, no children
    writeFile(path, b);

    TTervixDoc doc;
    doc.Open(path);
    ASSERT_EQ(doc.Tervixs().Count(), 1);
    const TTervix* t = doc.Tervixs()[0];
    EXPECT_EQ(t->Name(), QStringLiteral("КП"));
    EXPECT_EQ(t->CommPort().BaudRate(), br9600);
    EXPECT_TRUE(t->Debug());
    EXPECT_EQ(t->DebugPort(), 12345);
}

// A large text is converted on a second thread while it is applied. Whatever happens on the way, the
// document ends as when the text is first converted whole and then applied.
class DocumentReadBeside : public ::testing::Test
{
protected:
    void TearDown() override { streaming_detail::pipelineSettings() = {}; }

    static void inTurn() { streaming_detail::pipelineSettings() = {std::numeric_limits<qint64>::max(), -1}; }
    static void beside(qsizetype capacity = -1) { streaming_detail::pipelineSettings() = {0, capacity}; }

    // A document whose text runs over several read blocks and many published pieces.
    static QByteArray largeText()
    {
        TTervixDoc doc;
        fillWithDistinctValues(doc, 7, 24);
        for (int i = 0; i < doc.Tervixs().Count(); ++i)
            fillEveryParamBlock(*doc.Tervixs()[i]);
        return ComponentToText(doc);
    }

    struct Outcome
    {
        QByteArray text; // the saved text of what was loaded
        QString error;
    };
    template <class Doc> static Outcome open(const QString& path)
    {
        Doc doc;
        Outcome outcome;
        try {
            doc.Open(path);
        } catch (const Exception& e) {
            outcome.error = e.Message();
        }
        outcome.text = ComponentToText(doc);
        // Items added after the load are numbered as after reading in turn.
        outcome.text += QByteArray::number(doc.Tervixs().Add()->ID()) + ' ' +
                        QByteArray::number(doc.ControllerParameters().Add()->ID());
        return outcome;
    }
    template <class Doc> void expectSameOutcome(const QString& path, qsizetype capacity = -1)
    {
        inTurn();
        const Outcome expected = open<Doc>(path);
        beside(capacity);
        const Outcome got = open<Doc>(path);
        EXPECT_EQ(got.error.toStdString(), expected.error.toStdString());
        if (got.text != expected.text) {
            const QList<QByteArray> a = textLines(got.text), b = textLines(expected.text);
            qsizetype i = 0;
            while (i < a.size() && i < b.size() && a[i] == b[i])
                ++i;
            ADD_FAILURE() << "the documents differ at line " << i + 1 << ": "
                          << (i < a.size() ? a[i].toStdString() : "(end)") << " instead of "
                          << (i < b.size() ? b[i].toStdString() : "(end)");
        }
    }
};

TEST_F(DocumentReadBeside, LoadsTheSameObjectsAsReadingInTurn)
{
    QTemporaryDir dir;
    const QByteArray large = largeText();
    ASSERT_GT(large.size(), 3 * 256 * 1024);
    const qsizetype binarySize = streaming_detail::convertTextToBinary(large).size();
    TTervixDoc small;
    fillWithDistinctValues(small, 1, 3);
    const struct
    {
        const char* name;
        QByteArray text;
        qsizetype capacity; // negative: the usual one
    } cases[] = {
        {"empty document", kEmptyDocument, -1},
        {"small document", ComponentToText(small), -1},
        {"large document", large, -1},
        {"buffer exactly full", large, binarySize},
        // The binary form outgrows its buffer: the document is read again in turn.
        {"buffer full at once", large, 16},
        {"buffer full at the last byte", large, binarySize - 1},
        {"buffer full halfway", large, binarySize / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("doc.tvx");
        writeFile(path, c.text);
        expectSameOutcome<TTervixDoc>(path, c.capacity);

        beside(c.capacity);
        TTervixDoc loaded;
        loaded.Open(path);
        EXPECT_TRUE(ComponentToText(loaded) == c.text) << "the saved text is the one opened";
        EXPECT_EQ(loaded.FileName(), path);
        EXPECT_FALSE(loaded.Modified());
    }
}

TEST_F(DocumentReadBeside, ASyntaxErrorAnywhereEndsAsWhenNothingWasApplied)
{
    QTemporaryDir dir;
    QList<QByteArray> lines = textLines(largeText());
    lines[0] = "object Station: TTervixDoc"; // the name is applied first of all
    // A line that starts a property: everything before it is a complete value.
    auto propertyLineFrom = [&](qsizetype from) {
        for (qsizetype i = from; i < lines.size(); ++i)
            if (lines[i].contains(" = ") && !lines[i].trimmed().startsWith('\''))
                return i;
        return qsizetype(-1);
    };
    auto withLineBefore = [&](qsizetype at, const QByteArray& inserted) {
        QList<QByteArray> changed = lines;
        changed.insert(at, inserted);
        return changed.join("\r\n");
    };
    QList<QByteArray> withoutEnd = lines;
    while (withoutEnd.last().isEmpty() || withoutEnd.last() == "end")
        withoutEnd.removeLast(); // the root's "end"
    const struct
    {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"early", withLineBefore(propertyLineFrom(3), "  Bogus 1")},
        {"in the middle", withLineBefore(propertyLineFrom(lines.size() / 2), "      Bogus 'x'")},
        {"near the end", withLineBefore(propertyLineFrom(lines.size() - 40), "      Bogus = 1 2")},
        {"at the end", withoutEnd.join("\r\n") + "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("broken.tvx");
        writeFile(path, c.text);
        expectSameOutcome<TTervixDoc>(path);

        beside();
        const Outcome got = open<TTervixDoc>(path);
        EXPECT_TRUE(got.error.contains(" on line ")) << got.error.toStdString();
        EXPECT_TRUE(got.text == kEmptyDocument + "0 0") << "nothing applied is left";
    }
}

TEST_F(DocumentReadBeside, ASyntaxErrorAfterAnErrorOfApplyingIsTheOneReported)
{
    QTemporaryDir dir;
    const QByteArray large = largeText();
    // A value no integer list takes ends the load even where unknown properties are skipped.
    const qsizetype list = large.indexOf(".Data = (\r\n");
    ASSERT_GT(list, 0);
    const qsizetype firstValue = large.indexOf('\n', list) + 1;
    QByteArray badList = large;
    badList.insert(firstValue, "      'x'\r\n");
    ASSERT_LT(firstValue, large.size() / 2);
    QByteArray withoutEnd = badList;
    withoutEnd.chop(QByteArray("end\r\n").size());
    const struct
    {
        const char* name;
        QByteArray text;
        bool syntaxError;
    } cases[] = {
        {"applying fails", badList, false},
        {"applying fails, the text later", withoutEnd, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("doc.tvx");
        writeFile(path, c.text);
        expectSameOutcome<TTervixDoc>(path);

        beside();
        const Outcome got = open<TTervixDoc>(path);
        EXPECT_FALSE(got.error.isEmpty());
        EXPECT_EQ(got.error.contains(" on line "), c.syntaxError) << got.error.toStdString();
    }
}

TEST_F(DocumentReadBeside, ADocumentThatHoldsSomethingOrASubclassIsReadInTurn)
{
    // Neither could be set back after a failure that shows only late in the text.
    QTemporaryDir dir;
    QList<QByteArray> lines = textLines(largeText());
    lines.insert(lines.size() - 3, "Bogus 1");
    const QString path = dir.filePath("broken.tvx");
    writeFile(path, lines.join("\r\n"));
    beside();
    RecordingDoc recording;
    EXPECT_THROW(recording.Open(path), EParserError);
    EXPECT_EQ(recording.skipped, QStringList()) << "nothing reported from a text that is broken";
    TTervixDoc holding;
    holding.Tervixs().Add()->SetName("kept");
    EXPECT_THROW(holding.Open(path), EParserError);
    ASSERT_EQ(holding.Tervixs().Count(), 1);
    EXPECT_EQ(holding.Tervixs()[0]->Name(), "kept");
}

TEST_F(DocumentReadBeside, ATextWhoseBinaryFormOutgrowsItIsReadOnce)
{
    QTemporaryDir dir;
    // The values of a controller's lists on one line each: five digits and a blank become five bytes.
    QByteArray compactLists;
    {
        TTervixDoc doc;
        for (int c = 0; c < 4; ++c) {
            std::vector<qint32> values(15000);
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = qint32(40000 + i % 50000);
            doc.Tervixs().Add()->Kompas().Devices().Add()->TSInversions().SetValues(values);
        }
        for (const QByteArray& line : textLines(ComponentToText(doc))) {
            const QByteArray value = line.trimmed();
            const bool inList = !value.isEmpty() && isdigit(value[0]);
            compactLists += inList ? value + ' ' : "\r\n" + line;
        }
    }
    auto repeated = [](const QByteArray& value, int count) {
        return kEmptyDocument.chopped(5) + "  Extra = (" + value.repeated(count) + ")\r\nend\r\n";
    };
    const struct
    {
        const char* name;
        QByteArray text;
    } cases[] = {
        {"compact lists", compactLists},
        // Each of these tokens makes the most bytes of the binary form per character that it can.
        {"dates", repeated("0d", 100000)},
        {"fractions", repeated("0.s1.d", 60000)},
        {"names", repeated("a{}", 80000)},
        {"a name and a float", repeated("a-0c", 80000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype binarySize = streaming_detail::convertTextToBinary(c.text).size();
        ASSERT_GT(binarySize, c.text.size() / 4 * 3);
        EXPECT_LE(binarySize, streaming_detail::maxBinarySize(c.text.size()));
        const QString path = dir.filePath("dense.tvx");
        writeFile(path, c.text);
        expectSameOutcome<TTervixDoc>(path);

        beside();
        TTervixDoc doc;
        int restored = 0;
        ReadDocumentFile(
            doc, path, [&] { ++restored; }, [](const QString&, bool& handled) { handled = true; });
        EXPECT_EQ(restored, 0) << "the document was read again";
    }
}

namespace {

// Whether the whole range still lies in mappings of the process, as a reservation kept would. Once the
// range is given back, other memory may be mapped at its start (the reading in turn allocates while the
// machine is busy), but not over all of it.
bool stillMapped(const void* address, qsizetype size)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    std::vector<std::pair<quintptr, quintptr>> ranges;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
        if (range.size() == 2)
            ranges.emplace_back(range[0].toULongLong(nullptr, 16), range[1].toULongLong(nullptr, 16));
    }
    std::sort(ranges.begin(), ranges.end());
    quintptr covered = quintptr(address);
    const quintptr end = covered + quintptr(std::max<qsizetype>(size, 1));
    for (const auto& [from, to] : ranges) {
        if (from <= covered && covered < to)
            covered = to;
        if (covered >= end)
            return true;
    }
    return false;
}

} // namespace

// The binary form of a large text is converted into address space reserved once, committed a few times as
// it grows, and given back whatever the reading's end; the reading in turn is never taken in its place.
TEST_F(DocumentReadBeside, TheReservedBufferIsUsedCommittedInFewStepsAndGivenBack)
{
    QTemporaryDir dir;
    const QByteArray large = largeText();
    QByteArray broken = large;
    broken.chop(QByteArray("end\r\n").size());
    const struct
    {
        const char* name;
        QByteArray text;
        qsizetype capacity;
        int readInTurn;
    } cases[] = {
        {"a document", large, -1, 0},
        {"a document whose text breaks off", broken, -1, 0},
        {"a binary form that outgrows its buffer", large, 4096, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("doc.tvx");
        writeFile(path, c.text);
        beside(c.capacity);
        streaming_detail::TPipelineCounters& counters = streaming_detail::pipelineCounters();
        counters.reset();
        TTervixDoc doc;
        try {
            doc.Open(path);
        } catch (const Exception&) {
        }
        const void* reservedAt = counters.reservedAt;
        EXPECT_EQ(counters.releasedAt.load(), reservedAt) << "the reserved address space was not given back";
        // A small reservation given back may be mapped again at once by whatever allocates next.
        if (counters.reservedSize > (1 << 20)) {
            EXPECT_FALSE(stillMapped(reservedAt, counters.reservedSize))
                << "the reserved address space is still mapped";
        }
        EXPECT_EQ(counters.beside, 1);
        EXPECT_EQ(counters.inTurn, c.readInTurn);
        EXPECT_NE(reservedAt, nullptr);
        EXPECT_GE(counters.commits, 1);
        EXPECT_LE(counters.commits, 8) << "memory committed for every few values";
    }
}

// Under a limit of address space, the reservation gives way to the document: it takes what the document's
// objects leave, or none at all, and the document is read once, by two threads or by one.
TEST_F(DocumentReadBeside, UnderAnAddressSpaceLimitTheReservationGivesWayAndTheDocumentIsReadOnce)
{
    QTemporaryDir dir;
    const QByteArray text = largeText();
    const QString path = dir.filePath("doc.tvx");
    writeFile(path, text);
    inTurn();
    const Outcome expected = open<TTervixDoc>(path);
    ASSERT_TRUE(expected.error.isEmpty());
    const qint64 most = streaming_detail::maxBinarySize(text.size());
    const qint64 expectedBinary = streaming_detail::expectedBinarySize(text.size());
    // What the document's objects and the program around it are left.
    const qint64 kept =
        text.size() * streaming_detail::kObjectBytesPerTextByte + streaming_detail::kAddressSpaceMargin;
    const struct
    {
        const char* name;
        qint64 addressSpace;
        int beside;
        bool wholeReservation;
    } cases[] = {
        {"no limit", -1, 1, true},
        {"room for the most the text can make", kept + most, 1, true},
        {"room for less", kept + 3 * expectedBinary, 1, false},
        {"room for too little", kept + expectedBinary, 0, false},
        {"no room at all", 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        beside();
        streaming_detail::pipelineSettings().addressSpace = c.addressSpace;
        streaming_detail::TPipelineCounters& counters = streaming_detail::pipelineCounters();
        counters.reset();
        const Outcome got = open<TTervixDoc>(path);
        EXPECT_EQ(got.error.toStdString(), "");
        EXPECT_TRUE(got.text == expected.text) << "the document read is not the one in the file";
        // Read once: by two threads, or by one, never by both.
        EXPECT_EQ(counters.beside, c.beside);
        EXPECT_EQ(counters.inTurn, 1 - c.beside);
        if (c.beside) {
            EXPECT_EQ(counters.reservedSize >= most, c.wholeReservation);
        }
    }
}

namespace {

int openFiles()
{
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// Limits the address space of the process to what it holds now and `room` more, for its lifetime.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(qint64 room)
    {
        long long pages = 0;
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (getrlimit(RLIMIT_AS, &m_before) != 0 || !statm.open(QIODevice::ReadOnly) ||
            (pages = statm.readAll().split(' ').value(0).toLongLong()) <= 0)
            return;
        rlimit limited = m_before;
        limited.rlim_cur = rlim_t(pages * sysconf(_SC_PAGESIZE) + room);
        m_set = limited.rlim_cur <= m_before.rlim_max && setrlimit(RLIMIT_AS, &limited) == 0;
    }
    ~AddressSpaceLimit()
    {
        if (m_set)
            setrlimit(RLIMIT_AS, &m_before);
    }
    bool set() const { return m_set; }

private:
    rlimit m_before{};
    bool m_set = false;
};

} // namespace

// Under a limit of the process's address space, what the limit leaves is asked of the system for every
// document read: that leaves no file open, however many documents are read.
TEST_F(DocumentReadBeside, UnderARealAddressSpaceLimitReadingKeepsNoFileOpen)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.tvx");
    writeFile(path, kEmptyDocument);
    beside();
    const int files = openFiles();
    streaming_detail::pipelineCounters().reset();
    int read = 0;
    {
        // Room for the reading beside the address space the process holds (much, with the address sanitizer).
        const AddressSpaceLimit limit(qint64(16) << 30);
        ASSERT_TRUE(limit.set());
        for (int i = 0; i < 20; ++i)
            read += open<TTervixDoc>(path).error.isEmpty();
    }
    EXPECT_EQ(read, 20);
    EXPECT_EQ(streaming_detail::pipelineCounters().beside, 20);
    EXPECT_EQ(openFiles(), files);
}

// Where the system refuses the address space, the document is read in turn: whole, never left empty.
TEST_F(DocumentReadBeside, AReservationTheSystemRefusesLeavesTheDocumentToReadingInTurn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("doc.tvx");
    writeFile(path, largeText());
    inTurn();
    const Outcome expected = open<TTervixDoc>(path);
    ASSERT_GT(expected.text.size(), kEmptyDocument.size() * 10);
    // More than any address space holds.
    beside(qsizetype(1) << 60);
    streaming_detail::pipelineCounters().reset();
    const Outcome got = open<TTervixDoc>(path);
    EXPECT_EQ(streaming_detail::pipelineCounters().inTurn, 1);
    EXPECT_EQ(streaming_detail::pipelineCounters().beside, 0);
    EXPECT_EQ(got.error.toStdString(), "");
    EXPECT_TRUE(got.text == expected.text) << "the document read is not the one in the file";
}
