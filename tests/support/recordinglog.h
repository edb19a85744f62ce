#pragma once

#include "net/transferlog.h"

#include <QStringList>

// A network job's log as plain texts; an appended outcome joins its line. Log is the interface the job
// writes through: the log alone, or an interface that carries the log among other things.
template <class Log = TTransferLog> class RecordingLog : public Log
{
public:
    int AddLogLine(const QString& text) override
    {
        lines << text;
        return int(lines.size()) - 1;
    }
    void AppendLogLine(int index, const QString& text) override { lines[index] += text; }

    QStringList lines;
};
