#pragma once

#include "net/deviceserver.h"
#include "net/icmppinger.h"
#include "net/ipsettings.h"
#include "net/netsettings.h"

#include <QDialog>
#include <QElapsedTimer>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;
class QUdpSocket;
class TTrxFrame;

// "Смена IP адреса, маски подсети, шлюза": reads a controller's IP address, mask, gateway and MAC over the
// device server's port and writes new ones, all three or the address alone; pings the controller and
// suggests new values. Every exchange runs in a window of fixed length during which the dialog keeps
// processing events: the four action buttons are disabled, "Закрыть" closes the dialog at once.
class TFormIpMaskGate : public QDialog
{
    Q_OBJECT
public:
    // Makes the pinger of one "ping" click; idle is what the pinger calls while it waits.
    using PingerFactory = std::function<std::unique_ptr<IEchoPinger>(std::function<bool()> idle)>;

    explicit TFormIpMaskGate(const TNetSettings& settings, QWidget* parent = nullptr);
    ~TFormIpMaskGate() override;

    // Exchange through the address given to Run instead of the one the controller reports.
    void SetIgnoreAnswerIP(bool value) { m_ignoreAnswerIP = value; }
    bool IgnoreAnswerIP() const { return m_ignoreAnswerIP; }
    void SetPingerFactory(PingerFactory factory) { m_pingerFactory = std::move(factory); }

    // Shows the dialog modally for the controller at address; returns the address the controller has
    // when the dialog closes, as far as the dialog knows it.
    QString Run(const QString& address);

    // Where every request goes: the given address with IgnoreAnswerIP, else the address last learnt.
    QString TargetAddress() const;
    const QString& Addr() const { return m_addr; }
    bool Busy() const { return m_busy; }

    void done(int result) override;

private:
    class BusyScope;
    struct Closed
    {
    };

    void buildControls();
    // Runs a handler the way every button and timer does: a closed dialog ends it silently, any other
    // exception goes to the application-wide handler.
    template <class F> void guarded(F&& f);

    void ButtonGetConfigClick();
    void ButtonWriteConfigClick();
    void ButtonWriteIpClick();
    void bPingClick();
    void lbNewParamsClick();
    void TimerStepTimer();
    void TimerAutoReadTimer();
    void PingReply(const TEchoReply& reply);

    void write(TIpWrite kind);
    bool validate(TIpWrite kind);
    bool confirm(TIpWrite kind);
    bool readMac();
    void takeOverSettings(const QByteArray& reply);

    // --- Exchange window
    void startWindow();
    void endWindow();
    // Sends to the target address; a failure raises the operation's text with the reason.
    void send(const QByteArray& request, const QString& operation);
    bool receiveOne(int timeoutMs);
    void receiveWindow();
    TReplyCheck waitForAnswer(int minLength, const QByteArray& header);
    void replyError(TReplyCheck code, const QString& operation);
    // Processes pending events; raises Closed when the dialog was closed meanwhile.
    void pump();
    // Processes events for ms milliseconds.
    void pause(int ms);
    void setButtonsEnabled(bool enabled);
    void setStatus(const QString& text);
    void paintNewEdit(QLineEdit* edit, bool red);

    const TNetSettings& m_settings;
    PingerFactory m_pingerFactory;

    QUdpSocket* m_udpClient = nullptr;
    QString m_addr;
    QString m_commAddr;
    bool m_ignoreAnswerIP = false;
    QString m_currentIP;
    QByteArray m_recvBuf;
    QByteArray m_storedReply;
    bool m_haveStoredReply = false;
    TMacBytes m_mac{};
    bool m_haveMac = false;
    TIP4Bytes m_newIp{};
    TIP4Bytes m_newMask{};
    TIP4Bytes m_newGateway{};
    bool m_ipOnly = false;
    QElapsedTimer m_clock;
    qint64 m_stepStart = 0;
    TReplyCheck m_readState = TReplyCheck::None;
    bool m_busy = false;
    bool m_closed = false;

    QLineEdit* EditIpAddr = nullptr;
    QLineEdit* EditMask = nullptr;
    QLineEdit* EditGateway = nullptr;
    QLineEdit* EditMAC = nullptr;
    QLineEdit* EditNewIp = nullptr;
    QLineEdit* EditNewMask = nullptr;
    QLineEdit* EditNewGateway = nullptr;
    QLabel* lbNewParams = nullptr;
    QPushButton* ButtonGetConfig = nullptr;
    QPushButton* ButtonWriteIp = nullptr;
    QPushButton* ButtonWriteConfig = nullptr;
    QPushButton* bPing = nullptr;
    QPushButton* ButtonCancel = nullptr;
    QLabel* lCommWDevice = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QLabel* LabelRestartInfo = nullptr;
    QTimer* TimerStep = nullptr;
    QTimer* TimerAutoRead = nullptr;
};

// "Сменить IP, маску, шлюз": runs the dialog for the selected controller; when the controller page is on
// show, the controller's address follows the address the dialog ends with and the page is applied.
void RunNetworkSettings(TTrxFrame& frame);
