#include "support/extremefiles.h"

#include "model/binarystream.h"
#include "model/files/datafile.h"
#include "model/files/downloadedparams.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <array>
#include <cstring>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <random>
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

namespace {

// The files as a controller that read them writes them: what a file carries only from the rest of the
// document (the data sources of client.dat) is then what reading gives.
TParamFiles filesAsReadBack(TTervix& t)
{
    const ScratchController readBack(t);
    importRecording(*readBack, writeParamFiles(t), QString());
    return writeParamFiles(*readBack);
}

// Every file in import order, client.map last.
QStringList sweptFileNames()
{
    QStringList names;
    for (const ImportStep& step : importSteps())
        names << QString::fromLatin1(step.name);
    names << kClientMap;
    return names;
}

// The reads of the file named name as fields, then (a reader that asks whether the file ends sees it end
// where the reads so far end) what it leaves unread byte by byte; nothing when the files do not import.
std::optional<std::vector<Field>> fieldsOfFile(TTervix& t, const TParamFiles& files, const QString& name,
                                               std::vector<qsizetype>* reads = nullptr)
{
    std::optional<std::vector<qsizetype>> layout;
    {
        const ScratchController scratch(t);
        layout = importRecording(*scratch, files, name);
    }
    if (!layout)
        return std::nullopt;
    std::vector<Field> fields = fieldsOf(*layout);
    for (qsizetype at = layout->empty() ? 0 : layout->back(); at < files.value(name).size(); ++at)
        fields.push_back({at, 1});
    if (reads)
        *reads = *layout;
    return fields;
}

} // namespace

TParamFiles extremeParamFiles(TTervix& t, bool highest)
{
    TParamFiles files = filesAsReadBack(t);
    for (const QString& name : sweptFileNames()) {
        std::vector<qsizetype> layout;
        const std::optional<std::vector<Field>> found = fieldsOfFile(t, files, name, &layout);
        if (!found)
            continue;
        // Taken when every file imports, this one in the same reads, and every file is written back as read.
        const auto takes = [&](const QByteArray& candidate) {
            TParamFiles trial = files;
            trial.insert(name, candidate);
            {
                const ScratchController scratch(t);
                const std::optional<std::vector<qsizetype>> reads = importRecording(*scratch, trial, name);
                if (!reads || *reads != layout)
                    return false;
            }
            const ScratchController scratch(t);
            try {
                return importRecording(*scratch, trial, QString()) && writeParamFiles(*scratch) == trial;
            } catch (const Exception&) {
                return false;
            }
        };
        for (const Field& field : *found) {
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

std::optional<TParamFiles> settledParamFiles(TTervix& t, const TParamFiles& files)
{
    try {
        TParamFiles written;
        {
            const ScratchController scratch(t);
            if (!importRecording(*scratch, files, QString()))
                return std::nullopt;
            written = writeParamFiles(*scratch);
        }
        if (written == files)
            return files;
        const ScratchController again(t);
        if (!importRecording(*again, written, QString()) || writeParamFiles(*again) != written)
            return std::nullopt;
        return written;
    } catch (const Exception&) {
        return std::nullopt;
    }
}

namespace {

// The files with one field set to value, when a controller could send them: every file imports and is
// written back byte for byte. A field another file carries too (read there later, or written from the
// same property) comes back from the writer in every file that carries it: then the files as written are
// taken, when they hold the value where it was set and themselves import and write back unchanged.
std::optional<TParamFiles> settled(TTervix& t, const TParamFiles& files, const QString& name,
                                   const Field& field, quint64 value)
{
    TParamFiles trial = files;
    trial.insert(name, withField(files.value(name), field, value));
    std::optional<TParamFiles> written = settledParamFiles(t, trial);
    if (!written || *written == trial)
        return written;
    const QByteArray moved = written->value(name);
    if (moved.size() < field.offset + field.width || fieldValue(moved, field) != value)
        return std::nullopt;
    return written;
}

// The values tried for a field, the first drawn from a mix of the ends, small numbers and any bits, the
// second a sparse bit pattern (a flag word whose high bits mean nothing yet still takes some of the rest).
std::array<quint64, 2> candidateValues(std::mt19937_64& random, int width)
{
    const quint64 max = width >= 8 ? ~quint64(0) : (quint64(1) << (8 * width)) - 1;
    const quint64 drawn = random();
    const quint64 any = drawn & max;
    const quint64 small = std::min<quint64>(1 + (drawn >> 40) % 10, max);
    quint64 first = any;
    switch ((drawn >> 56) % 8) {
    case 0:
        first = 0;
        break;
    case 1:
        first = max;
        break;
    case 2:
    case 3:
        first = small;
        break;
    default:
        break;
    }
    const quint64 sparse = any & (drawn >> 13 | drawn << 51) & (drawn >> 29 | drawn << 35);
    return {first, sparse != first ? sparse : small};
}

} // namespace

double finiteSingle(std::mt19937& random)
{
    for (;;) {
        const quint32 bits = quint32(random());
        float value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value))
            return double(value);
    }
}

TParamFiles randomParamFiles(TTervix& t, quint64 seed)
{
    std::mt19937_64 random(seed);
    TParamFiles files = filesAsReadBack(t);
    for (const QString& name : sweptFileNames()) {
        std::optional<std::vector<Field>> fields = fieldsOfFile(t, files, name);
        if (!fields)
            continue;
        std::size_t next = 0;
        while (next < fields->size()) {
            const Field field = (*fields)[next++];
            const QByteArray bytes = files.value(name);
            if (bytes.size() < field.offset + field.width)
                break;
            const quint64 current = fieldValue(bytes, field);
            for (const quint64 value : candidateValues(random, field.width)) {
                if (value == current)
                    continue;
                std::optional<TParamFiles> taken = settled(t, files, name, field, value);
                if (!taken)
                    continue;
                // A count that shortens a file takes the items after it away: now and then only, so that most
                // sets keep something of every kind.
                if (taken->value(name).size() != bytes.size() && random() % 8 != 0)
                    continue;
                files = std::move(*taken);
                // A count that shortened the file moved what follows it: the fields after this one are
                // found again.
                if (files.value(name).size() != bytes.size()) {
                    fields = fieldsOfFile(t, files, name);
                    if (!fields)
                        return files;
                    next = 0;
                    while (next < fields->size() && (*fields)[next].offset <= field.offset)
                        ++next;
                }
                break;
            }
        }
    }
    return files;
}

TParamFiles readBackParamFiles(TTervix& t)
{
    return filesAsReadBack(t);
}

std::vector<ParamField> paramFields(TTervix& t, const TParamFiles& files)
{
    std::vector<ParamField> all;
    for (const QString& name : sweptFileNames()) {
        const std::optional<std::vector<Field>> fields = fieldsOfFile(t, files, name);
        if (!fields)
            continue;
        for (const Field& f : *fields)
            all.push_back({name, f.offset, f.width});
    }
    return all;
}

QByteArray withParamField(const QByteArray& bytes, const ParamField& field, quint64 value)
{
    if (bytes.size() < field.offset + field.width)
        return bytes;
    return withField(bytes, {field.offset, field.width}, value);
}
