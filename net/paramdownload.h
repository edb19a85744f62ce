#pragma once

#include "model/sysutils.h"
#include "net/messages.h"
#include "net/transferlog.h"

#include <QString>
#include <QStringList>

class QUdpSocket;
class TDownloadedParams;
struct TNetSettings;

// The controller did not answer the request for a file; it ends the whole read-back.
class ExceptionNoAnswer : public Exception
{
public:
    explicit ExceptionNoAnswer(const QString& message) : Exception(message) {}
};

// The parameter files a controller is asked for, in the order they are asked for.
const QStringList& DownloadFileNames();

// Reads one file from the service port of host through client: "*" + name, then "+" until the controller
// answers "-". Writes the file's log line and appends its outcome. True when the file came complete with
// its size and checksum right and was added to files; every failure of the file itself is logged and
// gives false. Raises ExceptionNoAnswer ("нет ответа") when the first request gets no reply in time.
// With cancelled set, the waits handle the application's events and raise EOperationCancelled once
// cancelled() holds.
bool ReadControllerFile(QUdpSocket& client, const QString& host, const TNetSettings& settings,
                        TDownloadedParams& files, const QString& name, TTransferLog& log,
                        const TCancelCheck& cancelled = {});

// Reads every parameter file of the controller at host into files (cleared first), on one socket for the
// whole run. Never raises: a controller that does not answer ends the run with a log line, and files
// holds what came before. The one exception is the user's cancel (EOperationCancelled), which goes on.
void DownloadParams(const QString& host, const TNetSettings& settings, TDownloadedParams& files,
                    TTransferLog& log, const TCancelCheck& cancelled = {});
