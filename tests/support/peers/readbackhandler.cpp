/*
 * Serves scripted read-back replies: tests fill per-name scripts under the mutex from their
 * thread, and Handle, on the peer thread, keeps a reply cursor for each sender address and port.
 */
#include "support/peers/readbackhandler.h"

#include "support/peers/fakecontroller.h"

#include <QMutexLocker>

namespace {

constexpr int kFirstPieceMax = 998;
constexpr int kPieceMax = 1000;

} // namespace

// The sum wraps at 256: bytes 0xFF and 0x02 sum to 0x01, giving 0xFE.
quint8 TReadBackHandler::Checksum(const QByteArray& content)
{
    quint8 sum = 0;
    for (const char byte : content)
        sum = quint8(sum + quint8(byte));
    return quint8(0xFF - sum);
}

TReadBackHandler::Script TReadBackHandler::HonestReplies(const QByteArray& content)
{
    // The checksum joins the data before splitting, so it goes in whichever piece holds the end.
    // Content of 2000 bytes gives 2001: a first piece of 998, then 1000, then 3, then "-". The
    // size field counts content only and keeps 16 bits.
    const QByteArray data = content + char(Checksum(content));
    Script replies;
    QByteArray first("*");
    first.append(char(content.size() & 0xFF)).append(char((content.size() >> 8) & 0xFF));
    first.append(data.left(kFirstPieceMax));
    replies.push_back(first);
    for (qsizetype at = kFirstPieceMax; at < data.size(); at += kPieceMax)
        replies.push_back('+' + data.mid(at, kPieceMax));
    replies.push_back(QByteArray("-"));
    return replies;
}

void TReadBackHandler::SetFile(const QString& name, const QByteArray& content)
{
    SetScript(name, HonestReplies(content));
}

void TReadBackHandler::SetScript(const QString& name, const Script& replies)
{
    const QMutexLocker lock(&m_mutex);
    m_scripts[name] = replies;
}

bool TReadBackHandler::Handle(TFakeController& fake, const TFakeDatagram& request)
{
    const QByteArray& data = request.Data;
    if (!data.startsWith('*') && !data.startsWith('+'))
        return false;
    std::optional<QByteArray> reply;
    {
        const QMutexLocker lock(&m_mutex);
        // A "+" from a sender that never sent "*" gets a new reading with an empty name.
        Reading& reading = m_readings[{request.Sender.toIPv4Address(), request.SenderPort}];
        if (data.startsWith('*'))
            reading = Reading{QString::fromLatin1(data.mid(1)), 0};
        const auto script = m_scripts.find(reading.name);
        // Without a script the name gets "-" on every request; past the script's end, reply stays
        // empty and nothing is sent, yet the cursor still advances.
        if (script == m_scripts.end())
            reply = QByteArray("-");
        else if (reading.next < int(script->second.size()))
            reply = script->second[reading.next];
        ++reading.next;
    }
    if (reply)
        fake.Reply(request, *reply);
    // Taken even when unanswered, so later handlers never see read-back requests.
    return true;
}
