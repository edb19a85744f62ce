#include "support/extremefiles.h"

#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/downloadedparams.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

const QString kClientDat = QStringLiteral("client.dat");
const QString kClientMap = QStringLiteral("client.map");

// The import order of a download, each file with its reader.
struct ImportStep
{
    const char* name;
    std::function<void(TTervix&, TDataFile&, TDataFile* map)> read;
};

const std::vector<ImportStep>& importSteps()
{
    static const std::vector<ImportStep> steps = {
        {"common.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadCommonDat(f); }},
        {"subscr.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadSubscrDat(f); }},
        {"comm.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadCommDat(f); }},
        {"modem.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadModemDat(f); }},
        {"debug.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadDebugDat(f); }},
        {"aist.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadAistDat(f); }},
        {"granit.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadGranitDat(f); }},
        {"grankp.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadGranKpDat(f); }},
        {"kompas.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadKompasDat(f); }},
        {"modbus.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadModbusDat(f); }},
        {"client.dat", [](TTervix& t, TDataFile& f, TDataFile* map) { t.ReadClientFiles(f, map); }},
        {"iec101.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.IecClients().ReadIec101Dat(f); }},
        {"iec104.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.IecClients().ReadIec104Dat(f); }},
        {"tk113.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadTk113Dat(f); }},
        {"konus.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadKonusDat(f); }},
        {"konpu.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadKonPuDat(f); }},
        {"tm800a.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadTm800aDat(f); }},
        {"tm512.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadTm512Dat(f); }},
        {"icp.dat", [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadIcpDat(f); }},
        {"modbustcp.dat",
         [](TTervix& t, TDataFile& f, TDataFile*) { t.ModbusTCPDevices().ReadModbusTcpDat(f); }},
    };
    return steps;
}

// Hands the reader its bytes one read at a time, noting where each read ends: the fields of the file.
class ReadRecorder final : public TBinaryReader::Growing
{
public:
    explicit ReadRecorder(qsizetype size) : m_size(size) {}

    qsizetype available(qsizetype needed) override
    {
        if (needed > 0)
            m_ends.push_back(needed);
        return std::min(needed, m_size);
    }
    const std::vector<qsizetype>& ends() const { return m_ends; }

private:
    qsizetype m_size;
    std::vector<qsizetype> m_ends;
};

// Imports every file in import order, the file named `recorded` through a recorder whose field ends are
// returned; nothing when a reader refuses its file or reports it newer than itself.
std::optional<std::vector<qsizetype>> importRecording(TTervix& t, const TParamFiles& files,
                                                      const QString& recorded)
{
    std::vector<qsizetype> ends;
    try {
        for (const ImportStep& step : importSteps()) {
            const QString name = QString::fromLatin1(step.name);
            if (!files.contains(name))
                continue;
            const QByteArray bytes = files.value(name);
            const QString companionName = name == kClientDat ? kClientMap : QString();
            TDataFile file(bytes);
            std::unique_ptr<TDataFile> companion;
            if (!companionName.isEmpty() && files.contains(companionName))
                companion = std::make_unique<TDataFile>(files.value(companionName));
            const bool recordsFile = name == recorded;
            const bool recordsCompanion = companion && companionName == recorded;
            const QByteArray recordedBytes = recordsCompanion ? files.value(companionName) : bytes;
            ReadRecorder recorder(recordedBytes.size());
            if (recordsFile)
                static_cast<TBinaryReader&>(file) = TBinaryReader(recordedBytes, recorder);
            else if (recordsCompanion)
                static_cast<TBinaryReader&>(*companion) = TBinaryReader(recordedBytes, recorder);
            step.read(t, file, companion.get());
            if (recordsFile || recordsCompanion)
                ends = recorder.ends();
        }
    } catch (const Exception&) {
        return std::nullopt;
    }
    return ends;
}

// The reads as fields: offset and width. A read wider than four bytes (a text, a run of bytes) is a field
// per byte.
struct Field
{
    qsizetype offset;
    int width;
};

std::vector<Field> fieldsOf(const std::vector<qsizetype>& ends)
{
    std::vector<Field> fields;
    qsizetype start = 0;
    for (const qsizetype end : ends) {
        if (end <= start)
            continue;
        const qsizetype width = end - start;
        if (width == 1 || width == 2 || width == 4) {
            fields.push_back({start, int(width)});
        } else {
            for (qsizetype at = start; at < end; ++at)
                fields.push_back({at, 1});
        }
        start = end;
    }
    return fields;
}

quint64 fieldValue(const QByteArray& bytes, const Field& f)
{
    quint64 value = 0;
    for (int i = f.width - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[f.offset + i]);
    return value;
}

QByteArray withField(QByteArray bytes, const Field& f, quint64 value)
{
    for (int i = 0; i < f.width; ++i)
        bytes[f.offset + i] = char(quint8(value >> (8 * i)));
    return bytes;
}

} // namespace

TParamFiles writeParamFiles(TTervix& t)
{
    TParamFiles files;
    for (int index = 0; index < t.GetParamFileCount(); ++index) {
        QString name;
        TBinaryWriter stream;
        t.GetParamFile(index, name, false, stream);
        files.insert(name, stream.data());
    }
    TBinaryWriter data;
    TBinaryWriter map;
    t.WriteClientFiles(data, map);
    files.insert(kClientDat, data.data());
    files.insert(kClientMap, map.data());
    return files;
}

QStringList importParamFiles(TTervix& t, const TParamFiles& files)
{
    TDownloadedParams params;
    for (auto it = files.begin(); it != files.end(); ++it)
        params.Add(it.key(), std::make_unique<TDataFile>(it.value()));
    QStringList log;
    t.LoadDownloadedParams(params, &log);
    return log;
}

QStringList differingFiles(const TParamFiles& a, const TParamFiles& b)
{
    QStringList differing;
    QStringList names = a.keys() + b.keys();
    names.removeDuplicates();
    for (const QString& name : names) {
        const QByteArray x = a.value(name);
        const QByteArray y = b.value(name);
        if (x == y)
            continue;
        qsizetype at = 0;
        while (at < x.size() && at < y.size() && x[at] == y[at])
            ++at;
        differing << QStringLiteral("%1 at %2: %3 / %4")
                         .arg(name)
                         .arg(at)
                         .arg(QString::fromLatin1(x.mid(at, 8).toHex(' ')),
                              QString::fromLatin1(y.mid(at, 8).toHex(' ')));
    }
    return differing;
}

namespace {

// A controller of t's document that lives for one check: new, as a download finds it.
class ScratchController
{
public:
    explicit ScratchController(TTervix& t) : m_list(*t.Tervixs()), m_t(*m_list.Add()) {}
    ~ScratchController() { m_list.Delete(m_t.Index()); }
    TTervix& operator*() const { return m_t; }

private:
    TTervixCollection& m_list;
    TTervix& m_t;
};

} // namespace

TParamFiles extremeParamFiles(TTervix& t, bool highest)
{
    // The files as a controller that read them writes them: what a file carries only from the rest of the
    // document (the data sources of client.dat) is then what reading gives.
    TParamFiles files;
    {
        const ScratchController readBack(t);
        importRecording(*readBack, writeParamFiles(t), QString());
        files = writeParamFiles(*readBack);
    }
    QStringList names;
    for (const ImportStep& step : importSteps())
        names << QString::fromLatin1(step.name);
    names << kClientMap;
    for (const QString& name : names) {
        std::optional<std::vector<qsizetype>> layout;
        {
            const ScratchController scratch(t);
            layout = importRecording(*scratch, files, name);
        }
        if (!layout)
            continue;
        // Taken when every file imports, this one in the same reads, and every file is written back as read.
        const auto takes = [&](const QByteArray& candidate) {
            TParamFiles trial = files;
            trial.insert(name, candidate);
            {
                const ScratchController scratch(t);
                const std::optional<std::vector<qsizetype>> reads = importRecording(*scratch, trial, name);
                if (!reads || *reads != *layout)
                    return false;
            }
            const ScratchController scratch(t);
            try {
                return importRecording(*scratch, trial, QString()) && writeParamFiles(*scratch) == trial;
            } catch (const Exception&) {
                return false;
            }
        };
        std::vector<Field> fields = fieldsOf(*layout);
        // A reader that asks whether the file ends sees it end where the reads so far end: what it then
        // leaves unread is swept byte by byte.
        for (qsizetype at = layout->empty() ? 0 : layout->back(); at < files.value(name).size(); ++at)
            fields.push_back({at, 1});
        for (const Field& field : fields) {
            const QByteArray bytes = files.value(name);
            const quint64 current = fieldValue(bytes, field);
            const quint64 target = highest ? (quint64(1) << (8 * field.width)) - 1 : 0;
            if (current == target)
                continue;
            if (takes(withField(bytes, field, target))) {
                files.insert(name, withField(bytes, field, target));
                continue;
            }
            // As far towards the end of the range as the file still takes.
            quint64 good = current;
            quint64 bad = target;
            while ((highest ? bad - good : good - bad) > 1) {
                const quint64 middle = highest ? good + (bad - good) / 2 : bad + (good - bad) / 2;
                (takes(withField(bytes, field, middle)) ? good : bad) = middle;
            }
            files.insert(name, withField(bytes, field, good));
        }
    }
    return files;
}
