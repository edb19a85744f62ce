#pragma once

#include "model/binarystream.h"
#include "model/files/downloadedparams.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

// What the parameter-file tests share: the numbered files, writing one of them, importing files the way a
// download does, and catching a writer's message.

// A file of the controller's numbered list: its place there and the name the list gives it.
struct ParamFileId
{
    int index;
    const char* name;
};

inline constexpr ParamFileId kCommonDat{0, "common.dat"};
inline constexpr ParamFileId kCommDat{1, "comm.dat"};
inline constexpr ParamFileId kSubscrDat{2, "subscr.dat"};
inline constexpr ParamFileId kKompasDat{3, "kompas.dat"};
inline constexpr ParamFileId kModemDat{4, "modem.dat"};
inline constexpr ParamFileId kDebugDat{5, "debug.dat"};
inline constexpr ParamFileId kModbusDat{6, "modbus.dat"};
inline constexpr ParamFileId kAistDat{7, "aist.dat"};
inline constexpr ParamFileId kIec104Dat{8, "iec104.dat"};
inline constexpr ParamFileId kIec101Dat{9, "iec101.dat"};
inline constexpr ParamFileId kGranitDat{10, "granit.dat"};
inline constexpr ParamFileId kGranKpDat{11, "grankp.dat"};
inline constexpr ParamFileId kTk113Dat{12, "tk113.dat"};
inline constexpr ParamFileId kKonusDat{13, "konus.dat"};
inline constexpr ParamFileId kKonPuDat{14, "konpu.dat"};
inline constexpr ParamFileId kTm800aDat{15, "tm800a.dat"};
inline constexpr ParamFileId kTm512Dat{16, "tm512.dat"};
inline constexpr ParamFileId kIcpDat{17, "icp.dat"};
inline constexpr ParamFileId kModbusTcpDat{18, "modbustcp.dat"};

// A case's setup or read-back step that has nothing to do.
inline void noChange(TTervix&) {}

// The file as the controller's list writes it, in the variant older firmware reads when `oldFormat`; the
// name the list gives it is checked on the way.
inline QByteArray writeParamFile(TTervix& tervix, ParamFileId file, bool oldFormat = false)
{
    QString name;
    TBinaryWriter stream;
    tervix.GetParamFile(file.index, name, oldFormat, stream);
    EXPECT_EQ(name, QLatin1StringView(file.name));
    return stream.data();
}

// The message the file's writer refuses the controller with, its prefix included; empty when the file is
// written.
inline QString paramFileError(TTervix& tervix, ParamFileId file)
{
    QString name;
    TBinaryWriter stream;
    try {
        tervix.GetParamFile(file.index, name, false, stream);
    } catch (const Exception& e) {
        return e.Message();
    }
    return QString();
}

// Imports the files as a download does; returns the log.
inline QStringList importParamFiles(TTervix& tervix,
                                    std::initializer_list<std::pair<QString, QByteArray>> files)
{
    TDownloadedParams params;
    for (const auto& [name, bytes] : files)
        params.Add(name, std::make_unique<TDataFile>(bytes));
    QStringList log;
    tervix.LoadDownloadedParams(params, &log);
    return log;
}

inline QStringList importParamFile(TTervix& tervix, const QString& name, const QByteArray& bytes)
{
    return importParamFiles(tervix, {{name, bytes}});
}

// The first half of a write-and-read-back case: the file written from `source` is exactly `expected`, and
// `target` imports it without a log line.
inline void expectWrittenAndImported(TTervix& source, ParamFileId file, const QByteArray& expected,
                                     TTervix& target, bool oldFormat = false)
{
    const QByteArray bytes = writeParamFile(source, file, oldFormat);
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    EXPECT_EQ(importParamFile(target, file.name, bytes), QStringList());
}

// The line the import logs for a file it could not take.
inline QString failureLine(const QString& file, const QString& message)
{
    return file + QStringLiteral(" ошибка отображения: ") + message;
}

// The message of the Exception that `action` raises; a failure of the test when it raises none.
template <typename Action> QString messageOf(Action&& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    ADD_FAILURE() << "no error";
    return QString();
}

// The archive's blocks by name, read the way the controller walks the directory.
inline std::unique_ptr<TDownloadedParams> archiveFiles(const QByteArray& archive, QStringList& names)
{
    auto params = std::make_unique<TDownloadedParams>();
    TBinaryReader directory(archive);
    EXPECT_EQ(directory.readBytes(4), "CoB1");
    while (const quint8 length = directory.readU8()) {
        const quint16 size = directory.readU16();
        const quint32 offset = directory.readU32();
        const QString name = QString::fromLatin1(directory.readBytes(length));
        names << name;
        TBinaryReader block(archive, int(offset));
        params->Add(name, std::make_unique<TDataFile>(block.readBytes(size)));
    }
    return params;
}
