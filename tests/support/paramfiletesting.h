#pragma once

#include "model/binarystream.h"
#include "model/downloadedparams.h"
#include "model/sysutils.h"
#include "model/tervix.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

// What the parameter-file tests share: writing one numbered file, importing files the way a download
// does, and catching a writer's message.

// File number `index` of the controller's list, current firmware.
inline QByteArray writeParamFile(TTervix& tervix, int index)
{
    QString name;
    TBinaryWriter stream;
    tervix.GetParamFile(index, name, false, stream);
    return stream.data();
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
