#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

class QUdpSocket;
struct TNetSettings;

// One controller that answered the search.
struct TSearchAnswer
{
    QString Address;   // the sender, dotted
    QString Mac;       // "02-00-00-0C-1F-2E"
    QString ModelText; // "1", "3", "5", "9" or "<Неизвестно> (XY)"
    qint64 ResponseMs = 0;
};

// Where the search sends its query: a.b.c.255 for every local address that reads as an IPv4 address (the
// subnet mask is not consulted), each once, then the limited broadcast address unless it is among them.
QStringList SearchBroadcasts(const QStringList& localIPs, const QString& broadcastAddress);

// What the list shows for the model code of an answer.
QString SearchModelText(const QString& code);

// Finds the controllers on the computer's networks: broadcasts the device server's query from one socket
// and collects the answers that arrive while it waits, processing events all the while so that the
// window stays alive and the answers' read events get through.
class TControllerSearch : public QObject
{
    Q_OBJECT
public:
    // Takes the computer's addresses from the settings once, as the dialog does when it opens.
    explicit TControllerSearch(const TNetSettings& settings, QObject* parent = nullptr);
    ~TControllerSearch() override;

    const QStringList& LocalIPs() const { return m_localIPs; }
    const QStringList& Broadcasts() const { return m_broadcasts; }
    // How long one search lasts: a pause after each send and a wait per broadcast address.
    int Duration() const;

    // One search: forgets the previous answers, sends to every broadcast address, then waits until
    // Duration() has passed since the first send or Cancel() was called. A send to the limited broadcast
    // address that fails (a computer without a default route) is reported through BroadcastFailed and the
    // search goes on; any other failed send raises. The socket is closed on return, also when it raises.
    void Run();
    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }
    bool Running() const { return m_socket != nullptr; }

    // Takes one datagram as the socket delivered it receivedMs after the first send (now, when negative): an
    // answer adds a row unless the same address and MAC are listed already. Returns whether a row was added.
    bool TakeDatagram(const QByteArray& datagram, const QHostAddress& sender, qint64 receivedMs = -1);

    const std::vector<TSearchAnswer>& Answers() const { return m_answers; }

signals:
    void AnswerAdded(const TSearchAnswer& answer);
    // Milliseconds since the first send.
    void Progress(int elapsedMs);
    void BroadcastFailed(const QString& message);

private:
    void readPending();
    // Makes rows of at most count received datagrams; the rest follow from the event loop.
    void takeReceived(qsizetype count);
    void send(const QByteArray& query, const QString& address);
    void waitProcessingEvents(int ms);
    qint64 elapsed() const;

    const TNetSettings& m_settings;
    QStringList m_localIPs;
    QStringList m_broadcasts;
    std::vector<TSearchAnswer> m_answers;
    QSet<QString> m_keys;
    struct Received
    {
        QNetworkDatagram datagram;
        qint64 ms;
    };
    std::deque<Received> m_received; // read from the socket, not yet taken
    bool m_takeScheduled = false;
    QUdpSocket* m_socket = nullptr;
    QElapsedTimer m_startTicks;
    bool m_cancelled = false;
    bool m_broadcastReported = false;
};
