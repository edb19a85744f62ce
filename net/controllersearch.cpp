#include "net/controllersearch.h"

#include "model/sysutils.h"
#include "net/datagramsend.h"
#include "net/deviceserver.h"
#include "net/ipaddress.h"
#include "net/netsettings.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <limits>
#include <memory>

namespace {

const QString kUnknownModel = QStringLiteral("<Неизвестно> (%s)");
const QString kBroadcastFailed = QStringLiteral("Не удалось отправить запрос поиска на %s: %s");

// The answer's receive buffer: a longer datagram is not an answer.
constexpr int kReceiveBufferSize = 255;
constexpr int kDatagramsPerTurn = 16;

} // namespace

QStringList SearchBroadcasts(const QStringList& localIPs, const QString& broadcastAddress)
{
    QStringList list;
    for (const QString& ip : localIPs) {
        TIP4Bytes bytes{};
        bool valid = false;
        try {
            valid = StrToIP4(ip, bytes);
        } catch (const std::exception&) {
            valid = false;
        }
        if (!valid)
            continue;
        bytes[3] = 255;
        const QString broadcast = IP4ToStr(bytes);
        if (!list.contains(broadcast))
            list << broadcast;
    }
    if (!list.contains(broadcastAddress))
        list << broadcastAddress;
    return list;
}

QString SearchModelText(const QString& code)
{
    struct Known
    {
        const char* code;
        const char* text;
    };
    static const Known known[] = {{"X1", "1"}, {"X2", "3"}, {"X5", "5"}, {"X9", "9"}};
    for (const Known& k : known) {
        if (code.compare(QLatin1String(k.code), Qt::CaseInsensitive) == 0)
            return QLatin1String(k.text);
    }
    return Format(kUnknownModel, QuotedText(code));
}

TControllerSearch::TControllerSearch(const TNetSettings& settings, QObject* parent)
    : QObject(parent), m_settings(settings)
{
    if (m_settings.LocalAddresses)
        m_localIPs = m_settings.LocalAddresses();
    m_broadcasts = SearchBroadcasts(m_localIPs, m_settings.BroadcastAddress);
}

TControllerSearch::~TControllerSearch() = default;

int TControllerSearch::Duration() const
{
    const int count = int(m_broadcasts.size());
    return m_settings.SearchSendPauseMs * count + m_settings.SearchWaitPerAddressMs * count;
}

qint64 TControllerSearch::elapsed() const
{
    return m_startTicks.isValid() ? m_startTicks.elapsed() : 0;
}

void TControllerSearch::Run()
{
    m_cancelled = false;
    m_broadcastReported = false;
    m_answers.clear();
    m_keys.clear();
    m_received.clear();

    // A new socket for every search; answers to an earlier one are not this one's.
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::AnyIPv4, 0))
        throw Exception(socket->errorString());
    connect(socket.get(), &QUdpSocket::readyRead, this, [this] { readPending(); });
    m_socket = socket.get();
    const std::unique_ptr<void, void (*)(void*)> closeSocket(this, [](void* self) {
        auto* search = static_cast<TControllerSearch*>(self);
        search->m_socket = nullptr;
    });
    m_startTicks.start();

    const QByteArray query = BroadcastQueryRequest();
    for (const QString& address : m_broadcasts) {
        send(query, address);
        WaitProcessingEvents(m_settings.SearchSendPauseMs);
    }
    emit Progress(int(elapsed()));
    // The limited broadcast once more, after every network had its query.
    send(query, m_settings.BroadcastAddress);

    const int duration = Duration();
    while (!m_cancelled) {
        WaitProcessingEvents(m_settings.SearchPollPauseMs);
        emit Progress(int(elapsed()));
        if (m_cancelled || elapsed() >= duration)
            break;
    }
    // What arrived in time is listed, also when it is still waiting to be taken.
    readPending();
    takeReceived(std::numeric_limits<qsizetype>::max());
    socket->close();
}

void TControllerSearch::send(const QByteArray& query, const QString& address)
{
    try {
        SendDatagramOrRaise(*m_socket, query, IPv4Literal(address), m_settings.DeviceServerPort, m_settings);
    } catch (const Exception& e) {
        if (address != m_settings.BroadcastAddress)
            throw;
        // Without a default route the limited broadcast cannot leave; the networks of the computer's own
        // addresses are still searched.
        if (!m_broadcastReported) {
            m_broadcastReported = true;
            emit BroadcastFailed(Format(kBroadcastFailed, address, e.Message()));
        }
    }
}

void TControllerSearch::readPending()
{
    // Hundreds of controllers answer within a few milliseconds. The socket is emptied at once, so that
    // nothing is lost to a full receive buffer; the rows are made a few at a time, so that the dialog
    // repaints and reacts in between.
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const qint64 size = m_socket->pendingDatagramSize();
        QNetworkDatagram datagram = m_socket->receiveDatagram(kReceiveBufferSize);
        // A datagram longer than the buffer arrives cut; it is ignored as the whole one would be.
        if (size > kReceiveBufferSize - 1 || size <= 0)
            continue;
        m_received.push_back({std::move(datagram), elapsed()});
    }
    takeReceived(kDatagramsPerTurn);
}

void TControllerSearch::takeReceived(qsizetype count)
{
    qsizetype taken = 0;
    while (!m_received.empty() && taken < count) {
        const Received received = std::move(m_received.front());
        m_received.pop_front();
        TakeDatagram(received.datagram.data(), received.datagram.senderAddress(), received.ms);
        ++taken;
    }
    if (!m_received.empty() && !m_takeScheduled) {
        m_takeScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_takeScheduled = false;
            takeReceived(kDatagramsPerTurn);
        });
    }
}

bool TControllerSearch::TakeDatagram(const QByteArray& datagram, const QHostAddress& sender,
                                     qint64 receivedMs)
{
    if (!IsSearchReply(datagram))
        return false;
    TSearchAnswer answer;
    answer.Address = sender.toString();
    answer.Mac = MacToText(ReplyMac(datagram));
    // Address and MAC, ignoring case: one row per network module at one address.
    const QString key = answer.Address.toLower() + u' ' + answer.Mac.toLower();
    if (m_keys.contains(key))
        return false;
    m_keys.insert(key);
    answer.ModelText = SearchModelText(ReplyModelCode(datagram).value_or(QString()));
    answer.ResponseMs = receivedMs >= 0 ? receivedMs : elapsed();
    m_answers.push_back(answer);
    emit AnswerAdded(m_answers.back());
    return true;
}
