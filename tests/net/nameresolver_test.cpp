#include "model/document.h"
#include "model/helpers.h"
#include "model/resolvenodes.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "net/mappingline.h"
#include "net/nameresolver.h"
#include "support/peers/fakecontrollers.h"
#include "support/peers/fakedatasupplier.h"
#include "support/recordinglog.h"

#include <QCoreApplication>
#include <QUdpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The window's side: the log as lines, a cancel switch and a hook that runs while events are handled.
class RecordingHost : public RecordingLog<TResolveHost>
{
public:
    // The resolver calls this while it waits, so queued Qt events, the fakes' traffic included,
    // are handled here; onProcess runs after them and can act on what arrived.
    void ProcessMessages() override
    {
        QCoreApplication::processEvents();
        if (onProcess)
            onProcess();
    }
    bool CancelRequested() const override { return cancel; }
    void ServersRebuilding(TTervix&) override { ++rebuilding; }
    void ServersRebuilt(TTervix&) override { ++rebuilt; }

    bool has(const QString& line) const { return lines.contains(line); }
    // Counts lines that begin with a text, for messages that carry varying detail or repeat once
    // per pass.
    int countStarting(const QString& start) const
    {
        int n = 0;
        for (const QString& l : lines)
            n += l.startsWith(start) ? 1 : 0;
        return n;
    }

    bool cancel = false;
    std::function<void()> onProcess;
    int rebuilding = 0;
    int rebuilt = 0;
};

const QString kSupplier = QStringLiteral("127.0.0.2");

class NameResolverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        supplier = std::make_unique<FakeDataSupplier>();
        settings.NameServicePort = supplier->port();
        settings.NameReplyTimeoutMs = 150;
        settings.NameReceiveSliceMs = 30;
        settings.SendGuard = LoopbackOnly;
        controller = doc.Tervixs().Add();
        controller->SetName(QStringLiteral("Приёмник"));
        controller->SetSourceIP(QStringLiteral("127.0.0.9"));
    }

    // Adds an entry to the controller's Aist address map and returns it, so a test can check later
    // what the resolver filled in.
    TAistAddressEntry* aist(const QString& source, TAistSourceType type, quint8 aistAddress)
    {
        TAistAddressEntry* e = controller->Aist().AddressMap().Add();
        e->SetSource(source);
        e->SetSourceType(type);
        e->SetAistAddress(aistAddress);
        return e;
    }

    // Each call builds a new resolver on the shared host, socket and settings, so nothing a
    // resolver holds carries from one run to the next within a test.
    int resolveAist()
    {
        TNameResolver resolver(host, socket, settings);
        return resolver.ResolveAistNames(*controller);
    }

    // The unfilled count is read before the resolver goes out of scope.
    int resolveSignals(int* unfilled = nullptr)
    {
        TNameResolver resolver(host, socket, settings);
        const int n = resolver.ResolveBoreikaKompasNames(*controller);
        if (unfilled)
            *unfilled = resolver.UnfilledSignalCount();
        return n;
    }

    struct Range
    {
        int start, count, target;
        bool operator==(const Range&) const = default;
    };
    // Lists one server's subscriptions as start, count and target, so a whole server is compared
    // with one expectation.
    std::vector<Range> subscriptions(int server) const
    {
        std::vector<Range> ranges;
        const TClientSubscrs& s = controller->Servers().Items(server)->Subscrs();
        for (int i = 0; i < s.Count(); ++i)
            ranges.push_back(
                {s.Items(i)->StartingAddress(), s.Items(i)->Count(), s.Items(i)->TargetAddress()});
        return ranges;
    }

    std::unique_ptr<FakeDataSupplier> supplier;
    TNetSettings settings;
    RecordingHost host;
    QUdpSocket socket;
    TTervixDoc doc;
    TTervix* controller = nullptr;
};

TEST_F(NameResolverTest, AnswersBuildServersSubscriptionsAndFillAistEntries)
{
    auto second =
        std::make_unique<FakeDataSupplier>(QHostAddress(QStringLiteral("127.0.0.3")), supplier->port());
    supplier->answer(QStringLiteral("Давление"), 100, 2);
    supplier->answer(QStringLiteral("Насос"), 105, 1, 0x30);
    second->answer(QStringLiteral("TS1"), 7, 1, 0x10);
    // The hand-made server must not survive: afterwards the list holds only the two resolved
    // suppliers.
    controller->Servers().Add()->SetIP(QStringLiteral("made by hand"));

    TAistAddressEntry* word = aist(kSupplier + QStringLiteral("\\Давление"), AistSourceWord, 3);
    TAistAddressEntry* bit = aist(kSupplier + QStringLiteral("\\Насос"), AistSourceBit, 4);
    TAistAddressEntry* other = aist(QStringLiteral("127.0.0.3\\TS1"), AistSourceBit, 5);
    TAistAddressEntry* plain = aist(QStringLiteral("1234"), AistSourceWord, 6);

    // The result counts references left unresolved. "1234" has no backslash, so it is not a
    // reference and is not counted, though its entry stays unresolved.
    EXPECT_EQ(resolveAist(), 0);

    // (100, 2) and (105, 1) of one supplier merge; the next supplier continues the local addresses.
    TServers& servers = controller->Servers();
    ASSERT_EQ(servers.Count(), 2);
    EXPECT_EQ(servers.Items(0)->IP(), kSupplier);
    EXPECT_EQ(servers.Items(0)->Port(), 10000);
    EXPECT_EQ(subscriptions(0), (std::vector<Range>{{100, 6, 1}}));
    EXPECT_EQ(servers.Items(1)->IP(), QStringLiteral("127.0.0.3"));
    EXPECT_EQ(subscriptions(1), (std::vector<Range>{{7, 1, 7}}));
    EXPECT_EQ(servers.TargetCount(), 7);

    EXPECT_EQ(word->Unresolved(), 0);
    EXPECT_EQ(word->SourceAddress(), 1);
    EXPECT_EQ(bit->SourceAddress(), 6);
    // Bit byte 0x30 becomes bit 3, and 0x10 becomes bit 1.
    EXPECT_EQ(bit->SourceBit(), 3);
    EXPECT_EQ(other->SourceAddress(), 7);
    EXPECT_EQ(other->SourceBit(), 1);
    EXPECT_EQ(plain->Unresolved(), 1);
    // After this run the old-firmware flag is set, as the two log lines below announce. In the
    // wrong-shape test, where no Aist entry is filled, it stays false.
    EXPECT_TRUE(controller->UseOldVersionParam());

    for (const QString& line : {
             QStringLiteral("Разрешение адреса 127.0.0.2\\Давление...адр 100-101 - ОК"),
             QStringLiteral("Разрешение адреса 127.0.0.2\\Насос...адр 105, бит 4 - ОК"),
             QStringLiteral("RX: 00 00 D0 %1 %2 00 00 00 69 00 01 00 30"),
             QStringLiteral("Добавляем 127.0.0.2: 100-101 -> 1-2.."),
             QStringLiteral("Добавляем 127.0.0.2: 105-105 -> 1-1.."),
             QStringLiteral("Поставщик 127.0.0.2: 100-105 -> 1-6"),
             QStringLiteral("Поставщик 127.0.0.3: 7-7 -> 7-7"),
             QStringLiteral("Аист: T: 3 = 1"),
             QStringLiteral("Аист: S: 4 = 6.3"),
             QStringLiteral("Обнаружены параметры для старых версий прошивок. "),
             QStringLiteral(
                 "Будет выставлен флаг для обновления параметров в формате, поддерживаемом старыми "
                 "прошивками"),
         }) {
        // The RX line is the reply to the second request and holds its sequence echo low byte
        // first, so the expected text is completed with that request's number. 69 00 is address
        // 105 and 01 00 is count 1.
        if (line.startsWith(QStringLiteral("RX: "))) {
            const quint16 seq = supplier->requests().at(1).sequence;
            EXPECT_TRUE(host.has(line.arg(ByteToHex(seq & 0xFF), ByteToHex(seq >> 8))));
            continue;
        }
        EXPECT_TRUE(host.has(line)) << line.toStdString();
    }
    // Three names, one request each, all as a supplier expects them.
    ASSERT_EQ(supplier->requests().size() + second->requests().size(), 3);
    for (const auto& r : supplier->requests())
        EXPECT_TRUE(r.wellFormed);
    EXPECT_GE(host.rebuilding, 1);
}

TEST_F(NameResolverTest, SilentNameIsAskedInThreePassesAndSkipped)
{
    supplier->answer(QStringLiteral("A"), 10, 1);
    aist(kSupplier + QStringLiteral("\\A"), AistSourceWord, 1);
    aist(kSupplier + QStringLiteral("\\B"), AistSourceWord, 2);

    // One name stays unresolved. Passes 2 and 3 ask again only for B, because A resolved in pass
    // 1, so the supplier sees A, B, B, B.
    EXPECT_EQ(resolveAist(), 1);

    EXPECT_EQ(supplier->requestedNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                                       QStringLiteral("B"), QStringLiteral("B")}));
    EXPECT_EQ(host.countStarting(QStringLiteral("Разрешение адреса 127.0.0.2\\B...Нет отклика")), 3);
    EXPECT_TRUE(host.has(QStringLiteral("Попытка разрешения имён #2...")));
    EXPECT_TRUE(host.has(QStringLiteral("Попытка разрешения имён #3...")));
    EXPECT_TRUE(host.has(QStringLiteral("Пропускаем 127.0.0.2\\B: не удалось разрешить имя")));
    // The servers are built from what did resolve.
    ASSERT_EQ(controller->Servers().Count(), 1);
    EXPECT_EQ(subscriptions(0), (std::vector<Range>{{10, 1, 1}}));
}

TEST_F(NameResolverTest, BadRepliesAreLoggedAndTheWaitGoesOn)
{
    // Each raw script sends its datagrams at once; the last of them decides the name.
    struct Case
    {
        const char* what;
        std::function<QList<QByteArray>(quint16 seq)> replies;
        bool resolved;
        QString logged;
    };
    // Each script receives the sequence of the request it answers, so it can echo it, or echo seq
    // + 1 as in the first case to make a reply the resolver must refuse.
    const Case cases[] = {
        {"wrong echo, then the right reply",
         [](quint16 seq) {
             return QList<QByteArray>{FakeDataSupplier::reply(quint16(seq + 1), 50, 1, 0),
                                      FakeDataSupplier::reply(seq, 60, 2, 0)};
         },
         true, QStringLiteral("Некорректный ответ. Ждём другого ответа...")},
        {"error code 5",
         [](quint16 seq) { return QList<QByteArray>{FakeDataSupplier::reply(seq, 60, 2, 0, 5)}; }, false,
         QStringLiteral("Неверное имя, ОШИБКА 5")},
        {"count 0", [](quint16 seq) { return QList<QByteArray>{FakeDataSupplier::reply(seq, 60, 0, 0)}; },
         false, QStringLiteral("Некорректный ответ. Ждём другого ответа...")},
        {"range past 65535",
         [](quint16 seq) { return QList<QByteArray>{FakeDataSupplier::reply(seq, 65535, 2, 0)}; }, false,
         QStringLiteral("Некорректный ответ. Ждём другого ответа...")},
        {"too short",
         [](quint16 seq) { return QList<QByteArray>{FakeDataSupplier::reply(seq, 60, 2, 0).left(12)}; },
         false, QStringLiteral("Некорректный ответ. Ждём другого ответа...")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log, the Aist map and the script are reset per case, so each case starts from one
        // entry; the servers are rebuilt by every run.
        host.lines.clear();
        controller->Aist().AddressMap().Clear();
        aist(kSupplier + QStringLiteral("\\P"), AistSourceWord, 1);
        supplier->raw(QStringLiteral("P"),
                      [&](const FakeDataSupplier::Request& r) { return c.replies(r.sequence); });

        EXPECT_EQ(resolveAist(), c.resolved ? 0 : 1);
        EXPECT_TRUE(host.has(c.logged));
        // A refused reply, an error code included, is logged with its bytes, and the wait goes on.
        if (!c.resolved || c.logged.startsWith(QStringLiteral("Некорректный"))) {
            // Length, the query port, our local port, the sender's port, the bytes.
            const int index =
                int(host.lines.indexOf(QStringLiteral("Некорректный ответ. Ждём другого ответа...")));
            ASSERT_GT(index, 0);
            // The length is 12 for the cut reply and 13 otherwise. The reply came from the
            // supplier, so the query port and the sender's port both equal the supplier's port.
            EXPECT_TRUE(
                host.lines[index - 1].startsWith(QStringLiteral("RX (%1, %2-")
                                                     .arg(c.what == std::string("too short") ? 12 : 13)
                                                     .arg(supplier->port())))
                << host.lines[index - 1].toStdString();
            EXPECT_TRUE(
                host.lines[index - 1].contains(QStringLiteral("-%1); 00 00 D0 ").arg(supplier->port())));
        }
        if (c.resolved) {
            EXPECT_EQ(subscriptions(0), (std::vector<Range>{{60, 2, 1}}));
        } else {
            // A name never accepted leaves no server at all.
            EXPECT_EQ(controller->Servers().Count(), 0);
        }
    }
}

TEST_F(NameResolverTest, LateReplyIsNotTakenForTheNextName)
{
    // A's answer arrives while B is being waited for: the supplier sends it when B's request comes in.
    // B itself never answers.
    supplier->silence(QStringLiteral("A"));
    // B's request is answered with A's sequence number, taken from the requests the supplier has
    // received so far.
    supplier->raw(QStringLiteral("B"), [this](const FakeDataSupplier::Request&) {
        quint16 sequenceOfA = 0;
        for (const FakeDataSupplier::Request& r : supplier->requests()) {
            if (r.name == QStringLiteral("A"))
                sequenceOfA = r.sequence;
        }
        return QList<QByteArray>{FakeDataSupplier::reply(sequenceOfA, 500, 2, 0)};
    });
    aist(kSupplier + QStringLiteral("\\A"), AistSourceWord, 1);
    aist(kSupplier + QStringLiteral("\\B"), AistSourceWord, 2);

    // Both names stay unresolved. The late reply carries A's number while B is awaited, so it is
    // refused in each pass and fills neither A nor B.
    EXPECT_EQ(resolveAist(), 2);

    EXPECT_EQ(host.countStarting(QStringLiteral("Разрешение адреса 127.0.0.2\\A...Нет отклика")), 3);
    EXPECT_EQ(host.countStarting(QStringLiteral("Разрешение адреса 127.0.0.2\\B...Нет отклика")), 3);
    EXPECT_EQ(host.countStarting(QStringLiteral("Некорректный ответ")), 3);
    EXPECT_EQ(controller->Servers().Count(), 0);
    // Within a pass, every request has a number of its own.
    const auto& r = supplier->requests();
    // Three passes each ask for A, then B, which makes six requests. Within a pass B's number is
    // A's plus one, and the quint16 cast keeps a wrap from 65535 to 0 comparable.
    ASSERT_EQ(r.size(), 6);
    for (int i = 0; i < 6; i += 2)
        EXPECT_EQ(quint16(r[i].sequence + 1), r[i + 1].sequence);
}

TEST_F(NameResolverTest, UnknownSuppliersSendNothingAndAreCounted)
{
    // This controller has a name but no source IP, so a reference by its name resolves to no
    // address.
    TTervix* withoutAddress = doc.Tervixs().Add();
    withoutAddress->SetName(QStringLiteral("Безадреса"));
    struct Case
    {
        QStringList sources;
        QString message;
        int loggedSuppliers;
    };
    const Case cases[] = {
        {{QStringLiteral("nosuch\\TS1")},
         QStringLiteral("ОШИБКА: в конфигурации не найдено 1 поставщик данных для 1 элемента"),
         1},
        {{QStringLiteral("nosuch\\TS1"), QStringLiteral("NOSUCH\\TS2"), QStringLiteral("другой\\TS1")},
         QStringLiteral("ОШИБКА: в конфигурации не найдено 2 поставщика данных для 3 элементов"),
         2},
        {{QStringLiteral("a\\1"), QStringLiteral("b\\1"), QStringLiteral("c\\1"), QStringLiteral("d\\1"),
          QStringLiteral("Безадреса\\1"), QStringLiteral("127.0.0.2\\known")},
         QStringLiteral("ОШИБКА: в конфигурации не найдено 5 поставщиков данных для 5 элементов"),
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        host.lines.clear();
        controller->Aist().AddressMap().Clear();
        controller->Servers().Clear();
        // A server present before the run must still be there after the error, so the check comes
        // before the servers are touched.
        controller->Servers().Add()->SetIP(QStringLiteral("kept"));
        for (const QString& s : c.sources)
            aist(s, AistSourceWord, 1);
        try {
            resolveAist();
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // The log gets one line per distinct unknown supplier.
        EXPECT_EQ(host.countStarting(QStringLiteral("ОШИБКА: Не найден поставщик '")), c.loggedSuppliers);
        EXPECT_EQ(controller->Servers().Count(), 1);
    }
    EXPECT_TRUE(host.has(QStringLiteral("ОШИБКА: Не найден поставщик 'Безадреса'")));
    QCoreApplication::processEvents();
    EXPECT_TRUE(supplier->requests().isEmpty());
}

TEST_F(NameResolverTest, ControllerNameAndItsAddressGiveOneQuery)
{
    TTervix* source = doc.Tervixs().Add();
    source->SetName(QStringLiteral("Насосная"));
    source->SetSourceIP(kSupplier);
    supplier->answer(QStringLiteral("X"), 1, 1, 0x10);
    // The lower-case "насосная" matches the controller whose source IP is the supplier's address.
    // Both references therefore fold into one query for X, and both entries are filled.
    TAistAddressEntry* byName = aist(QStringLiteral("насосная\\X"), AistSourceBit, 1);
    TAistAddressEntry* byAddress = aist(kSupplier + QStringLiteral("\\X"), AistSourceBit, 2);

    EXPECT_EQ(resolveAist(), 0);

    EXPECT_EQ(supplier->requestedNames(), QStringList{QStringLiteral("X")});
    EXPECT_EQ(byName->Unresolved(), 0);
    EXPECT_EQ(byAddress->Unresolved(), 0);
    ASSERT_EQ(controller->Servers().Count(), 1);
    EXPECT_EQ(controller->Servers().Items(0)->IP(), kSupplier);
}

TEST_F(NameResolverTest, AistEntriesOfTheWrongShapeStayUnfilled)
{
    supplier->answer(QStringLiteral("one"), 10, 1);
    supplier->answer(QStringLiteral("bit"), 11, 1, 0x20);
    // Each entry gets an answer of the wrong shape: a word entry a one-address answer, a bit entry
    // a plain range, a word entry a bit answer. All three stay unresolved, yet the run returns 0
    // because every name was answered.
    TAistAddressEntry* wordOfOne = aist(kSupplier + QStringLiteral("\\one"), AistSourceWord, 1);
    TAistAddressEntry* bitOfRange = aist(kSupplier + QStringLiteral("\\one"), AistSourceBit, 2);
    TAistAddressEntry* wordOfBit = aist(kSupplier + QStringLiteral("\\bit"), AistSourceWord, 3);
    // The 77 shows that an unfilled entry keeps its earlier source address rather than being
    // reset.
    wordOfOne->SetSourceAddress(77);

    EXPECT_EQ(resolveAist(), 0);

    for (const TAistAddressEntry* e : {wordOfOne, bitOfRange, wordOfBit})
        EXPECT_EQ(e->Unresolved(), 1);
    EXPECT_EQ(wordOfOne->SourceAddress(), 77);
    EXPECT_FALSE(controller->UseOldVersionParam());
}

TEST_F(NameResolverTest, WithoutReferencesNothingIsAskedAndTheServersGo)
{
    controller->Servers().Add()->SetIP(QStringLiteral("made by hand"));
    // The hand-made server and the target count 9 are both cleared when no entry is a reference.
    controller->Servers().SetTargetCount(9);
    aist(QStringLiteral("1234"), AistSourceWord, 1);

    EXPECT_EQ(resolveAist(), 0);

    QCoreApplication::processEvents();
    EXPECT_TRUE(supplier->requests().isEmpty());
    EXPECT_EQ(controller->Servers().Count(), 0);
    EXPECT_EQ(controller->Servers().TargetCount(), 0);
}

TEST_F(NameResolverTest, NameTooLongForARequestIsNotSentNorCut)
{
    // A 251-byte name is one byte more than a request can carry. It is refused in each of the
    // three passes and never sent.
    const QString longName(251, u'N');
    aist(kSupplier + QStringLiteral("\\") + longName, AistSourceWord, 1);

    EXPECT_EQ(resolveAist(), 1);

    QCoreApplication::processEvents();
    EXPECT_TRUE(supplier->requests().isEmpty());
    EXPECT_EQ(host.countStarting(QStringLiteral("Разрешение адреса 127.0.0.2\\") + longName +
                                 QStringLiteral("...имя длиннее 250 байт, запрос не отправлен")),
              3);
}

TEST_F(NameResolverTest, LocalAddressesPast65535StopTheResolver)
{
    auto second =
        std::make_unique<FakeDataSupplier>(QHostAddress(QStringLiteral("127.0.0.3")), supplier->port());
    supplier->answer(QStringLiteral("low"), 0, 40000);
    supplier->answer(QStringLiteral("high"), 45000, 20536);
    second->answer(QStringLiteral("one"), 1, 1);
    second->answer(QStringLiteral("more"), 100, 5000);
    aist(kSupplier + QStringLiteral("\\low"), AistSourceNone, 1);
    aist(kSupplier + QStringLiteral("\\high"), AistSourceNone, 2);
    aist(QStringLiteral("127.0.0.3\\one"), AistSourceNone, 3);
    EXPECT_EQ(resolveAist(), 0);
    EXPECT_EQ(controller->Servers().TargetCount(), 60537);

    aist(QStringLiteral("127.0.0.3\\more"), AistSourceNone, 4);
    try {
        resolveAist();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(
            e.Message(),
            QStringLiteral("ОШИБКА: адреса поставщика 127.0.0.3 не умещаются в локальные адреса 1-65535"));
    }
    // Every ServersRebuilding call is matched by ServersRebuilt, the throwing run included.
    EXPECT_EQ(host.rebuilding, host.rebuilt);
}

TEST_F(NameResolverTest, CancelStopsAtTheNextCheck)
{
    aist(kSupplier + QStringLiteral("\\A"), AistSourceWord, 1);
    aist(kSupplier + QStringLiteral("\\B"), AistSourceWord, 2);
    controller->Servers().Add()->SetIP(QStringLiteral("kept"));
    // The cancel flag goes up at the first event pump after a request has gone out. The resolver
    // then stops before asking for B and leaves the servers as they were.
    host.onProcess = [this] {
        if (!supplier->requests().isEmpty())
            host.cancel = true;
    };

    resolveAist();

    QCoreApplication::processEvents();
    EXPECT_EQ(supplier->requests().size(), 1);
    EXPECT_EQ(controller->Servers().Count(), 1);
}

TEST_F(NameResolverTest, SignalListFillsIecEntriesWithTheSuppliersOwnAddresses)
{
    supplier->answer(QStringLiteral("P"), 200, 2);
    supplier->answer(QStringLiteral("K"), 30, 1, 0x50);
    // The list holds a T line with a trailing comment, a blank line, an S line with the ", I"
    // option, and a line whose source is no reference. The blank line still gets an entry, so the
    // map has four.
    controller->SetServersList(QStringLiteral("T: 2 = 127.0.0.2\\P // давление\r\n"
                                              "\r\n"
                                              "S: 3 = 127.0.0.2\\K, I\r\n"
                                              "S: 4 = 1234\r\n"));
    int unfilled = -1;

    EXPECT_EQ(resolveSignals(&unfilled), 0);

    EXPECT_EQ(unfilled, 0);
    const TIECAddressMap& map = controller->IecAddressMap();
    ASSERT_EQ(map.Count(), 4);
    EXPECT_EQ(map.Items(0)->SourceType(), IecSourceTIT);
    EXPECT_EQ(map.Items(0)->SourceAddress(), 200);
    EXPECT_EQ(map.Items(0)->Comment(), QStringLiteral(" давление"));
    EXPECT_EQ(map.Items(0)->Unresolved(), 0);
    // The blank line's entry has IEC address 0 and an empty source.
    EXPECT_EQ(map.Items(1)->IECAddress(), 0u);
    EXPECT_TRUE(map.Items(1)->Source().isEmpty());
    EXPECT_EQ(map.Items(2)->SourceAddress(), 30);
    EXPECT_EQ(map.Items(2)->SourceBit(), 5);
    EXPECT_EQ(map.Items(2)->Conversion(), IecConversionInvert);
    // The plain 1234 entry stays unresolved, yet the unfilled count above is 0.
    EXPECT_EQ(map.Items(3)->Unresolved(), 1);
    EXPECT_TRUE(host.has(QStringLiteral("МЭК: TИТ: 2 = 200")));
    EXPECT_TRUE(host.has(QStringLiteral("МЭК: ТС: 3 = 30.5")));
    EXPECT_TRUE(host.has(QStringLiteral("Добавляем2 127.0.0.2: 200-201 -> 1-2..")));
    ASSERT_EQ(controller->Servers().Count(), 1);
    // IEC entries keep the supplier's own addresses, 200 and 30, while the subscriptions still map
    // them to local targets 1 and 3. 30 lies 170 below 200, so the two ranges do not merge.
    EXPECT_EQ(subscriptions(0), (std::vector<Range>{{200, 2, 1}, {30, 1, 3}}));
    EXPECT_FALSE(controller->UseOldVersionParam());
}

TEST_F(NameResolverTest, SignalListStopsFillingAfterABitAbove7)
{
    supplier->answer(QStringLiteral("ok"), 10, 1, 0x10);
    supplier->answer(QStringLiteral("high"), 11, 1, 0x80);
    supplier->answer(QStringLiteral("after"), 12, 1, 0x10);
    supplier->answer(QStringLiteral("range"), 20, 1);
    controller->SetServersList(QStringLiteral("S: 1 = 127.0.0.2\\ok\n"
                                              "T: 5 = 127.0.0.2\\range\n"
                                              "S: 2 = 127.0.0.2\\high\n"
                                              "S: 3 = 127.0.0.2\\after"));
    int unfilled = -1;

    // The measured value answered with one address is the first mismatch and stops the filling.
    EXPECT_EQ(resolveSignals(&unfilled), 0);

    // The T line answered with a single address is the first mismatch. ТИТ 5 is logged as an
    // error, the S lines after it are not logged at all, and three entries stay unfilled.
    EXPECT_TRUE(host.has(QStringLiteral("МЭК ОШИБКА: ТИТ: 5 = 0.0")));
    EXPECT_FALSE(host.has(QStringLiteral("МЭК ОШИБКА: ТС: 2 = 0.0")));
    EXPECT_EQ(unfilled, 3);

    // Without the T line, the first mismatch is bit 8 from 0x80. "ok" is filled as 10.1, "high" is
    // logged as an error, and "after" stays unfilled although it has a valid answer.
    controller->SetServersList(QStringLiteral("S: 1 = 127.0.0.2\\ok\n"
                                              "S: 2 = 127.0.0.2\\high\n"
                                              "S: 3 = 127.0.0.2\\after"));
    host.lines.clear();
    EXPECT_EQ(resolveSignals(&unfilled), 0);
    EXPECT_TRUE(host.has(QStringLiteral("МЭК: ТС: 1 = 10.1")));
    EXPECT_TRUE(host.has(QStringLiteral("МЭК ОШИБКА: ТС: 2 = 0.0")));
    EXPECT_EQ(unfilled, 2);
    EXPECT_EQ(controller->IecAddressMap().Items(2)->SourceAddress(), 0);
}

TEST_F(NameResolverTest, BadSignalLineEndsTheResolverKeepingTheEntriesBeforeIt)
{
    controller->SetServersList(QStringLiteral("S: 1 = 1234\nS: x = 1\nS: 3 = 1"));
    try {
        resolveSignals();
        ADD_FAILURE() << "no error";
    } catch (const ESignalListLine& e) {
        EXPECT_EQ(e.Line(), 2);
        EXPECT_EQ(e.Text(), QStringLiteral("S: x = 1"));
        EXPECT_EQ(e.Reason(), QStringLiteral("Для типа S указан неверный адрес \"x\""));
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Строка 2 \"S: x = 1\": Для типа S указан неверный адрес \"x\""));
    }
    // The map holds two entries after the throw; the third line adds none.
    EXPECT_EQ(controller->IecAddressMap().Count(), 2);
}

} // namespace
