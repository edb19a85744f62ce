#pragma once

#include <QString>

// Where a network job writes its log: a line per step, whose outcome may be appended to it later.
class TTransferLog
{
public:
    virtual ~TTransferLog() = default;
    // Adds a line and returns its index for AppendLogLine.
    virtual int AddLogLine(const QString& text) = 0;
    virtual void AppendLogLine(int index, const QString& text) = 0;
};
