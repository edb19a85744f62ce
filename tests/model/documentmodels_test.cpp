/*
 * Tests how the protocol models store and load through the document reader and writer. Most tests
 * either build one controller with setters and save it with ComponentToText, or read a short text
 * through RecordingDoc. They then compare the written lines, the loaded values and the list of
 * properties the reader skipped. The helpers in the anonymous namespace cut one property block out
 * of the writer's CRLF text, or strip its indentation, so that expected runs can be written as
 * plain LF literals. Several tests read both the text form and its binary conversion, and the last
 * one loads a data file and compares it with a model built by setters.
 */
#include "model/document.h"
#include "model/streaming.h"
#include "model/streamingshared.h"
#include "support/modelfill.h"
#include "support/paramfiletesting.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

// What the protocol models promise about their stored form, shown through the real document reader and
// writer on small texts: which values are written and which only read, what a loaded item starts from,
// and in which order setters with side effects run.

namespace {

// Records what the reader skipped; skipping is what the configuration document does.
class RecordingDoc : public TTervixDoc
{
public:
    // Records the message first and then hands it to TTervixDoc, so the base class still decides
    // `handled` and a test sees exactly the reports the configuration document would have made, in
    // the order they came.
    void ReaderError(const QString& message, bool& handled) override
    {
        skipped << message;
        TTervixDoc::ReaderError(message, handled);
    }
    // Passes TStreamFormat::Auto, so the same call takes the writer's text and the output of
    // convertTextToBinary. The lambda routes reader errors into the override above.
    void read(const QByteArray& text)
    {
        ReadComponentBytes(*this, text, TStreamFormat::Auto,
                           [this](const QString& message, bool& handled) { ReaderError(message, handled); });
    }
    // Indexes the first controller without a check. Every test calls it only after reading or
    // saving a document that holds one item in Tervixs.
    const TTervix& controller() const { return *Tervixs()[0]; }

    // Compared as a whole list: QStringList() means the reader accepted every line, and otherwise
    // the exact messages in file order.
    QStringList skipped;
};

// A document whose only controller has these property lines (indentation is free in the text form).
QByteArray documentWith(const QByteArray& controllerLines)
{
    // The lines are pasted between "item" and "end>" as they are, so each must end with CRLF. For
    // example, documentWith("Kompas.Mode = KompasModeListen\r\n") is a document with one
    // controller whose only property is that line.
    return "object TTervixDoc\r\n  Tervixs = <\r\n    item\r\n" + controllerLines + "    end>\r\nend\r\n";
}

// Builds the controller with one Add on a fresh document and lets `fill` set it up, so the
// returned text shows what the writer puts out for exactly those setter calls.
QByteArray savedWith(const std::function<void(TTervix&)>& fill)
{
    TTervixDoc doc;
    fill(*doc.Tervixs().Add());
    return ComponentToText(doc);
}

// Counts only leading spaces, because the writer indents with spaces. For example, "    end>"
// gives 4 and an empty line gives 0.
int indentation(const QByteArray& line)
{
    int n = 0;
    while (n < line.size() && line[n] == ' ')
        ++n;
    return n;
}

// The property line of `text` that starts with `header` (after its indentation) and the lines nested
// under it, each without the header's indentation and ended by "\n". Empty when there is no such line.
QByteArray block(const QByteArray& text, const QByteArray& header)
{
    // Splitting on LF alone leaves the CR of each CRLF line at its end; the chop below removes it
    // before any comparison.
    const QList<QByteArray> lines = text.split('\n');
    QByteArray result;
    int indent = -1;
    for (QByteArray line : lines) {
        line.chop(line.endsWith('\r') ? 1 : 0);
        // Until the header is found, `indent` stays -1 and lines are skipped. The header is
        // matched after trimming, so its own indentation does not matter.
        if (indent < 0) {
            if (!line.trimmed().startsWith(header))
                continue;
            indent = indentation(line);
        } else if (indentation(line) <= indent) {
            break;
        }
        // Removing the header's indentation makes the block start at column 0 while nested lines
        // keep their relative indent, as in the "  item" and "    IP = ..." lines of the expected
        // literals.
        result += line.mid(indent) + '\n';
    }
    // With no matching header nothing was appended, so the result is empty and an EXPECT_EQ
    // against a literal fails, showing the missing block.
    return result;
}

// The text with CR LF as LF and no indentation, for comparing runs of property lines.
QByteArray unindented(const QByteArray& text)
{
    QByteArray result;
    // trimmed() drops the leading spaces and the trailing CR together.
    for (const QByteArray& line : text.split('\n'))
        result += line.trimmed() + '\n';
    // The split yields one piece after the last LF, which would add an extra "\n". For example,
    // "a\r\n b\r\n" splits into "a\r", " b\r" and "", becomes "a\nb\n\n", and after the chop is
    // "a\nb\n".
    result.chop(1);
    return result;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Subscribers, servers, client subscriptions, Modbus TCP

TEST(DocumentModels, SubscriberAddressZeroComesFromAddNeverFromTheLoader)
{
    const QByteArray text = savedWith([](TTervix& t) { t.Subscribers().Add()->Subscriptions().Add(); });
    // Disabled (declared default False) and the subscription's Count (declared default 1) are left out.
    EXPECT_EQ(block(text, "Subscribers = "), "Subscribers = <\n"
                                             "  item\n"
                                             "    IP = '0.0.0.0'\n"
                                             "    Port = 0\n"
                                             "    MaxCount = 200\n"
                                             "    MaxMerge = 1\n"
                                             "    Subscriptions = <\n"
                                             "      item\n"
                                             "        StartingAddress = 1\n"
                                             "      end>\n"
                                             "    SubscribeAll = True\n"
                                             "  end>\n");

    // The loaded subscriber has no IP line, and its subscription has no Count line, so whatever
    // those properties hold afterwards comes from the plain constructors, not from Add.
    RecordingDoc doc;
    doc.read(documentWith("Subscribers = <\r\n"
                          "  item\r\n"
                          "    Name = 'plain'\r\n"
                          "    Subscriptions = <\r\n"
                          "      item\r\n"
                          "        StartingAddress = 40\r\n"
                          "      end>\r\n"
                          "  end>\r\n"));
    ASSERT_EQ(doc.controller().Subscribers().Count(), 1);
    const TSubscriber& loaded = *doc.controller().Subscribers()[0];
    EXPECT_EQ(loaded.Name(), "plain");
    EXPECT_EQ(loaded.IP(), "") << "a subscriber without an IP line keeps the constructor's empty address";
    ASSERT_EQ(loaded.Subscriptions().Count(), 1);
    EXPECT_EQ(loaded.Subscriptions()[0]->StartingAddress(), 40);
    // Count was left out when saving because it equals its declared default. Reading gives 1 back,
    // so leaving it out loses nothing.
    EXPECT_EQ(loaded.Subscriptions()[0]->Count(), 1);
    EXPECT_EQ(doc.skipped, QStringList());
}

// Empty strings are left out, except where an object starts with a text: there an emptied value is
// written as such, so that it comes back empty from either form and never as the constructor's value.
TEST(DocumentModels, EmptiedTextsComeBackEmptyFromEitherForm)
{
    // Each case empties the first text property of a newly added object and names the line the
    // writer must put out for it, or null where nothing is written.
    const struct Case
    {
        const char* name;
        std::function<void(TTervix&)> empty;
        std::function<QString(const TTervix&)> read;
        // The line the emptied value is written on; null: none.
        const char* line;
    } cases[] = {
        {"Modbus TCP device", [](TTervix& t) { t.ModbusTCPDevices().Add()->SetIP(""); },
         [](const TTervix& t) { return t.ModbusTCPDevices()[0]->IP(); }, "IP = ''"},
        {"data supplier", [](TTervix& t) { t.Servers().Add()->SetIP(""); },
         [](const TTervix& t) { return t.Servers()[0]->IP(); }, "IP = ''"},
        {"IEC client", [](TTervix& t) { t.IecClients().Add()->SetIP(""); },
         [](const TTervix& t) { return t.IecClients()[0]->IP(); }, "IP = ''"},
        {"Granit meander", [](TTervix& t) { t.GranitClients().Add()->SetMeandrIn(""); },
         [](const TTervix& t) { return t.GranitClients()[0]->MeandrIn(); }, "MeandrIn = ''"},
        {"KOMPAS device", [](TTervix& t) { t.Kompas().Devices().Add()->SetName(""); },
         [](const TTervix& t) { return t.Kompas().Devices()[0]->Name(); }, "Name = ''"},
        // Add's "0.0.0.0" is not the constructor's value: a subscriber starts without an address.
        {"subscriber", [](TTervix& t) { t.Subscribers().Add()->SetIP(""); },
         [](const TTervix& t) { return t.Subscribers()[0]->IP(); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = savedWith(c.empty);
        // The match requires the leading space and the trailing CRLF, so only a whole property
        // line counts, not the end of a longer property name. For the subscriber, the check is
        // that no empty string literal appears anywhere in the text.
        if (c.line)
            EXPECT_TRUE(text.contains(QByteArray(" ") + c.line + "\r\n")) << text.toStdString();
        else
            EXPECT_FALSE(text.contains("''")) << text.toStdString();
        // The same expectations run on the text and on its binary conversion, so both readers must
        // turn the written empty value, or its absence, into an empty string.
        for (const QByteArray& form : {text, streaming_detail::convertTextToBinary(text)}) {
            // The first four bytes tell the two forms apart in a failure message.
            SCOPED_TRACE(form.left(4).toStdString());
            RecordingDoc doc;
            doc.read(form);
            EXPECT_EQ(c.read(doc.controller()), QString());
            EXPECT_EQ(doc.skipped, QStringList());
        }
    }
}

// A KOMPAS device a controller holds without a name keeps it through the document: the controller's files
// are refused for it by name after saving and opening, rather than written with a name the controller never
// had.
TEST(DocumentModels, NamelessKompasDeviceReadBackStaysNamelessThroughSaveAndOpen)
{
    TTervixDoc doc;
    TTervix& t = *doc.Tervixs().Add();
    TKompasDevice& device = *t.Kompas().Devices().Add();
    device.SetName(QStringLiteral("A"));
    device.SetBlock(1);
    // writeParamFile returns the kompas.dat bytes for this controller, holding device name "A" and
    // block 1.
    QByteArray kompas = writeParamFile(t, kKompasDat);
    // The name follows the version, mode, count, address, the four group counts and the two block fields.
    kompas.replace(4 + 7, 8, QByteArray(8, ' '));
    // The blanked name imports without errors, leaving the device with an empty name, as a
    // controller file without one would.
    EXPECT_EQ(importParamFile(t, kKompasDat.name, kompas), QStringList());
    ASSERT_EQ(t.Kompas().Devices()[0]->Name(), QString());
    const QString refusal = QStringLiteral("Параметры контроллера: Имя устройства 1 не указано");
    // Saving the parameter file is refused, and the refusal names device 1 as having no name. This
    // text is checked again after the document round trip.
    ASSERT_EQ(paramFileError(t, kKompasDat), refusal);

    const QByteArray text = ComponentToText(doc);
    // After saving and reopening, in either form, the name must still be empty and the same
    // refusal must appear. This shows the document neither fills the name in nor skips a line.
    for (const QByteArray& form : {text, streaming_detail::convertTextToBinary(text)}) {
        SCOPED_TRACE(form.left(4).toStdString());
        RecordingDoc opened;
        opened.read(form);
        EXPECT_EQ(opened.skipped, QStringList());
        TTervix& reopened = *opened.Tervixs()[0];
        ASSERT_EQ(reopened.Kompas().Devices().Count(), 1);
        EXPECT_EQ(reopened.Kompas().Devices()[0]->Name(), QString());
        EXPECT_EQ(paramFileError(reopened, kKompasDat), refusal);
    }
}

TEST(DocumentModels, ClientSubscriptionStoresOnlyTheFieldsOfItsKind)
{
    // One subscription of each kind, each with values set on the fields its kind does not store:
    // the range gets an address-map entry, and the map gets StartingAddress 20, Count 5 and
    // TargetAddress 200.
    auto fill = [](TServer& server) {
        TClientSubscr* range = server.Subscrs().Add();
        range->SetStartingAddress(10);
        range->SetCount(1); // no declared default: written although it is the constructor's value
        range->SetTargetAddress(100);
        range->AddressMap().Add()->SetSourceAddress(7); // kept in memory, not stored for a range
        TClientSubscr* map = server.Subscrs().Add();
        map->SetKind(CSKindMap);
        map->SetStartingAddress(20);
        map->SetCount(5);
        map->SetTargetAddress(200);
        TAddressMapItem* entry = map->AddressMap().Add();
        entry->SetSourceAddress(30);
        entry->SetLocalAddress(300);
        entry->SetCount(2);
        map->SetTargetLoc(9);
    };
    const QByteArray text = savedWith([&](TTervix& t) { fill(*t.Servers().Add()); });
    // In the expected text, a range writes its range fields and no AddressMap, while a map writes
    // Kind first, then AddressMap, and none of StartingAddress, Count or TargetAddress.
    EXPECT_EQ(block(text, "Servers = "), "Servers = <\n"
                                         "  item\n"
                                         "    IP = '0.0.0.0'\n"
                                         "    Port = 10000\n"
                                         "    Subscrs = <\n"
                                         "      item\n"
                                         "        StartingAddress = 10\n"
                                         "        Count = 1\n"
                                         "        TargetAddress = 100\n"
                                         "        Kind = CSKindRange\n"
                                         "        TargetLoc = 0\n"
                                         "        TargetElementSize = 0\n"
                                         "      end\n"
                                         "      item\n"
                                         "        Kind = CSKindMap\n"
                                         "        AddressMap = <\n"
                                         "          item\n"
                                         "            SourceAddress = 30\n"
                                         "            SourceBitNo = 0\n"
                                         "            LocalAddress = 300\n"
                                         "            LocalBitNo = 0\n"
                                         "            Count = 2\n"
                                         "          end>\n"
                                         "        TargetLoc = 9\n"
                                         "        TargetElementSize = 0\n"
                                         "      end>\n"
                                         "  end>\n");

    RecordingDoc doc;
    doc.read(text);
    const TClientSubscrs& subscrs = doc.controller().Servers()[0]->Subscrs();
    ASSERT_EQ(subscrs.Count(), 2);
    EXPECT_EQ(subscrs[0]->StartingAddress(), 10);
    EXPECT_EQ(subscrs[0]->TargetAddress(), 100);
    // The range's address-map entry was not written, so the reloaded range has an empty map.
    EXPECT_EQ(subscrs[0]->AddressMap().Count(), 0);
    EXPECT_EQ(subscrs[1]->Kind(), CSKindMap);
    EXPECT_EQ(subscrs[1]->StartingAddress(), 1) << "the range fields of a map come back as the constructor's";
    EXPECT_EQ(subscrs[1]->Count(), 1);
    // The map's 20, 5 and 200 were not written, so the reloaded map holds constructor values
    // instead.
    EXPECT_EQ(subscrs[1]->TargetAddress(), 1);
    EXPECT_EQ(subscrs[1]->TargetLoc(), 9);
    quint16 address = 0;
    quint8 bit = 0;
    // The lookup goes through the whole collection. Source 30 with bit 3 lands on local 300 with
    // bit 3, because the entry's bit numbers are both 0 and it covers Count 2 addresses from 30.
    EXPECT_TRUE(subscrs.Lookup(30, 3, address, bit));
    EXPECT_EQ(address, 300);
    EXPECT_EQ(bit, 3);
    // Saving the reloaded document gives back the same text byte for byte, so the dropped fields
    // are not needed for a stable round trip.
    EXPECT_EQ(ComponentToText(doc), text);
}

TEST(DocumentModels, RunTimeValuesAreNeitherWrittenNorRead)
{
    const struct Case
    {
        const char* name;
        std::function<void(TTervix&)> mark;
        QByteArray property;
        // The same value written by hand in the text form, to show that the reader refuses the
        // property rather than applying it.
        QByteArray fileLines; // a file that names the value anyway
        std::function<int(const TTervix&)> read;
    } cases[] = {
        {"last address handed out to the servers",
         [](TTervix& t) {
             t.Servers().Add();
             // Set on the collection after the first Add, so the saved text would carry it if the
             // writer stored it.
             t.Servers().SetTargetCount(77);
         },
         "TargetCount", "Servers.TargetCount = 5\r\nServers = <\r\n item\r\n end>\r\n",
         [](const TTervix& t) { return t.Servers().TargetCount(); }},
        {"IEC address entry in resolution", [](TTervix& t) { t.IecAddressMap().Add()->SetUnresolved(1); },
         "Unresolved", "IecAddressMap = <\r\n item\r\n  Unresolved = 1\r\n end>\r\n",
         [](const TTervix& t) { return t.IecAddressMap()[0]->Unresolved(); }},
        {"AIST entry in resolution", [](TTervix& t) { t.Aist().AddressMapRecv().Add()->SetUnresolved(3); },
         "Unresolved", "Aist.AddressMapRecv = <\r\n item\r\n  Unresolved = 3\r\n end>\r\n",
         [](const TTervix& t) { return t.Aist().AddressMapRecv()[0]->Unresolved(); }},
        {"ICP header from icp.dat", [](TTervix& t) { t.IcpDevices().Add()->SetHeader(0x1234); }, "Header",
         "IcpDevices = <\r\n item\r\n  Header = 4660\r\n end>\r\n",
         [](const TTervix& t) { return int(t.IcpDevices()[0]->Header()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray text = savedWith(c.mark);
        // The property name must not appear anywhere in the saved text, not even with a zero
        // value.
        EXPECT_FALSE(text.contains(c.property)) << text.constData();
        RecordingDoc reloaded;
        reloaded.read(text);
        // After reloading, each value is 0 even though the controller had 77, 1, 3 or 0x1234
        // before saving.
        EXPECT_EQ(c.read(reloaded.controller()), 0);

        RecordingDoc named;
        named.read(documentWith(c.fileLines));
        EXPECT_EQ(c.read(named.controller()), 0);
        // Exactly one report is made, naming the property in the spelling the case gives, and the
        // value stays 0.
        EXPECT_EQ(named.skipped, QStringList("Property " + c.property + " does not exist"));
    }
}

// ------------------------------------------------------------------------------------------------
// KOMPAS TM 1.1 and Granit

TEST(DocumentModels, KompasListenModeIsAppliedFromAFileButNeverWritten)
{
    const QByteArray text = savedWith([](TTervix& t) { t.Kompas().SetMode(KompasModeListen); });
    EXPECT_FALSE(text.contains("ListenMode")) << text.constData();
    // The mode is written only as Kompas.Mode. A dotted single-line property forms a block of one
    // line.
    EXPECT_EQ(block(text, "Kompas.Mode = "), "Kompas.Mode = KompasModeListen\n");

    // Older files carry ListenMode; whichever of the two comes later has the last word.
    const struct Case
    {
        QByteArray lines;
        TKompasMode expected;
    } cases[] = {
        {"Kompas.ListenMode = True\r\n", KompasModeListen},
        {"Kompas.Mode = KompasModeSimulate\r\nKompas.ListenMode = True\r\n", KompasModeListen},
        {"Kompas.ListenMode = True\r\nKompas.Mode = KompasModeSimulate\r\n", KompasModeSimulate},
        {"Kompas.Mode = KompasModeListen\r\nKompas.ListenMode = False\r\n", KompasModePoll},
        {"Kompas.Mode = KompasModeSimulate\r\nKompas.ListenMode = False\r\n", KompasModeSimulate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.constData());
        RecordingDoc doc;
        doc.read(documentWith(c.lines));
        EXPECT_EQ(doc.controller().Kompas().Mode(), c.expected);
        // ListenMode is accepted without a report, although the writer never puts it out.
        EXPECT_EQ(doc.skipped, QStringList());
    }
}

TEST(DocumentModels, KompasDiagnosticPeriodIsWrittenOnlyWhileDiagnosticIsOn)
{
    const struct Case
    {
        bool diagnostic;
        quint32 period;
        // In every case the run starts with the Diagnostic line and ends with the NumGroupTS line.
        // DiagnosticPeriod appears between them only when Diagnostic is True, and then even when
        // the period is 0.
        QByteArray written; // the lines from Kompas.Diagnostic on, up to NumGroupTS
        // With Diagnostic False, the unwritten period of 30000 reloads as 0.
        quint32 reloaded;
    } cases[] = {
        {false, 30000, "Kompas.Diagnostic = False\nKompas.NumGroupTS = 0\n", 0},
        {true, 30000, "Kompas.Diagnostic = True\nKompas.DiagnosticPeriod = 30000\nKompas.NumGroupTS = 0\n",
         30000},
        {true, 0, "Kompas.Diagnostic = True\nKompas.DiagnosticPeriod = 0\nKompas.NumGroupTS = 0\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.diagnostic << " " << c.period);
        const QByteArray text = savedWith([&](TTervix& t) {
            t.Kompas().SetDiagnostic(c.diagnostic);
            t.Kompas().SetDiagnosticPeriod(c.period);
        });
        // The run starts at the Diagnostic line and ends after the CRLF of the NumGroupTS line.
        // The +2 below includes that CRLF, so the last line of the run ends with "\n" after
        // unindenting. The check that `from` is greater than 0 also catches a missing Diagnostic
        // line, since the document header always comes first.
        const qsizetype from = text.indexOf("Kompas.Diagnostic =");
        const qsizetype to = text.indexOf("\r\n", text.indexOf("Kompas.NumGroupTS ="));
        ASSERT_TRUE(from > 0 && to > from);
        EXPECT_EQ(unindented(text.mid(from, to - from + 2)), c.written);

        RecordingDoc doc;
        doc.read(text);
        EXPECT_EQ(doc.controller().Kompas().Diagnostic(), c.diagnostic);
        EXPECT_EQ(doc.controller().Kompas().DiagnosticPeriod(), c.reloaded);
    }

    // The stored condition governs writing only: a period in a file is applied either way.
    RecordingDoc doc;
    // The text has no Diagnostic line, so Diagnostic stays False, yet the period of 500 is still
    // applied.
    doc.read(documentWith("Kompas.DiagnosticPeriod = 500\r\n"));
    EXPECT_FALSE(doc.controller().Kompas().Diagnostic());
    EXPECT_EQ(doc.controller().Kompas().DiagnosticPeriod(), 500u);
}

TEST(DocumentModels, GranitProtoAppliedAfterFlagsDecidesTheRetranslationBit)
{
    // The writer puts Flags before Proto, so a saved client gets the Proto setter's word on bit 0x20.
    const QByteArray text = savedWith([](TTervix& t) {
        TGranitClient* c = t.GranitClients().Add();
        c->SetProto(4);
        c->SetBytesRevers(true);
    });
    const QByteArray item = block(text, "GranitClients = ");
    // If the Flags line were missing, indexOf would return -1 and pass this check. The next assert
    // rules that out. Flags 48 is 0x30: 0x20 set by SetProto(4) and 0x10 left by
    // SetBytesRevers(true).
    ASSERT_LT(item.indexOf("Flags = 48\n"), item.indexOf("Proto = 4\n"));
    ASSERT_GE(item.indexOf("Flags = 48\n"), 0);

    const struct Case
    {
        QByteArray lines;
        quint32 flags;
        quint8 proto;
    } cases[] = {
        {"Flags = 0\r\nProto = 4\r\n", 0x20, 4},  // bit set by the setter although the file has it clear
        {"Flags = 17\r\nProto = 4\r\n", 0x31, 4}, // other bits kept
        {"Flags = 33\r\nProto = 1\r\n", 0x01, 1}, // a stray bit cleared
        {"Flags = 36\r\nProto = 4\r\n", 0x24, 4}, // the file agrees with the setter
        {"Proto = 4\r\nFlags = 1\r\n", 0x01, 4},  // a hand-written file with Flags last has the last word
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.constData());
        RecordingDoc doc;
        doc.read(documentWith("GranitClients = <\r\n item\r\n" + c.lines + " end>\r\n"));
        ASSERT_EQ(doc.controller().GranitClients().Count(), 1);
        const TGranitClient& client = *doc.controller().GranitClients()[0];
        EXPECT_EQ(client.Flags(), c.flags);
        EXPECT_EQ(client.Proto(), c.proto);
    }
}

TEST(DocumentModels, CollectionsWriteTheirOwnSettingsBeforeTheirItems)
{
    const struct Case
    {
        const char* name;
        std::function<void(TTervix&)> fill;
        // These lines must be contiguous and must end with the collection's own line, so every
        // collection-level setting is written before the first item.
        QByteArray head; // the dotted lines, then the collection line
        std::function<void(const TTervix&)> check;
    } cases[] = {
        {"Granit",
         [](TTervix& t) {
             TGranitClients& g = t.GranitClients();
             g.SetIsPauseAfterTxEnabled(true);
             g.SetPauseAfterTx(1500);
             g.SetMasterCommonPollTS(true);
             g.SetMasterCommonPollPeriod(700);
             g.SetWaitModemAck(true);
             g.Add()->SetAddress(9);
         },
         "GranitClients.IsPauseAfterTxEnabled = True\n"
         "GranitClients.PauseAfterTx = 1500\n"
         "GranitClients.MasterEmptyCommonPoll = False\n"
         "GranitClients.MasterCommonPollTS = True\n"
         "GranitClients.MasterCommonPollTIT = False\n"
         "GranitClients.MasterCommonPollPeriod = 700\n"
         "GranitClients.WaitModemAck = True\n"
         "GranitClients = <\n",
         [](const TTervix& t) {
             const TGranitClients& g = t.GranitClients();
             EXPECT_TRUE(g.IsPauseAfterTxEnabled());
             EXPECT_EQ(g.PauseAfterTx(), 1500u);
             EXPECT_EQ(g.SettingsWord(), 0x05);
             EXPECT_EQ(g.MasterCommonPollPeriod(), 700u);
             ASSERT_EQ(g.Count(), 1);
             EXPECT_EQ(g[0]->Address(), 9);
         }},
        {"IEC",
         [](TTervix& t) {
             TIecClients& iec = t.IecClients();
             iec.SetSimpleMode(true);
             iec.SetPauseTime(40);
             iec.Add()->SetAddr(6);
         },
         "IecClients.SimpleMode = True\n"
         "IecClients.ActivePeriod = 0\n"
         "IecClients.PassivePeriod = 0\n"
         "IecClients.PauseTime = 40\n"
         "IecClients.TuWorkTime = 3000\n"
         "IecClients = <\n",
         [](const TTervix& t) {
             EXPECT_TRUE(t.IecClients().SimpleMode());
             EXPECT_EQ(t.IecClients().PauseTime(), 40u);
             ASSERT_EQ(t.IecClients().Count(), 1);
             EXPECT_EQ(t.IecClients()[0]->Addr(), 6);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The saved text is unindented first, so `head` can be written without indentation and
        // with LF endings.
        const QByteArray text = unindented(savedWith(c.fill));
        // Only the first head line is searched for. From there, exactly `head` bytes must match,
        // which checks both the order of the lines and that nothing comes between them.
        const QByteArray first = c.head.left(c.head.indexOf('\n') + 1);
        const qsizetype at = text.indexOf(first);
        ASSERT_GE(at, 0);
        EXPECT_EQ(text.mid(at, c.head.size()), c.head);
        RecordingDoc doc;
        // Reading the unindented text works because indentation is free in the text form. The
        // check then confirms that the settings and the item came back.
        doc.read(text);
        c.check(doc.controller());
    }
}

TEST(DocumentModels, LoadedKompasItemsKeepTheFileAndTheConstructorValues)
{
    // Add would rename the devices (D2, D3) and move them to free blocks, and give a KPNU record four
    // fields of 1; the reader builds both with their plain constructors.
    RecordingDoc doc;
    // The first device has only an Address line, and the second has Name, Block and one KPNU
    // record holding only Host1.
    doc.read(documentWith("Kompas.Devices = <\r\n"
                          "  item\r\n"
                          "    Address = 3\r\n"
                          "  end\r\n"
                          "  item\r\n"
                          "    Name = 'D1'\r\n"
                          "    Block = 0\r\n"
                          "    KPNUInfo = <\r\n"
                          "      item\r\n"
                          "        Host1 = -5\r\n"
                          "      end>\r\n"
                          "  end>\r\n"));
    EXPECT_EQ(doc.skipped, QStringList());
    const TKompasDevices& devices = doc.controller().Kompas().Devices();
    ASSERT_EQ(devices.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Both devices hold "D1" and block 0. The first device gets these from its constructor, so
        // the reader accepts two devices with the same name and block without reporting anything.
        EXPECT_EQ(devices[i]->Name(), "D1");
        EXPECT_EQ(devices[i]->Block(), 0);
        EXPECT_EQ(devices[i]->BlockCount(), 1);
    }
    EXPECT_EQ(devices[0]->Address(), 3);
    ASSERT_EQ(devices[1]->KPNUInfo().Count(), 1);
    const TKompasKPNUInfoItem& record = *devices[1]->KPNUInfo()[0];
    EXPECT_EQ(record.Host1(), -5);
    // Every KPNU field not in the file stays 0.
    EXPECT_EQ(record.TUChannel(), 0);
    EXPECT_EQ(record.ChannelCount(), 0);
    EXPECT_EQ(record.KPAddress(), 0);
    EXPECT_EQ(record.KPTUChannel(), 0);
}

TEST(DocumentModels, IntegerListsWriteDataOnlyWhenNotEmpty)
{
    const struct Case
    {
        std::vector<qint32> inversions;
        std::vector<qint32> controls;
        // The lines after DiagAddress, up to and including Deadband. A Data property is written
        // only for a list that is not empty, one value per line with the closing parenthesis on
        // the last value.
        QByteArray written; // the lines from TSInversions on, up to Deadband
    } cases[] = {
        {{}, {}, "Deadband = 3\n"},
        {{1, -5, 2147483647},
         {},
         "TSInversions.Data = (\n"
         "  1\n"
         "  -5\n"
         "  2147483647)\n"
         "Deadband = 3\n"},
        {{},
         {0, -2147483647 - 1, 7},
         "Controls.Data = (\n"
         "  0\n"
         "  -2147483648\n"
         "  7)\n"
         "Deadband = 3\n"},
        {{4},
         {4, 4},
         "TSInversions.Data = (\n"
         "  4)\n"
         "Controls.Data = (\n"
         "  4\n"
         "  4)\n"
         "Deadband = 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.constData());
        const QByteArray text = savedWith([&](TTervix& t) {
            TKompasDevice* device = t.Kompas().Devices().Add();
            device->TSInversions().SetValues(c.inversions);
            device->Controls().SetValues(c.controls);
        });
        const QByteArray item = block(text, "Kompas.Devices = ");
        // 16 is the length of "DiagAddress = 0\n", so `following` starts on the next property
        // line.
        const qsizetype at = item.indexOf("DiagAddress = 0\n");
        ASSERT_GE(at, 0);
        const QByteArray following = item.mid(at + 16);
        QByteArray written;
        // The first following line sets the base indent. Nested value lines keep their extra two
        // spaces after mid(), as the expected literals show.
        const int indent = indentation(following);
        for (const QByteArray& line : following.split('\n')) {
            written += line.mid(indent) + '\n';
            // Deadband is included before the loop stops, so every expected run ends with
            // "Deadband = 3".
            if (line.trimmed().startsWith("Deadband"))
                break;
        }
        EXPECT_EQ(written, c.written);

        RecordingDoc doc;
        doc.read(text);
        const TKompasDevice& device = *doc.controller().Kompas().Devices()[0];
        EXPECT_EQ(device.TSInversions().Values(), c.inversions);
        EXPECT_EQ(device.Controls().Values(), c.controls);
        EXPECT_EQ(doc.skipped, QStringList());
    }

    // A list read again replaces the one before; an empty one empties it.
    RecordingDoc doc;
    // Property names are matched without regard to case, and a list read a second time replaces
    // the first. TSInversions ends as (3), and Controls, set to (5), is emptied by ().
    doc.read(documentWith("Kompas.Devices = <\r\n"
                          "  item\r\n"
                          "    tsinversions.data = (1 2)\r\n"
                          "    Controls.Data = (5)\r\n"
                          "    TSInversions.Data = (3)\r\n"
                          "    controls.DATA = ()\r\n"
                          "  end>\r\n"));
    EXPECT_EQ(doc.skipped, QStringList());
    const TKompasDevice& device = *doc.controller().Kompas().Devices()[0];
    EXPECT_EQ(device.TSInversions().Values(), std::vector<qint32>{3});
    EXPECT_EQ(device.Controls().Values(), std::vector<qint32>{});
}

// ------------------------------------------------------------------------------------------------
// TK113, Konus, IEC, TM800A, TM512, ICP

TEST(DocumentModels, ReservePairSettersRunInFileOrder)
{
    const struct Case
    {
        // The TK113 copy of each line gets a "TK113." prefix below, while the TM800A device reads
        // the lines unchanged inside its item.
        QByteArray lines; // both devices get the same two lines
        quint32 tk113;
        quint32 tm800a;
    } cases[] = {
        {"ReserveSlave = True\r\nReserveMaster = True\r\n", TTK113::OptReserveMaster,
         TTM800ADevice::OptReserveMaster},
        {"ReserveMaster = True\r\nReserveSlave = True\r\n", TTK113::OptReserveSlave,
         TTM800ADevice::OptReserveSlave},
        {"ReserveMaster = True\r\nReserveSlave = False\r\n", TTK113::OptReserveMaster,
         TTM800ADevice::OptReserveMaster},
        {"ReserveSlave = True\r\nReserveMaster = False\r\n", TTK113::OptReserveSlave,
         TTM800ADevice::OptReserveSlave},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.constData());
        QByteArray tk113;
        // Splitting on LF leaves the CR on each line, so prefixing and adding "\n" rebuilds CRLF
        // lines. The empty piece after the last LF is skipped.
        for (const QByteArray& line : c.lines.split('\n'))
            if (!line.isEmpty())
                tk113 += "TK113." + line + '\n';
        RecordingDoc doc;
        doc.read(documentWith(tk113 + "Tm800aDevices = <\r\n item\r\n" + c.lines + " end>\r\n"));
        EXPECT_EQ(doc.controller().TK113().Options(), c.tk113);
        ASSERT_EQ(doc.controller().Tm800aDevices().Count(), 1);
        EXPECT_EQ(doc.controller().Tm800aDevices()[0]->Options(), c.tm800a);
    }
}

TEST(DocumentModels, Tm512ModemBitFollowsTheSettersWhateverTheOrder)
{
    // Bit 0 of the options word is no property of its own: only the setters can have set it.
    const struct Case
    {
        QByteArray lines;
        quint32 options;
    } cases[] = {
        {"", TTM512Device::OptNoModemProto}, // constructor: master, no modem protocol on receive
        {"NoModemProtoRx = False\r\n", 0},
        {"SlaveMode = True\r\nNoModemProtoTx = True\r\nNoModemProtoRx = False\r\n",
         TTM512Device::OptSlaveMode | TTM512Device::OptNoModemProto},
        {"NoModemProtoTx = True\r\nNoModemProtoRx = False\r\nSlaveMode = True\r\n",
         TTM512Device::OptSlaveMode | TTM512Device::OptNoModemProto},
        {"NoModemProtoTx = False\r\nSlaveMode = True\r\n", TTM512Device::OptSlaveMode},
        {"SlaveMode = True\r\nSlaveMode = False\r\n", TTM512Device::OptNoModemProto},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.constData());
        RecordingDoc doc;
        doc.read(documentWith("Tm512Devices = <\r\n item\r\n" + c.lines + " end>\r\n"));
        ASSERT_EQ(doc.controller().Tm512Devices().Count(), 1);
        EXPECT_EQ(doc.controller().Tm512Devices()[0]->Options(), c.options);
    }
}

TEST(DocumentModels, HandWrittenFileInItsOwnOrderAndCaseLoadsTheModel)
{
    // TERVIX_TEST_DATA is a path prefix fixed at build time. The file's order and letter case
    // differ from the writer's.
    QFile file(QStringLiteral(TERVIX_TEST_DATA "/handwritten_models.tvx"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    RecordingDoc doc;
    doc.read(file.readAll());
    // The exact list, in file order: five properties no model has, and the run-time names
    // Unresolved and Header in lower case, which are refused as well.
    EXPECT_EQ(doc.skipped,
              QStringList({"Property Revision does not exist", "Property Location does not exist",
                           "Property Priority does not exist", "Property Firewall does not exist",
                           "Property Color does not exist", "Property unresolved does not exist",
                           "Property header does not exist"}));

    // The expected model is built with setters only. Every property the file sets is repeated
    // here, and anything not repeated must equal what the constructors and collection Add give.
    TTervixDoc expected;
    TTervix& t = *expected.Tervixs().Add();
    t.SetName("hand");
    t.SetSourceIP("10.1.2.3");

    TTK113& tk = t.TK113();
    tk.SetReceiveTimeout(9000);
    tk.SetUseDecontTu(true);
    tk.SetReserveMaster(true);
    TTK113Group* group = tk.TsGroups().Add();
    group->SetKPNum(2);
    group->SetIecAddr(100);
    group->SetDesctription(QStringLiteral("группа ТС"));
    tk.TsGroups().Add()->SetPortNum(3);
    TTK113TuRecord* tu = tk.TuTable().Add();
    tu->SetIecAddr(6001);
    tu->SetExecTime(250);
    tu->SetChannelCount(4);

    TKonusDevices& konus = t.KonusDevices();
    konus.SetRTSPause(50);
    konus.SetUseRadio(true);
    TKonus* kp = konus.Add();
    kp->SetKpAddr(7);
    kp->SetDisableModemProto(true);
    TKonusGroup* kg = kp->TSGroups().Add();
    kg->SetGrpNum(2);
    kg->SetIecAddr(11);
    kp->TUGroups().Add()->SetIecAddr(12);
    t.KonusPuPu().SetListenOnIec104(true);
    t.KonusPuPu().TSGroups().Add()->SetGrpNum(4);

    TIecClients& iec = t.IecClients();
    iec.SetSimpleMode(true);
    iec.SetTuWorkTime(1500);
    TIecClient* controlling = iec.Add();
    controlling->SetSlave(true);
    controlling->SetIP("10.0.0.9");
    controlling->SetPort(2405);
    controlling->SetFldObj(3);
    controlling->SetGenerateTS(true);
    controlling->SetPeriodicalyPoll(true);
    controlling->SetSuspendwoReply(true);
    controlling->SetTransparentPoll(false);
    TQueueParam* queue = controlling->QueueParams().Add();
    queue->SetQueueType(QUEUE_TIT);
    queue->SetMaxPopCount(-1);
    TAddressMapItem* mapped = controlling->Map().Add();
    mapped->SetSource(QStringLiteral("srv\\ts1"));
    mapped->SetCount(2);
    TIecClient* serial = iec.Add();
    serial->SetLan(false);
    serial->SetAddr(4);

    TIECAddressEntry* entry = t.IecAddressMap().Add();
    entry->SetSourceType(IecSourceTIT);
    entry->SetIECAddress(5005);
    entry->SetConversion(IecConversionInvert);

    TTM800ADevice* tm800a = t.Tm800aDevices().Add();
    tm800a->SetLinkTimeout(45);
    tm800a->SetNoModemProto(true);
    tm800a->SetReserveSlave(true);
    TTM800ASCycle* cycle = tm800a->SendSCycles().Add();
    cycle->SetTsType(true);
    cycle->SetSCNumber(5);
    cycle->SetIecAddr(2001);
    tm800a->RecvSCycles().Add()->SetSCNumber(6);

    TTM512Device* tm512 = t.Tm512Devices().Add();
    tm512->SetSlaveMode(true);
    tm512->SetNoModemProtoTx(true);
    tm512->SetNoModemProtoRx(false);
    tm512->SetTsGroupCount(12);
    tm512->SetStopOnTsCondition(true);

    TIcpDevice* icp = t.IcpDevices().Add();
    icp->SetTitIecAddr(4001);
    icp->SetLinkStateIecAddrIsSet(false);
    icp->SetTitAp1(2);
    icp->SetTitScale8(-0.5);

    // propertyDifference returns an empty string when every property of the two documents matches;
    // otherwise it describes the differences.
    EXPECT_EQ(propertyDifference(expected, doc).toStdString(), "");

    // The option words hold what only the setters can have put there.
    const TTervix& loaded = doc.controller();
    // The option words are compared separately because they are built by setters rather than
    // stored as properties, so this checks that the reader went through those setters.
    EXPECT_EQ(loaded.TK113().Options(), TTK113::OptUseDecontTu | TTK113::OptReserveMaster);
    EXPECT_EQ(loaded.KonusDevices().Options(), quint32(TKonusDevices::OptUseRadio));
    EXPECT_EQ(loaded.KonusDevices()[0]->Options(), quint32(TKonus::OptDisableModemProto));
    EXPECT_EQ(loaded.KonusPuPu().Options(), quint32(TKonusPuPu::OptListenOnIec104));
    EXPECT_EQ(loaded.IecClients()[0]->FlagWordA(), TIecClient::FlagASlave);
    EXPECT_EQ(loaded.IecClients()[0]->FlagWordB(), TIecClient::FlagBGenerateTS);
    EXPECT_EQ(loaded.IecClients()[0]->FlagWordC(), TIecClient::FlagCPollOnControllerStart);
    EXPECT_EQ(loaded.IecClients()[1]->FlagWordA(), TIecClient::FlagANotSlave);
    EXPECT_EQ(loaded.Tm800aDevices()[0]->Options(),
              TTM800ADevice::OptNoModemProto | TTM800ADevice::OptReserveSlave);
    // One send cycle set as TS and one receive cycle with only an SCNumber give these counts on
    // the loaded collections.
    EXPECT_EQ(loaded.Tm800aDevices()[0]->SendSCycles().CountTS(), 1);
    EXPECT_EQ(loaded.Tm800aDevices()[0]->RecvSCycles().CountTIT(), 1);
    EXPECT_EQ(loaded.Tm512Devices()[0]->Options(), TTM512Device::OptNoModemProto |
                                                       TTM512Device::OptSlaveMode |
                                                       TTM512Device::OptStopOnTsCondition);
    // The file names a header, but the reader refuses it (see the skipped list), so the loaded
    // value is 0.
    EXPECT_EQ(loaded.IcpDevices()[0]->Header(), 0u);

    // Saved again, it is in the writer's order and reads back the same.
    RecordingDoc again;
    // Saving the loaded document and reading the text again must report nothing.
    again.read(ComponentToText(doc));
    EXPECT_EQ(again.skipped, QStringList());
    // Both documents are saved in the writer's order, so a loaded hand-written file and a model
    // built by setters give identical text.
    EXPECT_EQ(ComponentToText(again), ComponentToText(expected));
}
