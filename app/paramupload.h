#pragma once

#include "net/nameresolver.h"

#include <QString>

#include <functional>
#include <optional>

class QBuffer;
class TCustomFolder;
class TTervix;
class TTrxFrame;

// "Обновить параметры" and "Обновить параметры всем": for each controller the supplier references are
// resolved, the parameter archive is built and sent to the controller by TFTP as "WEB1", a copy of what was
// sent is kept in "_lastcfg.dat", and at the end the user may restart the controllers. While it runs the
// window is busy and the update command is its cancel command.
class TParamUpload : public TResolveHost
{
public:
    explicit TParamUpload(TTrxFrame& frame);

    // The command handler of both actions.
    void Execute(bool all);
    // Milliseconds on a clock that only goes forward; it tells the second press of a double click from a
    // cancel. Tests set a clock of their own.
    using Clock = std::function<qint64()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }
    // Updates one controller. True when the archive was sent; false when the user cancelled, here or on
    // the old-format question. Every failure is an exception; one before anything was sent leaves the
    // controller and the document's modified flag as they were.
    bool UpdateParams(TTervix& controller, QBuffer& stream);
    // Sends the stream from its position on to the controller under remoteName, with the log line, the
    // local copy and the window's input blocked. Failures are exceptions.
    bool UploadStream(TTervix& controller, const QString& remoteName, QBuffer& stream);
    void TftpPut(const QString& host, QBuffer& stream, const QString& remoteName);

    int ResolveAistNames(TTervix& controller);
    int ResolveBoreikaKompasNames(TTervix& controller);

    // --- What the name resolution asks of the window
    int AddLogLine(const QString& text) override;
    void AppendLogLine(int index, const QString& text) override;
    void ProcessMessages() override;
    bool CancelRequested() const override;
    void ServersRebuilding(TTervix& controller) override;
    void ServersRebuilt(TTervix& controller) override;

private:
    // UpdateParams without putting the controller back on a failure.
    bool updateParams(TTervix& controller, QBuffer& stream);
    // Handles pending events; true when the user asked the update to stop.
    bool checkCancel();
    TCustomFolder* controllerFolder(const TTervix& controller) const;
    TCustomFolder* serverGroupFolder(const TTervix& controller) const;

    TTrxFrame& m_frame;
    Clock m_clock;
    // When the press came that started the update that runs.
    std::optional<qint64> m_startPress;
    // Signal-list entries the last signal-list resolution could not fill.
    int m_unfilledSignals = 0;
    bool m_groupSubfoldersLoaded = false;
    bool m_groupItemsLoaded = false;
    // The update that runs has begun to send to the controller.
    bool m_sending = false;
    // Whether the document was modified before the update that runs (by the command, before it applied
    // the page).
    std::optional<bool> m_modifiedBefore;
    // The update that runs has rebuilt the controller's servers.
    bool m_rebuilt = false;
};
