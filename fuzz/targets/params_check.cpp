// The import check: a set of files is imported, the archive written from what was imported is imported
// into a second controller, and its archive must be the same bytes. A difference is a state an import let
// in that the program itself would never write, or a file it writes and cannot read back.
#include "fuzz/fuzzsupport.h"

#include "model/binarystream.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <optional>

namespace {

// The archive of the controller, or nothing when a writer refuses it.
std::optional<QByteArray> archiveOf(TTervix& tervix)
{
    try {
        TBinaryWriter stream;
        tervix.SaveParamArchive(stream, false);
        return stream.data();
    } catch (const Exception&) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TTervixDoc firstDoc;
    TTervix& first = *firstDoc.Tervixs().Add();
    ImportFiles(first, SplitIntoFiles(data, size));
    const std::optional<QByteArray> written = archiveOf(first);
    if (!written)
        return 0;

    TTervixDoc secondDoc;
    TTervix& second = *secondDoc.Tervixs().Add();
    const QStringList log = ImportFiles(second, ArchiveFiles(*written));
    if (!log.isEmpty())
        Finding("a file the program wrote is refused", log.join(u'\n'));
    // client.dat's IEC data sources are rebuilt from the signal list by name resolution, never read back.
    second.SetIecAddressMap(first.IecAddressMap());
    const std::optional<QByteArray> rewritten = archiveOf(second);
    if (!rewritten)
        Finding("the archive of what was read back is refused");
    if (*rewritten == *written)
        return 0;
    QString changes;
    const TNamedFiles before = ArchiveFiles(*written);
    const TNamedFiles after = ArchiveFiles(*rewritten);
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        if (before[i] != after[i])
            changes += QStringLiteral("\n%1\n  %2\n  %3")
                           .arg(before[i].first, QString::fromLatin1(before[i].second.toHex(' ')),
                                QString::fromLatin1(after[i].second.toHex(' ')));
    }
    Finding("files change when read back and written again", changes);
    return 0;
}
