// The search's answers: the input is a run of datagrams, each one byte naming its sender (127.0.0.x), one
// byte of length, then its bytes. Every answer must come out as one row per sender and MAC.
#include "fuzz/fuzzsupport.h"

#include "net/controllersearch.h"
#include "net/netsettings.h"

#include <QHostAddress>
#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TNetSettings settings;
    settings.LocalAddresses = [] { return QStringList(); };
    TControllerSearch search(settings);
    size_t at = 0;
    while (at + 2 <= size) {
        const QHostAddress sender(quint32(0x7F000000) | data[at]);
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        search.TakeDatagram(QByteArray(reinterpret_cast<const char*>(data + at + 2), qsizetype(length)),
                            sender, 0);
        at += 2 + length;
    }
    QSet<QString> rows;
    for (const TSearchAnswer& answer : search.Answers()) {
        const QString key = answer.Address + u' ' + answer.Mac.toLower();
        if (rows.contains(key))
            Finding("a controller listed twice", key);
        rows.insert(key);
        if (answer.Mac.size() != 17 || answer.ModelText.isEmpty())
            Finding("an answer without its MAC or model", answer.Mac + u' ' + answer.ModelText);
    }
    return 0;
}
