#pragma once

#include "support/peers/fakehandler.h"

#include <QByteArray>
#include <QMutex>
#include <QString>

#include <map>
#include <optional>
#include <utility>
#include <vector>

// The read-back of parameter files on the service port. "*" + name opens a file and gets its first piece,
// each "+" the next one, "-" ends the file. A file set with SetFile is served honestly: "*", its size (2
// bytes, little-endian) and the first 998 bytes of the file followed by its checksum byte, then "+" and
// 1000 bytes at a time, then "-". A file of neither kind gets "-" at once. A script replaces all that
// for one file: its replies are sent in order, one per request, a nullopt one is not answered at all, and
// a request past the script's end gets no answer. The file a "+" belongs to is the one its sender opened
// last.
class TReadBackHandler : public TFakeHandler
{
public:
    using Script = std::vector<std::optional<QByteArray>>;

    using TFakeHandler::TFakeHandler;

    void SetFile(const QString& name, const QByteArray& content);
    void SetScript(const QString& name, const Script& replies);
    // The honest replies for a file with that content, the final "-" included.
    static Script HonestReplies(const QByteArray& content);
    // 0xFF minus the 8-bit sum of the bytes.
    static quint8 Checksum(const QByteArray& content);

    bool Handle(TFakeController& fake, const TFakeDatagram& request) override;

private:
    using Sender = std::pair<quint32, quint16>;
    struct Reading
    {
        QString name;
        int next = 0; // index of the reply the next request gets
    };

    mutable QMutex m_mutex;
    std::map<QString, Script> m_scripts;
    std::map<Sender, Reading> m_readings;
};
