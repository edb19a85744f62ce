#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include <functional>

class QUdpSocket;

// A data supplier on loopback that answers name queries the way the real ones do. Each name gets what the
// test set for it: an answer, an error code, raw replies or silence (the default); an answer may come late.
// Every request is recorded and checked against the request layout.
class FakeDataSupplier : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QByteArray bytes;
        quint16 sequence = 0;
        QString name;
        // Mark, length and trailer as a request must have them.
        bool wellFormed = false;
    };
    using RawReplies = std::function<QList<QByteArray>(const Request&)>;

    // Listens on address:port (port 0: a free one).
    explicit FakeDataSupplier(const QHostAddress& address = QHostAddress(QStringLiteral("127.0.0.2")),
                              quint16 port = 0, QObject* parent = nullptr);
    ~FakeDataSupplier() override;

    quint16 port() const;
    QHostAddress address() const { return m_address; }

    void answer(const QString& name, quint16 address, quint16 count, quint8 bitByte = 0, int delayMs = 0);
    void fail(const QString& name, quint8 errorCode);
    void raw(const QString& name, RawReplies replies);
    void silence(const QString& name);

    // The reply to a request as a supplier builds it.
    static QByteArray reply(quint16 sequence, quint16 address, quint16 count, quint8 bitByte,
                            quint8 errorCode = 0);

    const QList<Request>& requests() const { return m_requests; }
    QStringList requestedNames() const;

private:
    struct Behaviour
    {
        enum class Kind { Answer, Error, Raw, Silence } kind = Kind::Silence;
        quint16 address = 0;
        quint16 count = 0;
        quint8 bitByte = 0;
        quint8 errorCode = 0;
        int delayMs = 0;
        RawReplies raw;
    };

    void readPending();
    void send(const QByteArray& bytes, const QHostAddress& to, quint16 port, int delayMs);

    QHostAddress m_address;
    QUdpSocket* m_socket;
    QMap<QString, Behaviour> m_behaviours;
    QList<Request> m_requests;
};
