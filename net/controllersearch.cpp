#include "net/controllersearch.h"

#include "model/sysutils.h"
#include "net/datagramsend.h"
#include "net/deviceserver.h"
#include "net/ipaddress.h"
#include "net/netsettings.h"

#include <QEventLoop>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <memory>

namespace {

const QString kUnknownModel = QStringLiteral("<Неизвестно> (%s)");
const QString kBroadcastFailed = QStringLiteral("Не удалось отправить запрос поиска на %s: %s");

// The answer's receive buffer: a longer datagram is not an answer.
constexpr int kReceiveBufferSize = 255;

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
    return Format(kUnknownModel, code);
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

    // A new socket for every search; answers to an earlier one are not this one's.
    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress::AnyIPv4, 0))
        throw Exception(socket->errorString());
    socket->setReadBufferSize(0);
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
        waitProcessingEvents(m_settings.SearchSendPauseMs);
    }
    emit Progress(int(elapsed()));
    // Once more to everybody: the network module may have missed the first one while busy.
    send(query, m_settings.BroadcastAddress);

    const int duration = Duration();
    while (!m_cancelled) {
        waitProcessingEvents(m_settings.SearchPollPauseMs);
        emit Progress(int(elapsed()));
        if (m_cancelled || elapsed() >= duration)
            break;
    }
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

void TControllerSearch::waitProcessingEvents(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void TControllerSearch::readPending()
{
    while (m_socket && m_socket->hasPendingDatagrams()) {
        const qint64 size = m_socket->pendingDatagramSize();
        const QNetworkDatagram datagram = m_socket->receiveDatagram(kReceiveBufferSize);
        // A datagram longer than the buffer arrives cut; it is ignored as the whole one would be.
        if (size > kReceiveBufferSize - 1 || size <= 0)
            continue;
        TakeDatagram(datagram.data(), datagram.senderAddress());
    }
}

bool TControllerSearch::TakeDatagram(const QByteArray& datagram, const QHostAddress& sender)
{
    if (!IsSearchReply(datagram))
        return false;
    TSearchAnswer answer;
    answer.Address = sender.toString();
    answer.Mac = MacToText(ReplyMac(datagram));
    for (const TSearchAnswer& row : m_answers) {
        if (row.Address.compare(answer.Address, Qt::CaseInsensitive) == 0 &&
            row.Mac.compare(answer.Mac, Qt::CaseInsensitive) == 0)
            return false;
    }
    answer.ModelText = SearchModelText(ReplyModelCode(datagram).value_or(QString()));
    answer.ResponseMs = elapsed();
    m_answers.push_back(answer);
    emit AnswerAdded(m_answers.back());
    return true;
}
