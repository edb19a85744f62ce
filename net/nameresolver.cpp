/*
 * Turns the supplier\name references of a controller's AIST address map or signal list into
 * addresses by asking each supplier host over UDP, rebuilds the controller's server subscriptions
 * from the answers, and fills the entries from them. Both public resolves share a front part:
 * collect files every reference under its supplier's host key, raiseIfMissing refuses the run when
 * any supplier is unknown, and queryAndBuild runs ResolveAddresses for up to three passes before
 * buildServers places the resolved ranges on consecutive local addresses. The back part finds each
 * entry's item again with findEntryRef. The host takes every log line, pumps events and reports
 * stops.
 */
#include "net/nameresolver.h"

#include "model/helpers.h"
#include "model/resolvenodes.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "net/addressset.h"
#include "net/datagramsend.h"
#include "net/ipaddress.h"
#include "net/mappingline.h"
#include "net/namequery.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QUdpSocket>

#include <algorithm>
#include <array>

namespace {

const QString kResolving = QStringLiteral("Разрешение адреса %s\\%s...");
const QString kReceiveFailed = QStringLiteral("Ошибка ответа, исключение: %s");
const QString kNoAnswer = QStringLiteral("Нет отклика");
const QString kNameTooLong = QStringLiteral("имя длиннее %d байт, запрос не отправлен");
// Cyrillic letters in "ОК" here; the transfer line ends with a Latin "OK".
const QString kAnswered = QStringLiteral("%s - ОК");
const QString kAnsweredBit = QStringLiteral("адр %d, бит %d");
const QString kAnsweredRange = QStringLiteral("адр %d-%d");
const QString kReceived = QStringLiteral("RX: ");
const QString kBadReply = QStringLiteral("RX (%d, %u-%u-%u); %s");
const QString kWaitingForAnother = QStringLiteral("Некорректный ответ. Ждём другого ответа...");
const QString kNameError = QStringLiteral("Неверное имя, ОШИБКА %d");

const QString kSupplierNotFound = QStringLiteral("ОШИБКА: Не найден поставщик '%s'");
const QString kSuppliersMissing = QStringLiteral("ОШИБКА: в конфигурации не найдено %s для %s");
const QString kSuppliersOne = QStringLiteral("%u поставщик данных");
const QString kSuppliersFew = QStringLiteral("%u поставщика данных");
const QString kSuppliersMany = QStringLiteral("%u поставщиков данных");
const QString kEntriesOne = QStringLiteral("%u элемента");
const QString kEntriesMany = QStringLiteral("%u элементов");
const QString kNextPass = QStringLiteral("Попытка разрешения имён #%u...");

const QString kSkipping = QStringLiteral("Пропускаем %s\\%s: не удалось разрешить имя");
const QString kAdding = QStringLiteral("Добавляем %s: %d-%d -> %d-%d..");
const QString kAddingSignal = QStringLiteral("Добавляем2 %s: %d-%d -> %d-%d..");
const QString kSupplierRange = QStringLiteral("Поставщик %s: %d-%d -> %d-%d");
const QString kLocalOverflow =
    QStringLiteral("ОШИБКА: адреса поставщика %s не умещаются в локальные адреса 1-65535");

// Latin S and T in the AIST lines.
const QString kAistBit = QStringLiteral("Аист: S: %d = %d.%d");
const QString kAistWord = QStringLiteral("Аист: T: %d = %d");
const QString kOldParams1 = QStringLiteral("Обнаружены параметры для старых версий прошивок. ");
const QString kOldParams2 = QStringLiteral(
    "Будет выставлен флаг для обновления параметров в формате, поддерживаемом старыми прошивками");

const QString kIecNoItem = QStringLiteral("МЭК ОШИБКА: не найден %s");
const QString kIecBadBit = QStringLiteral("МЭК ОШИБКА: ТС: %d = %d.%d");
const QString kIecBadCount = QStringLiteral("МЭК ОШИБКА: ТИТ: %d = %d.%d");
const QString kIecStatus = QStringLiteral("МЭК: ТС: %d = %d.%d");
// The measured-value line starts with a Latin T.
const QString kIecMeasured = QStringLiteral("МЭК: TИТ: %d = %d");

constexpr int kMaxPasses = 3;
constexpr quint16 kSupplierGap = 4;
// readDatagram cuts a longer datagram to this size.
constexpr int kMaxReplySize = 256;
// Every name is filed and looked up under this one kind, so each name is asked of a host only
// once.
constexpr quint8 kResolveKind = 0;

// The host a supplier's names are asked of: the address of the controller of that name, or the supplier
// text itself when it is an address. False when it is neither, or when the controller has no address.
bool findSupplierKey(const TTervixCollection* controllers, const QString& supplier, QString& key)
{
    // A controller's name is tried before address text; a controller with an empty SourceIP gives
    // false and does not fall back to the text.
    if (const TTervix* found = controllers ? controllers->FindByName(supplier) : nullptr) {
        key = found->SourceIP();
        return !key.isEmpty();
    }
    std::array<quint8, 4> bytes{};
    if (!StrToIP4(supplier, bytes))
        return false;
    // Text that StrToIP4 reads as four parts becomes the key exactly as written.
    key = supplier;
    return true;
}

// What the front part made of an entry's reference, found again for the entry's back part.
struct TEntryRef
{
    QString key;
    QString name;
    // Points into the collection's nodes and stays valid only while they do.
    const TResolveNode* node = nullptr;
};

// Repeats collect's steps for one source; false when the text has no backslash, the supplier is
// unknown or no node was made for its host.
bool findEntryRef(const TResolveNodes& nodes, const TTervixCollection* controllers, const QString& source,
                  TEntryRef& ref)
{
    QString supplier;
    if (!SplitSupplierRef(source, supplier, ref.name) || !findSupplierKey(controllers, supplier, ref.key))
        return false;
    ref.node = nodes.Find(ref.key);
    return ref.node != nullptr;
}

quint16 newSequence()
{
    // bounded(65535) gives 0..65534; each host's requests count up from this random start.
    return quint16(QRandomGenerator::global()->bounded(65535));
}

} // namespace

// Filled by the front part: nodes holds one node per supplier host with the names to ask it,
// missingSuppliers lists each unknown supplier once for the log, and missing counts every entry
// that named one.
struct TNameResolver::Collection
{
    TResolveNodes nodes;
    QStringList missingSuppliers;
    int missing = 0;
};

TNameResolver::TNameResolver(TResolveHost& host, QUdpSocket& socket, const TNetSettings& settings)
    : m_host(host), m_socket(socket), m_settings(settings)
{
}

bool TNameResolver::cancelled()
{
    // Events are pumped first, so a stop the user just asked for is seen.
    m_host.ProcessMessages();
    return m_host.CancelRequested();
}

bool TNameResolver::IsValidResolveReply(QByteArrayView request, QByteArrayView reply, TResolveAnswer* answer)
{
    int errorCode = 0;
    const TResolveReplyCheck check = CheckResolveReply(request, reply, answer, &errorCode);
    // A NameError reply is logged with its code and is then treated like any other reply that is
    // not accepted, so the wait goes on until the timeout.
    if (check == TResolveReplyCheck::NameError)
        m_host.AddLogLine(Format(kNameError, errorCode));
    return check == TResolveReplyCheck::Accepted;
}

int TNameResolver::ResolveAddresses(TResolveNodes& nodes)
{
    // Reopening drops whatever an earlier exchange left queued.
    m_socket.close();
    // Port 0 lets the system choose the local port; if binding fails, the socket's reason is
    // raised.
    if (!m_socket.bind(QHostAddress::AnyIPv4, 0))
        throw Exception(m_socket.errorString());
    // failures counts names that were too long or got no answer in time; receive errors are logged
    // but not counted.
    int failures = 0;
    for (int n = 0; n < nodes.Count(); ++n) {
        TResolveNode* node = nodes.Items(n);
        QHostAddress host;
        quint16 sequence = newSequence();
        for (int i = 0; i < node->Items().Count(); ++i) {
            TResolveItem* item = node->Items().Items(i);
            // Items answered in an earlier pass are not asked again.
            if (item->Resolved())
                continue;
            const int line = m_host.AddLogLine(Format(kResolving, node->Name(), item->Name()));
            // The break leaves only this host's items, and the outer loop goes on to the next
            // host.
            if (cancelled())
                break;

            const QByteArray request = BuildResolveRequest(sequence, item->Name());
            if (request.isEmpty()) {
                // Cutting the name would ask for another signal.
                m_host.AppendLogLine(line, Format(kNameTooLong, kMaxResolveNameBytes));
                ++failures;
                continue;
            }
            // The host is looked up once per node, and only when one of its items is actually
            // sent.
            if (host.isNull())
                host = ResolveHost(node->Name());
            SendDatagramOrRaise(m_socket, request, host, m_settings.NameServicePort, m_settings);
            // A late answer to this request must not pass for the answer to the next one.
            ++sequence;

            QElapsedTimer sent;
            sent.start();
            QByteArray accepted;
            bool receiveFailed = false;
            TResolveAnswer answer;
            while (accepted.isEmpty()) {
                // The deadline runs from the send: a 1000 ms timeout with 100 ms slices gives
                // about ten waits, each of which checks for a stop when nothing came.
                const qint64 left = m_settings.NameReplyTimeoutMs - sent.elapsed();
                if (left <= 0)
                    break;
                if (!WaitForDatagramProcessingEvents(
                        m_socket, int(std::min<qint64>(left, m_settings.NameReceiveSliceMs)))) {
                    if (cancelled())
                        return failures;
                    continue;
                }
                QByteArray reply(kMaxReplySize, Qt::Uninitialized);
                QHostAddress sender;
                quint16 senderPort = 0;
                const qint64 size = m_socket.readDatagram(reply.data(), reply.size(), &sender, &senderPort);
                if (size < 0) {
                    m_host.AppendLogLine(line, Format(kReceiveFailed, m_socket.errorString()));
                    receiveFailed = true;
                    break;
                }
                reply.truncate(size);
                if (IsValidResolveReply(request, reply, &answer)) {
                    accepted = reply;
                    if (cancelled())
                        return failures;
                    break;
                }
                // A reply that is not accepted, for example one carrying another sequence number,
                // is logged in hexadecimal and the wait goes on under the same deadline.
                m_host.AddLogLine(Format(kBadReply, int(size), m_settings.NameServicePort,
                                         m_socket.localPort(), senderPort, HexDump(reply)));
                m_host.AddLogLine(kWaitingForAnother);
            }
            if (receiveFailed)
                continue;
            if (cancelled())
                break;
            if (accepted.isEmpty()) {
                m_host.AppendLogLine(line, kNoAnswer);
                ++failures;
                continue;
            }
            // The log counts the bit from 1 and shows the range's last address; address 100 with
            // count 2 reads "100-101".
            const QString where =
                answer.IsBit() ? Format(kAnsweredBit, answer.Address, answer.Bit() + 1)
                               : Format(kAnsweredRange, answer.Address, answer.Address + answer.Count - 1);
            m_host.AppendLogLine(line, Format(kAnswered, where));
            m_host.AddLogLine(kReceived + HexDump(accepted));
            // For a range answer Bit is 0, since it is the bit byte's high nibble.
            item->SetAddress(answer.Address);
            item->SetCount(answer.Count);
            item->SetIsBit(answer.IsBit());
            item->SetBit(answer.Bit());
            item->SetResolved(true);
            m_host.ProcessMessages();
        }
    }
    m_socket.close();
    return failures;
}

// --- The shared front part

quint8 TNameResolver::collect(Collection& names, const TTervixCollection* controllers, const QString& source)
{
    // Returns 1 for a source without a backslash, which marks its entry unresolved and asks
    // nothing; an unknown supplier returns 0 but makes raiseIfMissing refuse the run.
    QString supplier;
    QString name;
    if (!SplitSupplierRef(source, supplier, name))
        return 1;
    QString key;
    if (!findSupplierKey(controllers, supplier, key)) {
        // Every entry is counted, but each supplier is logged and listed only once, as matched by
        // SameText.
        ++names.missing;
        const bool known = std::any_of(names.missingSuppliers.cbegin(), names.missingSuppliers.cend(),
                                       [&](const QString& s) { return SameText(s, supplier); });
        if (!known) {
            m_host.AddLogLine(Format(kSupplierNotFound, QuotedText(supplier)));
            names.missingSuppliers.append(supplier);
        }
        return 0;
    }
    TResolveNode* node = names.nodes.Find(key);
    // A host gets its node on its first reference, and each name is added once however many
    // entries use it.
    if (!node)
        node = names.nodes.Add(key);
    if (!node->Items().Find(name, kResolveKind))
        node->Items().Add(name, kResolveKind);
    return 0;
}

void TNameResolver::raiseIfMissing(const Collection& names) const
{
    // This runs only after every entry has been collected, so the message counts all unknown
    // suppliers and all entries that name them.
    if (names.missing == 0)
        return;
    throw Exception(
        Format(kSuppliersMissing,
               FormatPlural(int(names.missingSuppliers.size()), kSuppliersMany, kSuppliersOne, kSuppliersFew),
               FormatPlural(names.missing, kEntriesMany, kEntriesOne, kEntriesMany)));
}

bool TNameResolver::queryAndBuild(TTervix& controller, Collection& names, int& unresolved, bool signalList)
{
    unresolved = 0;
    if (cancelled())
        return false;
    // Every name is asked again on each run, even one resolved before.
    names.nodes.ClearResolved();
    // There are at most three passes, each asking only what is still unresolved; unresolved keeps
    // the count after the last pass, or 0 when nothing needed asking.
    for (int pass = 0; names.nodes.UnresolvedCount() > 0 && pass < kMaxPasses; ++pass) {
        if (pass > 0)
            m_host.AddLogLine(Format(kNextPass, pass + 1));
        ResolveAddresses(names.nodes);
        unresolved = names.nodes.UnresolvedCount();
        // After a stop the servers are not rebuilt and stay as they were.
        if (cancelled())
            return false;
    }
    buildServers(controller, names.nodes, signalList);
    return true;
}

void TNameResolver::buildServers(TTervix& controller, TResolveNodes& nodes, bool signalList)
{
    TServers& servers = controller.Servers();
    // ServersRebuilding and ServersRebuilt bracket the change; the overflow path also reports
    // ServersRebuilt before it raises.
    m_host.ServersRebuilding(controller);
    servers.Clear();
    servers.SetTargetCount(0);

    // Local addresses start at 1 and are handed out in node order, each range taking the next free
    // block.
    int local = 1;
    TAddressSet ranges;
    for (int n = 0; n < nodes.Count(); ++n) {
        const TResolveNode* node = nodes.Items(n);
        // Ranges are collected per node, so one host's ranges are never combined with another's.
        ranges.Clear();
        ranges.SetGap(kSupplierGap);
        for (int i = 0; i < node->Items().Count(); ++i) {
            const TResolveItem* item = node->Items().Items(i);
            if (!item->Resolved()) {
                m_host.AddLogLine(Format(kSkipping, QuotedText(node->Name()), QuotedText(item->Name())));
                continue;
            }
            const int last = item->Address() + item->Count() - 1;
            m_host.AddLogLine(Format(signalList ? kAddingSignal : kAdding, node->Name(), item->Address(),
                                     last, local, local + item->Count() - 1));
            ranges.AddRange(item->Address(), quint16(last));
        }
        // A host with no resolved name gets no server.
        if (ranges.Count() == 0)
            continue;
        TServer* server = servers.Add();
        server->SetIP(node->Name());
        for (int r = 0; r < ranges.Count(); ++r) {
            // Example: node ranges 100-101 and 200-203 with local at 1 become a subscription at
            // 100 for 2 on local 1 and one at 200 for 4 on local 3, which leaves local at 7.
            const int count = ranges.End(r) - ranges.Start(r) + 1;
            // Local addresses are 16 bits wide; wrapping round would place two suppliers' values on one
            // address.
            if (local + count - 1 > 0xFFFF) {
                m_host.ServersRebuilt(controller);
                throw Exception(Format(kLocalOverflow, QuotedText(node->Name())));
            }
            TClientSubscr* subscr = server->Subscrs().Add();
            subscr->SetStartingAddress(ranges.Start(r));
            subscr->SetCount(quint16(count));
            subscr->SetTargetAddress(quint16(local));
            m_host.AddLogLine(Format(kSupplierRange, node->Name(), ranges.Start(r),
                                     ranges.Start(r) + count - 1, local, local + count - 1));
            local += count;
        }
    }
    // local - 1 is the number of local addresses handed out: 6 in the example above.
    servers.SetTargetCount(quint16(local - 1));
    m_host.ServersRebuilt(controller);
}

// --- AIST

int TNameResolver::ResolveAistNames(TTervix& controller)
{
    TAistAddressMap& map = controller.Aist().AddressMap();
    const TTervixCollection* controllers = controller.Tervixs();
    Collection names;
    for (int i = 0; i < map.Count(); ++i) {
        TAistAddressEntry* entry = map.Items(i);
        // Unresolved 0 after collect means the reference was queued for a query.
        entry->SetUnresolved(collect(names, controllers, entry->Source()));
    }
    raiseIfMissing(names);
    int unresolved = 0;
    if (!queryAndBuild(controller, names, unresolved, false))
        return unresolved;
    if (cancelled())
        return unresolved;

    bool anyFilled = false;
    for (int i = 0; i < map.Count(); ++i) {
        TAistAddressEntry* entry = map.Items(i);
        if (entry->Unresolved() != 0)
            continue;
        // Each queued entry is marked unresolved and cleared only when every check below passes.
        entry->SetUnresolved(1);
        TEntryRef ref;
        if (!findEntryRef(names.nodes, controllers, entry->Source(), ref))
            continue;
        const TResolveItem* item = ref.node->Items().Find(ref.name, kResolveKind);
        if (!item || !item->Resolved())
            continue;
        const TServer* server = controller.Servers().FindByIP(ref.key);
        if (!server)
            continue;
        // The entry's kind must match the answer: a bit entry needs a bit answer, any other entry
        // needs a range, and a word entry a range of exactly two addresses.
        if ((entry->SourceType() == AistSourceBit) != item->IsBit())
            continue;
        if (entry->SourceType() == AistSourceWord && item->Count() != 2)
            continue;
        quint16 localAddress = 0;
        quint8 localBit = 0;
        // The supplier's address and bit are mapped through the server's subscriptions to a local
        // address and bit.
        if (!server->Subscrs().Lookup(item->Address(), item->Bit(), localAddress, localBit))
            continue;
        entry->SetSourceAddress(localAddress);
        entry->SetSourceBit(localBit);
        entry->SetUnresolved(0);
        anyFilled = true;
        if (entry->SourceType() == AistSourceBit)
            m_host.AddLogLine(Format(kAistBit, entry->AistAddress(), localAddress, localBit));
        else if (entry->SourceType() == AistSourceWord)
            m_host.AddLogLine(Format(kAistWord, entry->AistAddress(), localAddress));
    }
    if (anyFilled) {
        // Only the old aist.dat layout carries the resolved addresses; the current one carries the texts.
        m_host.AddLogLine(kOldParams1);
        m_host.AddLogLine(kOldParams2);
        controller.SetUseOldVersionParam(true);
    }
    return unresolved;
}

// --- Signal list

int TNameResolver::ResolveBoreikaKompasNames(TTervix& controller)
{
    // Counts the entries whose reference was queued but which end up unfilled.
    m_unfilledSignals = 0;
    TIECAddressMap& map = controller.IecAddressMap();
    const TTervixCollection* controllers = controller.Tervixs();
    map.Clear();
    Collection names;
    const QStringList lines = TextLines(controller.ServersList());
    for (int i = 0; i < lines.size(); ++i) {
        // An entry is added for every line, blank ones included, before the line is parsed.
        TIECAddressEntry* entry = map.Add();
        try {
            ParseMappingLine(lines[i], *entry);
        } catch (const Exception& e) {
            // Lines are counted from 1; the entries added so far stay in the map.
            throw ESignalListLine(i + 1, lines[i], e.Message());
        }
        entry->SetUnresolved(collect(names, controllers, entry->Source()));
    }
    raiseIfMissing(names);
    int unresolved = 0;
    if (!queryAndBuild(controller, names, unresolved, true))
        return unresolved;

    bool stopped = false;
    for (int i = 0; i < map.Count(); ++i) {
        TIECAddressEntry* entry = map.Items(i);
        if (entry->Unresolved() != 0)
            continue;
        entry->SetUnresolved(1);
        ++m_unfilledSignals;
        // After a bad answer, the remaining queued entries are counted as unfilled without being
        // examined.
        if (stopped)
            continue;
        TEntryRef ref;
        if (!findEntryRef(names.nodes, controllers, entry->Source(), ref))
            continue;
        const TResolveItem* item = ref.node->Items().Find(ref.name, kResolveKind);
        if (!item) {
            m_host.AddLogLine(Format(kIecNoItem, QuotedText(ref.name)));
            continue;
        }
        if (!item->Resolved())
            continue;
        // A status signal is one of the eight bits of a byte, a measured value takes two addresses; an answer
        // outside that means the supplier and this list disagree, and what follows is not trusted.
        if (item->IsBit() && item->Bit() > 7) {
            m_host.AddLogLine(
                Format(kIecBadBit, entry->IECAddress(), entry->SourceAddress(), entry->SourceBit()));
            stopped = true;
            continue;
        }
        if (!item->IsBit() && item->Count() != 2) {
            m_host.AddLogLine(
                Format(kIecBadCount, entry->IECAddress(), entry->SourceAddress(), entry->SourceBit()));
            stopped = true;
            continue;
        }
        // The supplier address and bit are stored before the server and kind checks, so a refused
        // entry still carries them.
        entry->SetSourceBit(item->Bit());
        entry->SetSourceAddress(item->Address());
        const bool status = entry->SourceType() == IecSourceTS;
        // The entry is accepted only when its host has a server and its S or T type matches a bit
        // or a range answer.
        if (!controller.Servers().FindByIP(ref.key) || status != item->IsBit())
            continue;
        entry->SetUnresolved(0);
        --m_unfilledSignals;
        if (status)
            m_host.AddLogLine(
                Format(kIecStatus, entry->IECAddress(), entry->SourceAddress(), entry->SourceBit()));
        else
            m_host.AddLogLine(Format(kIecMeasured, entry->IECAddress(), entry->SourceAddress()));
    }
    return unresolved;
}
