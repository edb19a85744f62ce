/*
 * A modal dialog reads a controller's IP address, mask, gateway and MAC over UDP, writes new
 * values back (the whole settings block or the IP alone) and pings the target. Each exchange runs
 * inside a window: startWindow disables the buttons and starts TimerStep, whose ticks fill the
 * progress bar until ExchangeWindowMs have passed, and waitForAnswer keeps receiving while that
 * timer runs. Waiting processes events, so timers and a close can act mid-exchange: done sets
 * m_closed, pump and pause then throw Closed, guarded swallows it and BusyScope re-enables the
 * buttons.
 */
#include "app/formipmaskgate.h"

#include "app/trxframe.h"
#include "editor/application.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "net/datagramsend.h"
#include "net/ipaddress.h"
#include "pages/controllerpage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QNetworkDatagram>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUdpSocket>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Смена IP адреса, маски подсети, шлюза");
const QString kExchangeIdle = QStringLiteral("Обмен с устройством");
const QString kExchangeWith = QStringLiteral("Обмен с устройством: ");
const QString kReadSucceeded = QStringLiteral("Параметры прочитаны успешно");
const QString kReadFailed = QStringLiteral("Ошибка чтения параметров");
const QString kRestartInfo = QStringLiteral("*ожидается рестарт контроллера, 5 секунд");

const QString kNoAnswer = QStringLiteral("Нет ответа от устройства с IP адресом '%s'");
const QString kWrongLength = QStringLiteral("Ответ имеет неверную длину");
const QString kWrongFormat = QStringLiteral("Ответ имеет неверный формат");
const QString kReadSettingsError = QStringLiteral("При попытке запросить настройки возникла ошибка:\r\n%s");
const QString kReadMacError = QStringLiteral("При попытке запросить IP адрес устройства:\r\n%s");
const QString kWriteSettingsError = QStringLiteral("При попытке записать настройки возникла ошибка:\r\n%s");
// The "a" of "aдрес" is a Latin letter in the program's own text.
const QString kWriteIpError = QStringLiteral("При попытке записать IP aдрес возникла ошибка:\r\n%s");
const QString kOtherAddress =
    QStringLiteral("В ответе от устройства указан другой IP адрес: %s\r\nОжидаемый IP адрес: %s\r\n"
                   "Для использования полученного в ответе IP адреса введите его\r\n"
                   "вручную в поле \"IP адрес\" в столбце \"Новых параметров\"");
const QString kWritten = QStringLiteral("Настройки IP успешно записаны");
const QString kGatewayCaption = QStringLiteral("Предупреждение");

const QString kPingStart = QStringLiteral("try ping host ");
const QString kPingFailed = QStringLiteral("Ошибка при выполнение команды: ping ");
const QString kPingOk = QStringLiteral("ping OK; round trip time(ms): ");
const QString kPingError = QStringLiteral("ping error: ");

// A settings reply of this length or more is used but not kept for a later write.
constexpr int kLongestStoredReply = 125;
// What one receive takes in at most.
constexpr int kReceiveBufferSize = 256;
// Least reply lengths that waitForAnswer hands to CheckReply for the settings read and for the
// full settings write.
constexpr int kSettingsReplySize = 124;
constexpr int kWriteReplySize = 4;

// Reply headers checked by CheckReply together with the matching length: settings read, MAC query
// and settings write.
const QByteArray kSettingsReplyHeader = QByteArray::fromHex("000000D0");
const QByteArray kMacReplyHeader = QByteArray::fromHex("000000F7");
const QByteArray kWriteReplyHeader = QByteArray::fromHex("000000B0");

// A label that acts when clicked.
class TClickLabel : public QLabel
{
public:
    TClickLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), m_onClick(std::move(onClick))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The release must fall inside the label, so a press dragged off the label and released
        // elsewhere does nothing. The base handler runs either way.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onClick();
        QLabel::mouseReleaseEvent(event);
    }

private:
    std::function<void()> m_onClick;
};

QLineEdit* newEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    // Room for "255.255.255.255" and a MAC address.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00-00-00-00-00-00")) + 16);
    // Read-only edits take the button colour as their background, which sets the current-parameter
    // column apart from the editable new one.
    if (readOnly) {
        edit->setReadOnly(true);
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        edit->setPalette(palette);
    }
    return edit;
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // With auto-default off, no button becomes the dialog's default, so Enter in an edit starts no
    // exchange.
    button->setAutoDefault(false);
    button->setMinimumWidth(qMax(button->sizeHint().width(), 100));
    return button;
}

// Any status not listed, Success included, gives the generic text. PingReply calls this only for a
// status other than Success.
QString pingErrorText(TEchoStatus status)
{
    switch (status) {
    case TEchoStatus::Timeout:
        return QStringLiteral("Timeout");
    case TEchoStatus::Unreachable:
        return QStringLiteral("unreachable host");
    case TEchoStatus::TtlExceeded:
        return QStringLiteral("TTL exceeded");
    default:
        return QStringLiteral("unk error");
    }
}

} // namespace

// Marks the dialog busy for one button or timer handler, and ends an exchange window left open by an
// exception or by the dialog closing.
class TFormIpMaskGate::BusyScope
{
public:
    explicit BusyScope(TFormIpMaskGate& form) : m_form(form) { m_form.m_busy = true; }
    ~BusyScope()
    {
        m_form.m_busy = false;
        // Disabled buttons also count as an open window: bPingClick disables them without starting
        // the step timer, and this re-enables them after a ping or after a Closed thrown
        // mid-exchange.
        if (m_form.TimerStep->isActive() || !m_form.ButtonGetConfig->isEnabled())
            m_form.endWindow();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    TFormIpMaskGate& m_form;
};

template <class F> void TFormIpMaskGate::guarded(F&& f)
{
    // Only Closed is caught here. Every other exception thrown by a handler passes on to
    // runGuarded.
    runGuarded([&] {
        try {
            f();
        } catch (const Closed&) {
            // The user closed the dialog while it waited: nothing more is shown.
        }
    });
}

TFormIpMaskGate::TFormIpMaskGate(const TNetSettings& settings, QWidget* parent)
    : QDialog(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("FormIpMaskGate"));
    setWindowTitle(kCaption);
    // bPingClick hands the factory an idle callback that processes events and returns false once
    // the dialog has closed.
    m_pingerFactory = [](std::function<bool()> idle) {
        return std::make_unique<IcmpPinger>(std::move(idle));
    };
    buildControls();

    m_udpClient = new QUdpSocket(this);
    m_udpClient->setObjectName(QStringLiteral("UdpClient"));
    // Bound to any IPv4 address on a port the system picks. Replies come back to that port, and
    // receiveOne reads them.
    m_udpClient->bind(QHostAddress::AnyIPv4, 0);
    // m_clock measures each exchange window from m_stepStart, independently of how often TimerStep
    // actually fires.
    m_clock.start();
}

TFormIpMaskGate::~TFormIpMaskGate()
{
    TimerStep->stop();
    TimerAutoRead->stop();
}

void TFormIpMaskGate::buildControls()
{
    EditIpAddr = newEdit(this, "EditIpAddr", true);
    EditMask = newEdit(this, "EditMask", true);
    EditGateway = newEdit(this, "EditGateway", true);
    EditMAC = newEdit(this, "EditMAC", true);
    EditNewIp = newEdit(this, "EditNewIp", false);
    EditNewMask = newEdit(this, "EditNewMask", false);
    EditNewGateway = newEdit(this, "EditNewGateway", false);
    // Typing in a new-parameter edit clears the red text that validate may have set on it.
    for (QLineEdit* edit : {EditNewIp, EditNewMask, EditNewGateway})
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { paintNewEdit(edit, false); });

    auto* currentLabel = new QLabel(QStringLiteral("Текущие параметры:"), this);
    // The label click goes through guarded like the buttons do, so it has the same exception
    // handling.
    lbNewParams = new TClickLabel(QStringLiteral("Новые параметры:"), this,
                                  [this] { guarded([this] { lbNewParamsClick(); }); });
    lbNewParams->setObjectName(QStringLiteral("lbNewParams"));
    QFont linkFont = lbNewParams->font();
    linkFont.setBold(true);
    linkFont.setUnderline(true);
    lbNewParams->setFont(linkFont);
    QPalette linkPalette = lbNewParams->palette();
    linkPalette.setColor(QPalette::WindowText, Qt::blue);
    lbNewParams->setPalette(linkPalette);

    ButtonGetConfig = newButton(this, "ButtonGetConfig", QStringLiteral("Считать"));
    ButtonWriteIp = newButton(this, "ButtonWriteIp", QStringLiteral("Записать IP"));
    ButtonWriteConfig = newButton(this, "ButtonWriteConfig", QStringLiteral("Записать всё"));
    bPing = newButton(this, "bPing", QStringLiteral("ping"));
    ButtonCancel = newButton(this, "ButtonCancel", QStringLiteral("Закрыть"));

    lCommWDevice = new QLabel(kExchangeIdle, this);
    lCommWDevice->setObjectName(QStringLiteral("lCommWDevice"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    ProgressBar->setValue(0);
    LabelRestartInfo = new QLabel(kRestartInfo, this);
    LabelRestartInfo->setObjectName(QStringLiteral("LabelRestartInfo"));
    QFont italic = LabelRestartInfo->font();
    italic.setItalic(true);
    LabelRestartInfo->setFont(italic);
    LabelRestartInfo->hide();

    TimerStep = new QTimer(this);
    TimerStep->setObjectName(QStringLiteral("TimerStep"));
    // TimerStep fires every ExchangeStepMs while a window is open. Each tick moves the progress
    // bar and checks whether the window has run out.
    TimerStep->setInterval(m_settings.ExchangeStepMs);
    TimerAutoRead = new QTimer(this);
    TimerAutoRead->setObjectName(QStringLiteral("TimerAutoRead"));
    // This interval is reset by Run to the after-open delay and by write to the after-write delay
    // before each start.
    TimerAutoRead->setInterval(m_settings.AutoReadAfterOpenMs);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->addWidget(currentLabel, 0, 1);
    grid->addWidget(lbNewParams, 0, 2);
    // Four current-value rows, but the new column has only three edits: the MAC cannot be changed.
    const std::pair<const char*, QLineEdit*> rows[] = {
        {"IP адрес:", EditIpAddr}, {"Маска:", EditMask}, {"Шлюз:", EditGateway}, {"MAC:", EditMAC}};
    int row = 1;
    for (const auto& [caption, edit] : rows) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        grid->addWidget(edit, row, 1);
        ++row;
    }
    grid->addWidget(EditNewIp, 1, 2);
    grid->addWidget(EditNewMask, 2, 2);
    grid->addWidget(EditNewGateway, 3, 2);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* button : {ButtonGetConfig, ButtonWriteIp, ButtonWriteConfig, bPing})
        buttons->addWidget(button);
    buttons->addStretch(1);
    buttons->addWidget(ButtonCancel);

    auto* top = new QHBoxLayout;
    top->addLayout(grid, 1);
    top->addSpacing(12);
    top->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(LabelRestartInfo);
    layout->addWidget(lCommWDevice);
    layout->addWidget(ProgressBar);
    // A fixed size constraint makes the dialog take its layout's size, and the user cannot resize
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonGetConfig, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonGetConfigClick(); }); });
    connect(ButtonWriteIp, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonWriteIpClick(); }); });
    connect(ButtonWriteConfig, &QPushButton::clicked, this,
            [this] { guarded([this] { ButtonWriteConfigClick(); }); });
    connect(bPing, &QPushButton::clicked, this, [this] { guarded([this] { bPingClick(); }); });
    // Closing goes through reject and then done, which sets m_closed for any exchange still
    // waiting.
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(TimerStep, &QTimer::timeout, this, [this] { guarded([this] { TimerStepTimer(); }); });
    connect(TimerAutoRead, &QTimer::timeout, this, [this] { guarded([this] { TimerAutoReadTimer(); }); });
}

QString TFormIpMaskGate::TargetAddress() const
{
    // With IgnoreAnswerIP, requests keep going to the address Run was given. Otherwise they go to
    // m_addr, which takeOverSettings and write move to the address the controller reported or was
    // given.
    return m_ignoreAnswerIP ? m_commAddr : m_addr;
}

QString TFormIpMaskGate::Run(const QString& address)
{
    m_addr = address;
    m_commAddr = address;
    TIP4Bytes parsed{};
    // Only an address that parses strictly as IPv4 can serve as the fixed target. Anything else,
    // such as a host name, clears m_commAddr and turns IgnoreAnswerIP off, so m_addr is used and
    // resolved by ResolveHost.
    if (!TryParseIP4Strict(Trim(m_commAddr), parsed)) {
        m_commAddr.clear();
        m_ignoreAnswerIP = false;
    }
    // Cleared so that pump and pause do not throw because of an earlier close of the same dialog.
    m_closed = false;
    setStatus(kExchangeWith + TargetAddress());
    TimerAutoRead->setInterval(m_settings.AutoReadAfterOpenMs);
    // A first read starts by itself once AutoReadAfterOpenMs have passed, by clicking the Read
    // button.
    TimerAutoRead->start();
    exec();
    // The result is the address the dialog last talked to: after a read or write without
    // IgnoreAnswerIP, that is the controller's reported or new address.
    m_addr = TargetAddress();
    return m_addr;
}

void TFormIpMaskGate::done(int result)
{
    // Closing may happen inside an exchange's event processing: the exchange sees the flag and stops
    // before it touches anything else.
    m_closed = true;
    TimerAutoRead->stop();
    TimerStep->stop();
    QDialog::done(result);
}

// --- Exchange window

void TFormIpMaskGate::setButtonsEnabled(bool enabled)
{
    for (QPushButton* button : {ButtonGetConfig, ButtonWriteIp, ButtonWriteConfig, bPing})
        button->setEnabled(enabled);
}

void TFormIpMaskGate::setStatus(const QString& text)
{
    lCommWDevice->setText(text);
}

void TFormIpMaskGate::startWindow()
{
    setButtonsEnabled(false);
    // The window runs ExchangeWindowMs from this moment on m_clock. The bar's range holds that
    // many milliseconds.
    m_stepStart = m_clock.elapsed();
    ProgressBar->setRange(0, m_settings.ExchangeWindowMs);
    ProgressBar->setValue(0);
    TimerStep->start();
}

void TFormIpMaskGate::TimerStepTimer()
{
    // TimerStep fires only while the waiting code processes events (pump, pause, or the event loop
    // itself). For example, with a 3000 ms window the first tick at 3000 ms or later fills the
    // bar, stops the timer and re-enables the buttons, which ends waitForAnswer's loop.
    const qint64 passed = m_clock.elapsed() - m_stepStart;
    ProgressBar->setValue(int(qMin<qint64>(passed, ProgressBar->maximum())));
    if (passed >= ProgressBar->maximum()) {
        TimerStep->stop();
        setButtonsEnabled(true);
    }
}

void TFormIpMaskGate::endWindow()
{
    TimerStep->stop();
    setButtonsEnabled(true);
    // The bar is set full even when an answer ended the window early.
    ProgressBar->setValue(ProgressBar->maximum());
}

// Lets timers and clicks run during an exchange. A close seen afterwards is thrown as Closed, so
// no caller continues after the dialog is done.
void TFormIpMaskGate::pump()
{
    Application().ProcessMessages();
    if (m_closed)
        throw Closed();
}

// Like pump, but waits ms while processing events.
void TFormIpMaskGate::pause(int ms)
{
    WaitProcessingEvents(ms);
    if (m_closed)
        throw Closed();
}

void TFormIpMaskGate::send(const QByteArray& request, const QString& operation)
{
    // A failure to resolve the address or to send is rethrown as an Exception whose message is
    // placed into operation's %s, for example into kReadSettingsError.
    try {
        const QHostAddress address = ResolveHost(TargetAddress());
        SendDatagramOrRaise(*m_udpClient, request, address, m_settings.DeviceServerPort, m_settings);
    } catch (const std::exception& e) {
        throw Exception(Format(operation, ExceptionMessage(e)));
    }
}

bool TFormIpMaskGate::receiveOne(int timeoutMs)
{
    // waitForReadyRead blocks without processing events, so timers cannot fire during this wait of
    // at most timeoutMs.
    if (!m_udpClient->hasPendingDatagrams())
        m_udpClient->waitForReadyRead(timeoutMs);
    if (!m_udpClient->hasPendingDatagrams())
        return false;
    // The sender is not looked at: a controller behind address translation answers from another address.
    m_recvBuf = m_udpClient->receiveDatagram(kReceiveBufferSize).data();
    return true;
}

void TFormIpMaskGate::receiveWindow()
{
    m_recvBuf.clear();
    // Up to ExchangeReceiveCount slices. Each waits on the socket, then processes events and
    // pauses one more slice. The loop returns at the first datagram, or with m_recvBuf empty once
    // the window has ended or the count runs out.
    for (int i = 0; i < m_settings.ExchangeReceiveCount; ++i) {
        if (receiveOne(m_settings.ExchangeSliceMs))
            return;
        pump();
        if (!TimerStep->isActive())
            return;
        pause(m_settings.ExchangeSliceMs);
    }
}

TReplyCheck TFormIpMaskGate::waitForAnswer(int minLength, const QByteArray& header)
{
    // The first failure found stays the result unless an accepted reply follows in time.
    TReplyCheck result = TReplyCheck::None;
    // A reply that fails the check does not end the wait. For example, a wrong-length reply
    // followed by silence gives WrongLength, because the later None results do not replace it. A
    // window already closed before the loop gives None.
    while (TimerStep->isActive()) {
        receiveWindow();
        const TReplyCheck check = CheckReply(m_recvBuf, minLength, header);
        if (result == TReplyCheck::None || check == TReplyCheck::Accepted)
            result = check;
        if (result == TReplyCheck::Accepted)
            break;
    }
    return result;
}

void TFormIpMaskGate::replyError(TReplyCheck code, const QString& operation)
{
    // None gives the no-answer text with m_addr. WrongLength gives its own text. Any other result
    // gives the format text.
    QString reason;
    switch (code) {
    case TReplyCheck::None:
        reason = Format(kNoAnswer, m_addr);
        break;
    case TReplyCheck::WrongLength:
        reason = kWrongLength;
        break;
    default:
        reason = kWrongFormat;
        break;
    }
    Application().MessageBox(Format(operation, reason), Application().Title(), QMessageBox::Ok,
                             QMessageBox::Critical);
}

// --- Read

void TFormIpMaskGate::ButtonGetConfigClick()
{
    // A click that arrives during another exchange's event processing is ignored. BusyScope then
    // marks this exchange busy until it returns.
    if (m_busy)
        return;
    BusyScope busy(*this);
    LabelRestartInfo->hide();
    ProgressBar->setValue(ProgressBar->minimum());
    // Lets the hidden label and the reset bar repaint before the blocking exchange starts, and
    // ends the read if the dialog closed.
    pump();

    for (QLineEdit* edit : {EditIpAddr, EditMAC, EditMask, EditGateway})
        edit->clear();
    setStatus(kExchangeWith + TargetAddress());
    startWindow();
    // A failed send throws here. BusyScope then ends the window, and the read state and status
    // label stay as they were.
    send(SettingsReadRequest(), kReadSettingsError);
    const TReplyCheck result = waitForAnswer(kSettingsReplySize, kSettingsReplyHeader);
    endWindow();
    if (result == TReplyCheck::Accepted)
        takeOverSettings(m_recvBuf);
    else
        replyError(result, kReadSettingsError);
    // Kept so that the status line and the MAC query below can depend on how the settings read
    // ended.
    m_readState = result;

    // A controller that said nothing is not asked again.
    if (m_readState != TReplyCheck::None)
        readMac();
    setStatus(m_readState == TReplyCheck::Accepted ? kReadSucceeded : kReadFailed);
}

// m_haveMac is set only on an accepted reply, so a failed query leaves the IP-only write to ask
// again.
bool TFormIpMaskGate::readMac()
{
    EditMAC->clear();
    startWindow();
    send(QueryRequest(), kReadMacError);
    const TReplyCheck result = waitForAnswer(kMacReplyMinSize, kMacReplyHeader);
    endWindow();
    if (result != TReplyCheck::Accepted) {
        replyError(result, kReadMacError);
        return false;
    }
    m_mac = ReplyMac(m_recvBuf);
    m_haveMac = true;
    EditMAC->setText(MacToText(m_mac));
    return true;
}

void TFormIpMaskGate::takeOverSettings(const QByteArray& reply)
{
    // Only a reply of up to kLongestStoredReply bytes is kept for SettingsWriteRequest. A longer
    // one leaves any reply stored earlier in place.
    if (reply.size() <= kLongestStoredReply) {
        m_storedReply = reply;
        m_haveStoredReply = true;
    }
    const TDeviceSettings settings = ReadSettingsReply(reply);
    const QString ip = IP4ToStr(settings.IP);
    const QString mask = HostBitsToMask(settings.HostBits);
    const QString gateway = IP4ToStr(settings.Gateway);
    m_currentIP = ip;
    EditIpAddr->setText(ip);
    EditMask->setText(mask);
    EditGateway->setText(gateway);
    const std::pair<QLineEdit*, QString> fills[] = {
        {EditNewIp, ip}, {EditNewMask, mask}, {EditNewGateway, gateway}};
    for (const auto& [edit, value] : fills) {
        // New-parameter edits are filled only when empty, so values the user typed survive a
        // re-read.
        if (edit->text().isEmpty())
            edit->setText(value);
    }
    const QString target = TargetAddress();
    // The warning appears only without IgnoreAnswerIP and only when the reported IP differs from
    // the target, compared with SameText.
    if (!m_ignoreAnswerIP && !SameText(ip, target))
        Application().MessageBox(Format(kOtherAddress, ip, target), Application().Title(), QMessageBox::Ok,
                                 QMessageBox::Warning);
    // Without IgnoreAnswerIP the requests that follow go where the controller says it is.
    m_addr = ip;
}

// --- Write

void TFormIpMaskGate::ButtonWriteConfigClick()
{
    write(TIpWrite::All);
}

void TFormIpMaskGate::ButtonWriteIpClick()
{
    write(TIpWrite::IpOnly);
}

void TFormIpMaskGate::paintNewEdit(QLineEdit* edit, bool red)
{
    QPalette palette = edit->palette();
    // Clearing the red restores the application palette's text colour for this widget, not a
    // colour stored beforehand.
    palette.setColor(QPalette::Text,
                     red ? QColor(Qt::red) : QApplication::palette(edit).color(QPalette::Text));
    edit->setPalette(palette);
}

bool TFormIpMaskGate::validate(TIpWrite kind)
{
    // All three edits are cleared of red first, so a field corrected since the last attempt loses
    // its mark.
    for (QLineEdit* edit : {EditNewIp, EditNewMask, EditNewGateway})
        paintNewEdit(edit, false);
    const TIpSettingsCheck check =
        CheckNewIpSettings({EditNewIp->text(), EditNewMask->text(), EditNewGateway->text()}, kind);
    paintNewEdit(EditNewIp, check.IpBad);
    paintNewEdit(EditNewMask, check.MaskBad);
    paintNewEdit(EditNewGateway, check.GatewayBad);
    QString errors = check.Errors;
    // Any answer other than Yes to the gateway question replaces every error found before with the
    // gateway error alone.
    if (check.AskGateway && Application().MessageBox(GatewayQuestion(check.GatewayText), kGatewayCaption,
                                                     QMessageBox::Yes | QMessageBox::No,
                                                     QMessageBox::Question) != QMessageBox::Yes)
        errors = GatewayError(check.GatewayText);
    if (!errors.isEmpty()) {
        Application().MessageBox(InvalidSettingsMessage(errors), Application().Title(), QMessageBox::Ok,
                                 QMessageBox::Warning);
        return false;
    }
    // The parsed values are stored only once the whole check has passed, and write sends them.
    m_newIp = check.Ip;
    m_newMask = check.Mask;
    m_newGateway = check.Gateway;
    return true;
}

bool TFormIpMaskGate::confirm(TIpWrite kind)
{
    const QString question =
        ConfirmationText({EditIpAddr->text(), EditMask->text(), EditGateway->text()},
                         {EditNewIp->text(), EditNewMask->text(), EditNewGateway->text()}, kind);
    return Application().MessageBox(question, Application().Title(), QMessageBox::Ok | QMessageBox::Cancel,
                                    QMessageBox::Question) == QMessageBox::Ok;
}

void TFormIpMaskGate::write(TIpWrite kind)
{
    if (m_busy)
        return;
    BusyScope busy(*this);
    m_ipOnly = kind == TIpWrite::IpOnly;
    ProgressBar->setValue(ProgressBar->minimum());
    // The confirmation is asked only for settings that passed validation. Refusing it sends
    // nothing and keeps the current address.
    if (!validate(kind) || !confirm(kind))
        return;

    if (m_ipOnly) {
        // The controller takes the new address only with its own MAC bytes in the message: without a MAC
        // read nothing is sent.
        if (!m_haveMac && !readMac())
            return;
        startWindow();
        send(IPSetRequest(m_mac, m_newIp), kWriteIpError);
        // The IP set has no answer; whatever arrives is ignored.
        while (TimerStep->isActive())
            receiveWindow();
        endWindow();
        Application().MessageBox(kWritten, Application().Title(), QMessageBox::Ok, QMessageBox::NoIcon);
        ProgressBar->setValue(ProgressBar->minimum());
    } else {
        startWindow();
        // Without a stored read reply, SettingsWriteRequest gets an empty array.
        send(SettingsWriteRequest(m_haveStoredReply ? m_storedReply : QByteArray(), m_newIp, m_newMask,
                                  m_newGateway),
             kWriteSettingsError);
        const TReplyCheck result = waitForAnswer(kWriteReplySize, kWriteReplyHeader);
        endWindow();
        if (result == TReplyCheck::Accepted)
            Application().MessageBox(kWritten, Application().Title(), QMessageBox::Ok, QMessageBox::NoIcon);
        else
            replyError(result, kWriteSettingsError);
    }

    // The controller restarts with the new address, answered or not; the settings are read again later.
    m_addr = IP4ToStr(m_newIp);
    // Also reached when the write got no accepted answer. A failed MAC read or a thrown send
    // returns earlier and keeps the old address.
    EditIpAddr->setText(m_addr);
    LabelRestartInfo->show();
    // The automatic read after a write uses its own, separate delay, which leaves room for the
    // controller's restart.
    TimerAutoRead->setInterval(m_settings.AutoReadAfterWriteMs);
    TimerAutoRead->start();
}

// --- Automatic read, suggestions, ping

void TFormIpMaskGate::TimerAutoReadTimer()
{
    // While another exchange or a ping runs, the read waits for the next tick.
    if (m_busy)
        return;
    // Stopped before the click, so the read runs once per start. click() goes through the clicked
    // signal, and therefore through guarded.
    TimerAutoRead->stop();
    ButtonGetConfig->click();
}

void TFormIpMaskGate::lbNewParamsClick()
{
    EditNewMask->setText(kSuggestedMask);
    // Without a LocalAddresses callback, SuggestNewIp gets an empty list.
    EditNewIp->setText(SuggestNewIp(m_settings.LocalAddresses ? m_settings.LocalAddresses() : QStringList()));
}

void TFormIpMaskGate::bPingClick()
{
    if (m_busy)
        return;
    BusyScope busy(*this);
    const QString target = TargetAddress();
    // The callback keeps the window responsive while a ping waits, and returns false once the
    // dialog has closed.
    std::unique_ptr<IEchoPinger> pinger = m_pingerFactory([this] {
        QCoreApplication::processEvents();
        return !m_closed;
    });
    setStatus(kPingStart + target);
    setButtonsEnabled(false);
    pump();
    // The range is PingCount + 1. With 4 pings, the bar shows 1 to 4 of 5 and is filled only after
    // the loop.
    ProgressBar->setRange(0, m_settings.PingCount + 1);
    for (int i = 1; i <= m_settings.PingCount; ++i) {
        ProgressBar->setValue(i);
        try {
            const QHostAddress host = ResolveHost(target);
            CheckSendAllowed(host, m_settings);
            const TEchoReply reply = pinger->Ping(host, m_settings.PingTimeoutMs);
            if (m_closed)
                throw Closed();
            PingReply(reply);
        } catch (const std::exception& e) {
            setStatus(kPingFailed + target + QStringLiteral(": ") + ExceptionMessage(e));
        }
        pump();
        // The pause between pings also throws Closed once the dialog has closed, which ends the
        // loop.
        pause(m_settings.PingPauseMs);
    }
    ProgressBar->setValue(ProgressBar->maximum());
}

void TFormIpMaskGate::PingReply(const TEchoReply& reply)
{
    if (reply.Status == TEchoStatus::Success)
        setStatus(kPingOk + QString::number(reply.TimeMs));
    else
        setStatus(kPingError + pingErrorText(reply.Status));
}

void RunNetworkSettings(TTrxFrame& frame)
{
    TTervix* controller = frame.GetSelectedController();
    if (!controller)
        return;
    QString address;
    {
        // The dialog lives only in this block, so it is destroyed before the controller and page
        // take the new address.
        TFormIpMaskGate dialog(frame.NetSettings(), &frame);
        dialog.SetIgnoreAnswerIP(controller->IgnoreAnswerIP());
        address = dialog.Run(controller->SourceIP());
    }
    // The address is stored on the controller and handed to the page only while a controller page
    // is shown. Otherwise the dialog's result is not used.
    if (IControllerPage* page = frame.ShownControllerPage()) {
        controller->SetSourceIP(address);
        page->TakeNewAddress(address);
    }
}
