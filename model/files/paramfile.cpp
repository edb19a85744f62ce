#include "model/files/paramfile.h"

#include "model/binarystream.h"
#include "model/files/cobarchive.h"
#include "model/files/datafile.h"
#include "model/files/downloadedparams.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <exception>
#include <iterator>

namespace {
const QString kInvalidVersionMin = QStringLiteral("Неверная версия %d (минимум %d)");
const QString kInvalidVersionMax = QStringLiteral("Неверная версия %d (поддержана %d)");
const QString kImportFailed = QStringLiteral(" ошибка отображения: ");

struct TParamFileEntry
{
    const char* name;
    // Put before a writer's message. The first one has no ": " of its own: the message runs straight on.
    const char* errorPrefix;
    void (*write)(TTervix& tervix, TBinaryWriter& stream, bool oldFormat);
};

// Archive order: the index of a file is its place in the controller's archive and in a saved directory.
const TParamFileEntry kParamFiles[] = {
    {"common.dat", "Параметры возможно повреждены или созданы в более поздней версии конфигуратора",
     [](TTervix& t, TBinaryWriter& s, bool) { t.WriteCommonDat(s); }},
    {"comm.dat",
     "Параметры поставщиков данных: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteCommDat(s); }},
    {"subscr.dat",
     "Параметры подписчиков данных: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteSubscrDat(s); }},
    {"kompas.dat", "Параметры контроллера: ",
     [](TTervix& t, TBinaryWriter& s, bool old) {
         t.WriteKompasDat(s, old ? kKompasDatVersionOld : kKompasDatVersion);
     }},
    {"modem.dat", "Параметры модема: ",
     [](TTervix& t, TBinaryWriter& s, bool old) {
         t.WriteModemDat(s, old ? kModemDatVersionOld : kModemDatVersion);
     }},
    {"debug.dat", "Параметры отладки: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteDebugDat(s); }},
    {"modbus.dat", "Параметры MODBUS: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteModbusDat(s); }},
    {"aist.dat", "Параметры Аист: ",
     [](TTervix& t, TBinaryWriter& s, bool old) {
         t.WriteAistDat(s, old ? kAistDatVersionOld : kAistDatVersion);
     }},
    {"iec104.dat", "Параметры устройств МЭК-104: ",
     [](TTervix& t, TBinaryWriter& s, bool) { t.IecClients().WriteIec104Dat(s); }},
    {"iec101.dat", "Параметры устройств МЭК-101: ",
     [](TTervix& t, TBinaryWriter& s, bool) { t.IecClients().WriteIec101Dat(s); }},
    {"granit.dat", "Параметры устройств Гранит ПУ: ",
     // The one writer that changes the model (see WriteGranitDat).
     [](TTervix& t, TBinaryWriter& s, bool) { t.WriteGranitDat(s); }},
    {"grankp.dat",
     "Параметры устройств Гранит КП: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteGranKpDat(s); }},
    {"tk113.dat", "Параметры ТК113: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteTk113Dat(s); }},
    {"konus.dat", "Параметры Конус: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteKonusDat(s); }},
    {"konpu.dat", "Параметры Конус ПУ-ПУ: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteKonPuDat(s); }},
    {"tm800a.dat", "Параметры ТМ800А: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteTm800aDat(s); }},
    {"tm512.dat", "Параметры ТМ512: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteTm512Dat(s); }},
    {"icp.dat", "Параметры ICP: ", [](TTervix& t, TBinaryWriter& s, bool) { t.WriteIcpDat(s); }},
    {"modbustcp.dat", "Параметры MODBUS TCP: ",
     [](TTervix& t, TBinaryWriter& s, bool) { t.ModbusTCPDevices().WriteModbusTcpDat(s); }},
};

struct TImportStep
{
    const char* name;
    // A file read together with this one: looked up and passed along (null when absent). A companion
    // without its main file is ignored.
    const char* companion;
    // Null while the file has no reader yet: the file is then passed over like a missing one.
    void (*read)(TTervix& tervix, TDataFile& file, TDataFile* companion);
};

// Import order. It is neither the archive order above nor the order the files are fetched in; the three
// are kept apart on purpose.
const TImportStep kImportOrder[] = {
    {"common.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadCommonDat(f); }},
    {"subscr.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadSubscrDat(f); }},
    {"comm.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadCommDat(f); }},
    {"modem.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadModemDat(f); }},
    {"debug.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadDebugDat(f); }},
    {"aist.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadAistDat(f); }},
    {"granit.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadGranitDat(f); }},
    {"grankp.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadGranKpDat(f); }},
    {"kompas.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadKompasDat(f); }},
    {"modbus.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadModbusDat(f); }},
    {"client.dat", "client.map", [](TTervix& t, TDataFile& f, TDataFile* map) { t.ReadClientFiles(f, map); }},
    {"iec101.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.IecClients().ReadIec101Dat(f); }},
    {"iec104.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.IecClients().ReadIec104Dat(f); }},
    {"tk113.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadTk113Dat(f); }},
    {"konus.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadKonusDat(f); }},
    {"konpu.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadKonPuDat(f); }},
    {"tm800a.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadTm800aDat(f); }},
    {"tm512.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadTm512Dat(f); }},
    {"icp.dat", nullptr, [](TTervix& t, TDataFile& f, TDataFile*) { t.ReadIcpDat(f); }},
    {"modbustcp.dat", nullptr,
     [](TTervix& t, TDataFile& f, TDataFile*) { t.ModbusTCPDevices().ReadModbusTcpDat(f); }},
};

} // namespace

void requireMinVersion(quint32 version, quint32 minimum)
{
    if (version < minimum)
        throw Exception(Format(kInvalidVersionMin, version, minimum));
}

void requireMaxVersion(quint32 version, quint32 maximum)
{
    if (version > maximum)
        throw ENewerVersion(Format(kInvalidVersionMax, version, maximum));
}

void refuseNewerVersion(quint32 version, quint32 maximum)
{
    if (version > maximum)
        throw Exception(Format(kInvalidVersionMax, version, maximum));
}

int TTervix::GetParamFileCount() const
{
    return int(std::size(kParamFiles));
}

void TTervix::GetParamFile(int index, QString& fileName, bool oldFormat, TBinaryWriter& stream)
{
    fileName.clear();
    if (index < 0 || index >= GetParamFileCount())
        return;
    const TParamFileEntry& entry = kParamFiles[index];
    fileName = QString::fromLatin1(entry.name);
    try {
        entry.write(*this, stream, oldFormat);
    } catch (const Exception& e) {
        throw Exception(QString::fromUtf8(entry.errorPrefix) + e.Message());
    } catch (const std::exception& e) {
        throw Exception(QString::fromUtf8(entry.errorPrefix) + QString::fromUtf8(e.what()));
    }
}

void TTervix::LoadDownloadedParams(TDownloadedParams& params, QStringList* log)
{
    // Each file is first read into a copy of the controller: a file its reader refuses, wherever the
    // reader stops, changes nothing. A newer file that was read as far as its reader understands it is
    // taken that far and then reported. What only a writer refuses is taken as the controller holds it
    // and refused when the controller's files are written, so the user sees it and can correct it.
    for (const TImportStep& step : kImportOrder) {
        TDataFile* file = params.Find(QString::fromLatin1(step.name));
        if (!file || !step.read)
            continue;
        TDataFile* companion = step.companion ? params.Find(QString::fromLatin1(step.companion)) : nullptr;
        QString message;
        try {
            {
                TTervix copy(nullptr);
                copy.Assign(*this);
                try {
                    step.read(copy, *file, companion);
                } catch (const ENewerVersion&) {
                    // Read again below, where the same message is logged.
                }
            }
            file->seek(0);
            if (companion)
                companion->seek(0);
            step.read(*this, *file, companion);
            continue;
        } catch (const Exception& e) {
            message = e.Message();
        } catch (const std::exception& e) {
            message = QString::fromUtf8(e.what());
        }
        // The other files are still imported.
        if (log) {
            QString name = QString::fromLatin1(step.name);
            if (step.companion)
                name += u'/' + QString::fromLatin1(step.companion);
            log->append(name + kImportFailed + message);
        }
    }
}

void TTervix::SaveParamArchive(TBinaryWriter& stream, bool oldFormat, const TControllerIndex* controllers)
{
    // Built whole before anything reaches the stream, so a failing writer leaves the stream as it was.
    TCobArchive archive;
    for (int index = 0; index < GetParamFileCount(); ++index) {
        QString name;
        TBinaryWriter file;
        GetParamFile(index, name, oldFormat, file);
        archive.Add(name, file.data());
    }
    TBinaryWriter clientData;
    TBinaryWriter clientMap;
    WriteClientFiles(clientData, clientMap, controllers);
    archive.Add(QStringLiteral("client.dat"), clientData.data());
    archive.Add(QStringLiteral("client.map"), clientMap.data());

    TBinaryWriter bytes;
    archive.SaveToStream(bytes);
    stream.writeBytes(bytes.data());
}
