/*
 * Edits an IEC 60870-5-101/104 link on six tabs: protocol, address maps and service channels,
 * event queues (never shown), extra options, conversions and polls. The role group (КП or ПУ) and
 * the protocol tab decide which controls show, through UpdateControls and UpdateGenTsControls,
 * which every role, protocol and reserve change reruns. SetFolder copies the bound link into the
 * controls and records what was loaded. ApplyChanges compares the controls with those records and
 * with the link's own role and protocol, so that options hidden for the link keep their stored
 * bits. Each field read can raise, naming the field, and the fields after it then stay unstored.
 */
#include "pages/iecclientframe.h"

#include "editor/addrmapframe.h"
#include "editor/showntext.h"
#include "model/iecclients.h"
#include "model/sysutils.h"
#include "pages/enterapplies.h"
#include "pages/gridtakeover.h"
#include "pages/intfield.h"
#include "pages/messages.h"
#include "pages/pagecontrols.h"
#include "pages/pagelayout.h"
#include "pages/periodeditor.h"
#include "pages/radiogroup.h"
#include "pages/svcgrid.h"
#include "pages/tabchangeapply.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <tuple>

namespace {

// %d takes the data-file version of the protocol shown. The constructor starts with the 104
// version, and SetFolder picks the version by the link's protocol.
const QString kProtocolCaption = QStringLiteral("Протокол (вер. %d)");
// The versions of iec104.dat and iec101.dat this program writes.
constexpr int kIec104Version = 12;
constexpr int kIec101Version = 9;
// Titles of the address map columns. kIah and kIec trade places in the inbound map when the role
// changes.
const QString kIah = QStringLiteral("ВАК");
const QString kIec = QStringLiteral("МЭК");
const QString kAll = QStringLiteral("Все");
// Field names that refusals give, each shared by a main field and its reserve.
const QString kPortLabel = QStringLiteral("TCP/IP Порт");
const QString kGenTsAddrLabel = QStringLiteral("Адрес (ВАК)");
const QString kGenTsValueLabel = QStringLiteral("Значение ТС при потери связи");
const QString kGenTsPauseLabel = QStringLiteral("Пауза перед установкой значения при потере связи");

QComboBox* newCombo(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    return combo;
}

QLineEdit* newEdit(QWidget* parent, const char* name)
{
    QLineEdit* edit = NewLineEdit(parent, name);
    // A cap of 140 pixels keeps the IP and port fields from stretching across their grid column.
    edit->setMaximumWidth(140);
    return edit;
}

QLabel* unitLabel(const QString& text, QWidget* parent)
{
    return new QLabel(text, parent);
}

// A caption, the control and an optional unit in one row of a grid.
void addRow(QGridLayout* grid, int row, QLabel* caption, QWidget* control, QLabel* unit = nullptr)
{
    grid->addWidget(caption, row, 0);
    grid->addWidget(control, row, 1);
    if (unit)
        grid->addWidget(unit, row, 2);
}

// Item i of these combos stands for i + 1 bytes, hence the 1 passed to LoadComboValue and
// ComboValue and the minus 1 in SetFieldSizes.
const QStringList kByteSizes1{QStringLiteral("1 байт"), QStringLiteral("2 байта")};

// What the queue combo may hold: "все" in any case or an integer.
bool isQueueCount(const QString& text)
{
    // Any other text only turns the combo red; the value is refused only when
    // QueueParamsFromControls reads it on apply.
    qint32 value = 0;
    return text.compare(QStringLiteral("все"), Qt::CaseInsensitive) == 0 || TryStrToInt(text, value);
}

// The item of "Опрос полученный другими МЭК-КП из конфигурации" that shows the link's poll bits.
int pollChoice(const TIecClient& c)
{
    // Transparent wins when both bits are set, so such a link shows item 1. ApplyChanges leaves
    // both bits alone while that item stays unclicked.
    if (c.TransparentPoll())
        return 1;
    return c.GeneratePoll() ? 2 : 0;
}

} // namespace

TIecClientFrame::TIecClientFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("IecClientFrame"));
    Pages = new QTabWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));

    // --- "Протокол"
    tsProto = new QWidget;
    tsProto->setObjectName(QStringLiteral("tsProto"));
    ModeGroup =
        new RadioGroup(QStringLiteral("Режим"), {QStringLiteral("КП"), QStringLiteral("ПУ")}, tsProto);
    ModeGroup->setObjectName(QStringLiteral("ModeGroup"));
    // Two columns: the items side by side.
    delete ModeGroup->layout();
    // A widget takes only one layout, so the group's own layout is deleted first and the two
    // buttons are placed again side by side.
    auto* modeLayout = new QHBoxLayout(ModeGroup);
    modeLayout->addWidget(ModeGroup->Button(0));
    modeLayout->addWidget(ModeGroup->Button(1));
    modeLayout->addStretch(1);

    // Until a link is loaded, the caption names the 104 version.
    GroupBox4 = new QGroupBox(Format(kProtocolCaption, kIec104Version), tsProto);
    GroupBox4->setObjectName(QStringLiteral("GroupBox4"));
    ProtocolGroup = new QTabWidget(GroupBox4);
    ProtocolGroup->setObjectName(QStringLiteral("ProtocolGroup"));
    ProtocolGroup->setDocumentMode(true);

    auto* tab101 = new QWidget;
    tab101->setObjectName(QStringLiteral("Tab101"));
    // Each protocol tab has its own common-address spin. CommonAddrChange copies each spin's text
    // into the other, so whichever tab applies reads the same address.
    SpinEditIec101CommonAddr = NewSpinEdit(tab101, "SpinEditIec101CommonAddr", 1, 254, 1);
    COMPortCB = newCombo(tab101, "COMPortCB", {});
    // COM1 to COM8 sit at indices 0 to 7; SetFolder sets the index straight from the link's IO
    // value.
    for (int i = 1; i <= 8; ++i)
        COMPortCB->addItem(Format(QStringLiteral("COM%d"), i));
    auto* comLabel = NewCaption(QStringLiteral("COM-порт:"), COMPortCB, tab101);
    // The port row is hidden, and ApplyChanges never writes IO back, so the link keeps its port.
    COMPortCB->hide();
    comLabel->hide();
    // The answer time-out is in milliseconds, from 100 and in steps of 100.
    SpinEditTimeout = NewSpinEdit(tab101, "SpinEditTimeout", 100, 2147483647, 5000);
    SpinEditTimeout->SetIncrement(100);
    SpinEditRetries = NewSpinEdit(tab101, "SpinEditRetries", 0, 100, 0);
    CheckBoxEnableSuspend = NewCheckBox(tab101, "CheckBoxEnableSuspend",
                                        QStringLiteral("Приостановка опроса при отсутствии ответа"));
    SpinEditSuspendTime = NewSpinEdit(tab101, "SpinEditSuspendTime", 0, 3600, 1);
    auto* timeoutLabel = NewCaption(QStringLiteral("Таймаут ответа:"), SpinEditTimeout, tab101);
    auto* timeoutUnit = unitLabel(QStringLiteral("мс"), tab101);
    auto* retriesLabel = NewCaption(QStringLiteral("Повторы:"), SpinEditRetries, tab101);
    auto* suspendUnit = unitLabel(QStringLiteral("с"), tab101);
    auto* grid101 = new QGridLayout(tab101);
    addRow(grid101, 0, NewCaption(QStringLiteral("Адрес устройства:"), SpinEditIec101CommonAddr, tab101),
           SpinEditIec101CommonAddr);
    addRow(grid101, 1, comLabel, COMPortCB);
    addRow(grid101, 2, timeoutLabel, SpinEditTimeout, timeoutUnit);
    addRow(grid101, 3, retriesLabel, SpinEditRetries);
    grid101->addWidget(CheckBoxEnableSuspend, 4, 0);
    grid101->addWidget(SpinEditSuspendTime, 4, 1);
    grid101->addWidget(suspendUnit, 4, 2);
    grid101->setColumnStretch(3, 1);
    grid101->setRowStretch(5, 1);

    auto* tab104 = new QWidget;
    tab104->setObjectName(QStringLiteral("Tab104"));
    IPEdit = newEdit(tab104, "IPEdit");
    PortEdit = newEdit(tab104, "PortEdit");
    SpinEditIec104CommonAddr = NewSpinEdit(tab104, "SpinEditIec104CommonAddr", 1, 254, 1);
    auto* ipLabel = NewCaption(QStringLiteral("Адрес IP:"), IPEdit, tab104);
    auto* grid104 = new QGridLayout(tab104);
    addRow(grid104, 0, ipLabel, IPEdit);
    addRow(grid104, 1, NewCaption(QStringLiteral("TCP/IP Порт:"), PortEdit, tab104), PortEdit);
    addRow(grid104, 2, NewCaption(QStringLiteral("Адрес устройства:"), SpinEditIec104CommonAddr, tab104),
           SpinEditIec104CommonAddr);
    grid104->setColumnStretch(3, 1);
    grid104->setRowStretch(3, 1);

    ProtocolGroup->addTab(tab101, QStringLiteral("МЭК 60870-5-101"));
    ProtocolGroup->addTab(tab104, QStringLiteral("МЭК 60870-5-104"));
    (new QVBoxLayout(GroupBox4))->addWidget(ProtocolGroup);
    // The protocol tab shown is the link's protocol: a refused field on the other tab never switches it.
    KeepChosenTabOnRefusal(ProtocolGroup);
    // These are the IP row and the 101 timing controls. UpdateControls shows them only while
    // isSlave() holds, that is, for the ПУ item.
    m_masterOnly = {ipLabel,      IPEdit,          timeoutLabel,          SpinEditTimeout,     timeoutUnit,
                    retriesLabel, SpinEditRetries, CheckBoxEnableSuspend, SpinEditSuspendTime, suspendUnit};

    PageControl1 = new QTabWidget(tsProto);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* sizesTab = new QWidget;
    sizesTab->setObjectName(QStringLiteral("TabSheetSizes"));
    FldCmnCombo = newCombo(sizesTab, "FldCmnCombo", kByteSizes1);
    // Only the object address offers three bytes; the 104 field sizes select it (index 2).
    FldObjCombo = newCombo(sizesTab, "FldObjCombo", kByteSizes1 + QStringList{QStringLiteral("3 байта")});
    FldCotCombo = newCombo(sizesTab, "FldCotCombo", kByteSizes1);
    FldLnkCombo = newCombo(sizesTab, "FldLnkCombo", kByteSizes1);
    // The channel address row is hidden for 104 by UpdateControls.
    LabelChannelAddr = NewCaption(QStringLiteral("Канальный адрес:"), FldLnkCombo, sizesTab);
    LabelChannelAddr->setObjectName(QStringLiteral("LabelChannelAddr"));
    auto* sizes = new QGridLayout(sizesTab);
    addRow(sizes, 0, NewCaption(QStringLiteral("Общий адрес ASDU:"), FldCmnCombo, sizesTab), FldCmnCombo);
    addRow(sizes, 1, NewCaption(QStringLiteral("Адрес объекта:"), FldObjCombo, sizesTab), FldObjCombo);
    addRow(sizes, 2, NewCaption(QStringLiteral("Причина передачи:"), FldCotCombo, sizesTab), FldCotCombo);
    addRow(sizes, 3, LabelChannelAddr, FldLnkCombo);
    sizes->setColumnStretch(3, 1);
    sizes->setRowStretch(4, 1);

    auto* timersTab = new QWidget;
    timersTab->setObjectName(QStringLiteral("TabSheetTimeouts"));
    SpinEditIecConnectionWait = NewSpinEdit(timersTab, "SpinEditIecConnectionWait", 1, 360, 5);
    SpinEditIecAckTimeout = NewSpinEdit(timersTab, "SpinEditIecAckTimeout", 1, 360, 5);
    // T2 is in milliseconds, up to 360000 in steps of 1000. T0, T1 and T3 are in seconds, 1 to
    // 360, but Iec104ParamsFromControls accepts only 1 to 255 for them, so a value of 300 passes
    // the spin and is refused on apply.
    SpinEditIecAckSend = NewSpinEdit(timersTab, "SpinEditIecAckSend", 0, 360000, 0);
    SpinEditIecAckSend->SetIncrement(1000);
    SpinEditIecTestTime = NewSpinEdit(timersTab, "SpinEditIecTestTime", 1, 360, 5);
    auto* timers = new QGridLayout(timersTab);
    addRow(timers, 0,
           NewCaption(QStringLiteral("Ожидание соединения (T0):"), SpinEditIecConnectionWait, timersTab),
           SpinEditIecConnectionWait, unitLabel(QStringLiteral("с"), timersTab));
    addRow(timers, 1,
           NewCaption(QStringLiteral("Ожидание квитанции (T1):"), SpinEditIecAckTimeout, timersTab),
           SpinEditIecAckTimeout, unitLabel(QStringLiteral("с"), timersTab));
    addRow(timers, 2, NewCaption(QStringLiteral("Отправка квитанции (T2):"), SpinEditIecAckSend, timersTab),
           SpinEditIecAckSend, unitLabel(QStringLiteral("мс"), timersTab));
    addRow(timers, 3,
           NewCaption(QStringLiteral("Тестирование соединения (T3):"), SpinEditIecTestTime, timersTab),
           SpinEditIecTestTime, unitLabel(QStringLiteral("с"), timersTab));
    timers->setColumnStretch(3, 1);
    timers->setRowStretch(4, 1);

    auto* windowTab = new QWidget;
    windowTab->setObjectName(QStringLiteral("TabSheetWindow"));
    // K starts at 12 and W at 8. On apply, each is read as one byte from 0 to 255.
    SpinEditIecWindowK = NewSpinEdit(windowTab, "SpinEditIecWindowK", 1, 100, 12);
    SpinEditIecWindowW = NewSpinEdit(windowTab, "SpinEditIecWindowW", 1, 100, 8);
    auto* window = new QGridLayout(windowTab);
    addRow(window, 0,
           NewCaption(QStringLiteral("Число отправленных сообщений для получения квитанции (K):"),
                      SpinEditIecWindowK, windowTab),
           SpinEditIecWindowK);
    addRow(window, 1,
           NewCaption(QStringLiteral("Число принятых сообщений для отправки квитанции (W):"),
                      SpinEditIecWindowW, windowTab),
           SpinEditIecWindowW);
    window->setColumnStretch(3, 1);
    window->setRowStretch(2, 1);

    PageControl1->addTab(sizesTab, QStringLiteral("Размеры полей"));
    PageControl1->addTab(timersTab, QStringLiteral("Таймауты"));
    PageControl1->addTab(windowTab, QStringLiteral("Размеры окна сообщений"));

    auto* protoLayout = new QVBoxLayout(tsProto);
    protoLayout->addWidget(ModeGroup);
    protoLayout->addWidget(GroupBox4);
    protoLayout->addWidget(PageControl1);
    protoLayout->addStretch(1);

    // --- "Адреса"
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    AddrMap = new TAddrMapFrame(TabSheet3);
    AddrMap->setObjectName(QStringLiteral("AddrMap"));
    CheckBoxEnableMasterData =
        NewCheckBox(TabSheet3, "CheckBoxEnableMasterData", QStringLiteral("Разрешить ПУ передачу данных:"));
    AddrMapFrameOut = new TAddrMapFrame(TabSheet3);
    AddrMapFrameOut->setObjectName(QStringLiteral("AddrMapFrameOut"));
    // The outbound map's titles are fixed; the inbound map's titles swap with the role in
    // UpdateControls.
    AddrMapFrameOut->SetColumnTitle(0, kIah);
    AddrMapFrameOut->SetColumnTitle(1, kIec);
    AddrMapFrameOut->SetColumnTitle(2, QStringLiteral("Кол-во"));
    SvcGrid = new TSvcGrid(TabSheet3);
    SvcGrid->SetMode(TSvcGrid::Mode::PlainNumber);
    SvcGrid->SetColumnWidths(128, 80);
    LabelIAH = new QLabel(QStringLiteral("ВАК - внутренний адрес канала"), TabSheet3);
    LabelIAH->setObjectName(QStringLiteral("LabelIAH"));
    // The inbound map above the outbound one, the service channels beside them.
    auto* addresses = new QGridLayout(TabSheet3);
    addresses->addWidget(
        new QLabel(QStringLiteral("Переназначение адресов информационных каналов:"), TabSheet3), 0, 0);
    addresses->addWidget(AddrMap, 1, 0);
    addresses->addWidget(CheckBoxEnableMasterData, 2, 0);
    addresses->addWidget(AddrMapFrameOut, 3, 0);
    addresses->addWidget(new QLabel(QStringLiteral("Адреса сервисных каналов:"), TabSheet3), 0, 1);
    addresses->addWidget(SvcGrid, 1, 1, Qt::AlignLeft | Qt::AlignTop);
    addresses->addWidget(LabelIAH, 4, 0, 1, 2);
    addresses->setRowStretch(1, 1);
    addresses->setRowStretch(3, 1);
    addresses->setColumnStretch(2, 1);

    // --- "Хранение событий"
    TabSheet5 = new QWidget;
    TabSheet5->setObjectName(QStringLiteral("TabSheet5"));
    auto* queues = new QGridLayout(TabSheet5);
    queues->addWidget(new QLabel(QStringLiteral("Количество данных,\nвыбираемых за раз"), TabSheet5), 0, 1);
    queues->addWidget(new QLabel(QStringLiteral("Класс данных"), TabSheet5), 0, 2);
    const std::tuple<const char16_t*, const char*, const char*, QComboBox**, VclSpinEdit**> queueRows[] = {
        {u"События ТС", "ComboBoxTS", "SpinEditTS", &ComboBoxTS, &SpinEditTS},
        {u"События ТИТ", "ComboBoxTIT", "SpinEditTIT", &ComboBoxTIT, &SpinEditTIT},
        {u"События ТИИ", "ComboBoxTII", "SpinEditTII", &ComboBoxTII, &SpinEditTII},
        {u"Данные\nполного опроса", "ComboBoxGPoll", "SpinEditGPoll", &ComboBoxGPoll, &SpinEditGPoll},
        {u"Данные\nопроса счетчиков", "ComboBoxCPoll", "SpinEditCPoll", &ComboBoxCPoll, &SpinEditCPoll},
    };
    int queueRow = 1;
    // Each tuple ties a caption and two object names to the member pointers the loop fills. The
    // five combos and spins therefore keep the order in which ResetQueueParams,
    // QueueParamsToControls, queueRows and QueueParamsFromControls index them. Each combo is
    // editable, so that any count can be typed, and each data class spin takes 1 or 2.
    for (const auto& [label, comboName, spinName, combo, spin] : queueRows) {
        *combo = newCombo(TabSheet5, comboName,
                          {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("10"), kAll});
        (*combo)->setEditable(true);
        *spin = NewSpinEdit(TabSheet5, spinName, 1, 2, 1);
        // QString::fromUtf16 turns the char16_t captions into QStrings; the captions may contain
        // line breaks.
        auto* caption = new QLabel(QString::fromUtf16(label), TabSheet5);
        queues->addWidget(caption, queueRow, 0);
        queues->addWidget(*combo, queueRow, 1);
        queues->addWidget(*spin, queueRow, 2);
        // The counter poll row is not offered.
        if (*combo == ComboBoxCPoll) {
            caption->hide();
            (*combo)->hide();
            (*spin)->hide();
        }
        ++queueRow;
    }
    queues->setRowStretch(queueRow, 1);
    queues->setColumnStretch(3, 1);

    // --- "Дополнительно"
    TabSheet9 = new QWidget;
    TabSheet9->setObjectName(QStringLiteral("TabSheet9"));
    CheckBoxIec104Stop101 = NewCheckBox(
        TabSheet9, "CheckBoxIec104Stop101",
        QStringLiteral("Приостановка активности выбранного IEC-101 ПУ при переполнении буфера событий"));
    CheckBoxStopIec101Poll =
        NewCheckBox(TabSheet9, "CheckBoxStopIec101Poll",
                    QStringLiteral("Останов опроса подключенных КП по команде IEC-104 КП"));
    CheckBoxForceSendAck =
        NewCheckBox(TabSheet9, "CheckBoxForceSendAck",
                    QStringLiteral("Выдача квитанции после отправки подчиненными изменений"));
    CheckBoxRetransmitEI = NewCheckBox(TabSheet9, "CheckBoxRetransmitEI",
                                       QStringLiteral("Пересылать сообощения инициализации (M_EI_NA_1)"));
    CheckBoxGenerateEIOnReset =
        NewCheckBox(TabSheet9, "CheckBoxGenerateEIOnReset",
                    QStringLiteral("Отправлять сообощение инициализации (M_EI_NA_1) при рестарте"));
    CBReserveConnection = NewCheckBox(TabSheet9, "CBReserveConnection", QStringLiteral("Резервный канал"));
    GBReserveConnection = new QGroupBox(TabSheet9);
    GBReserveConnection->setObjectName(QStringLiteral("GBReserveConnection"));
    IPEditReserve = newEdit(GBReserveConnection, "IPEditReserve");
    PortEditReserve = newEdit(GBReserveConnection, "PortEditReserve");
    auto* reserve = new QGridLayout(GBReserveConnection);
    addRow(reserve, 0, NewCaption(QStringLiteral("Адрес IP:"), IPEditReserve, GBReserveConnection),
           IPEditReserve);
    addRow(reserve, 1, NewCaption(QStringLiteral("TCP/IP Порт:"), PortEditReserve, GBReserveConnection),
           PortEditReserve);
    CheckBoxStopOnIec104Offline =
        NewCheckBox(TabSheet9, "CheckBoxStopOnIec104Offline",
                    QStringLiteral("Останов опроса КП при потере связи с IEC-104 КП"));
    CheckBoxDisconnectByAist = NewCheckBox(TabSheet9, "CheckBoxDisconnectByAist",
                                           QStringLiteral("Разорвать связь при нарушении связи с КП АИСТ"));
    CheckBoxDisconnectByTK113 = NewCheckBox(TabSheet9, "CheckBoxDisconnectByTK113",
                                            QStringLiteral("Разорвать связь при нарушении связи с КП TK113"));
    CheckBoxDisconnectByTM800A =
        NewCheckBox(TabSheet9, "CheckBoxDisconnectByTM800A",
                    QStringLiteral("Разорвать связь при нарушении связи с КП TM800A"));
    CheckBoxGenerateTs =
        NewCheckBox(TabSheet9, "CheckBoxGenerateTs", QStringLiteral("Генерировать ТС связи"));
    GroupBoxGenTs = new QGroupBox(TabSheet9);
    GroupBoxGenTs->setObjectName(QStringLiteral("GroupBoxGenTs"));
    SpinEditGenTsAddr = NewSpinEdit(GroupBoxGenTs, "SpinEditGenTsAddr", 0, 65535, 1);
    SpinEditGenTsVal = NewSpinEdit(GroupBoxGenTs, "SpinEditGenTsVal", 0, 1, 1);
    SpinEditGenTsPause = NewSpinEdit(GroupBoxGenTs, "SpinEditGenTsPause", 0, 7200, 120);
    CheckBoxGenerateReserveTs =
        NewCheckBox(GroupBoxGenTs, "CheckBoxGenerateReserveTs", QStringLiteral("Резерв"));
    SpinEditGenReserveTsAddr = NewSpinEdit(GroupBoxGenTs, "SpinEditGenReserveTsAddr", 1, 65535, 1);
    SpinEditGenReserveTsVal = NewSpinEdit(GroupBoxGenTs, "SpinEditGenReserveTsVal", 0, 1, 1);
    SpinEditGenReserveTsPause = NewSpinEdit(GroupBoxGenTs, "SpinEditGenReserveTsPause", 0, 7200, 120);
    LabelGenReserveTs = unitLabel(QStringLiteral("с"), GroupBoxGenTs);
    LabelGenReserveTs->setObjectName(QStringLiteral("LabelGenReserveTs"));
    auto* genTs = new QGridLayout(GroupBoxGenTs);
    genTs->addWidget(CheckBoxGenerateReserveTs, 0, 3);
    addRow(genTs, 1, NewCaption(kGenTsAddrLabel, SpinEditGenTsAddr, GroupBoxGenTs), SpinEditGenTsAddr);
    genTs->addWidget(SpinEditGenReserveTsAddr, 1, 3);
    addRow(genTs, 2, NewCaption(kGenTsValueLabel, SpinEditGenTsVal, GroupBoxGenTs), SpinEditGenTsVal);
    genTs->addWidget(SpinEditGenReserveTsVal, 2, 3);
    addRow(genTs, 3, NewCaption(kGenTsPauseLabel, SpinEditGenTsPause, GroupBoxGenTs), SpinEditGenTsPause,
           unitLabel(QStringLiteral("с"), GroupBoxGenTs));
    genTs->addWidget(SpinEditGenReserveTsPause, 3, 3);
    genTs->addWidget(LabelGenReserveTs, 3, 4);
    genTs->addWidget(new QLabel(QStringLiteral("Пауза при восстановлении связи - 3 сек"), GroupBoxGenTs), 4,
                     0, 1, 4);
    genTs->setColumnStretch(5, 1);

    // Each group sits below the box that switches it, indented.
    auto* extra = new QVBoxLayout(TabSheet9);
    extra->setSpacing(4);
    for (QWidget* w : std::initializer_list<QWidget*>{
             CheckBoxIec104Stop101, CheckBoxStopIec101Poll, CheckBoxForceSendAck, CheckBoxRetransmitEI,
             CheckBoxGenerateEIOnReset, CheckBoxStopOnIec104Offline, CheckBoxDisconnectByAist,
             CheckBoxDisconnectByTK113, CheckBoxDisconnectByTM800A, CBReserveConnection})
        extra->addWidget(w);
    auto* reserveRow = new QHBoxLayout;
    reserveRow->addSpacing(20);
    reserveRow->addWidget(GBReserveConnection);
    reserveRow->addStretch(1);
    extra->addLayout(reserveRow);
    extra->addWidget(CheckBoxGenerateTs);
    auto* genTsRow = new QHBoxLayout;
    genTsRow->addSpacing(20);
    genTsRow->addWidget(GroupBoxGenTs);
    genTsRow->addStretch(1);
    extra->addLayout(genTsRow);
    extra->addStretch(1);

    // --- "Преобразования"
    TabSheet7 = new QWidget;
    TabSheet7->setObjectName(QStringLiteral("TabSheet7"));
    CheckBoxTsInversion =
        NewCheckBox(TabSheet7, "CheckBoxTsInversion", QStringLiteral("Инверсия входящих событий ТС"));
    auto* conversions = new QVBoxLayout(TabSheet7);
    conversions->addWidget(CheckBoxTsInversion);
    conversions->addStretch(1);

    // --- "Опросы данных"
    TabSheetPolls = new QWidget;
    TabSheetPolls->setObjectName(QStringLiteral("TabSheetPolls"));
    CheckBoxPollOnStart = NewCheckBox(TabSheetPolls, "CheckBoxPollOnStart",
                                      QStringLiteral("Общий опрос по старту контроллера (по умолчанию)"));
    CheckBoxPollOnConnect = NewCheckBox(TabSheetPolls, "CheckBoxPollOnConnect",
                                        QStringLiteral("Общий опрос по восстановлению связи"));
    CheckBoxEnablePoll =
        NewCheckBox(TabSheetPolls, "CheckBoxEnablePoll", QStringLiteral("Общий опрос с периодом:"));
    SpinEditPollTime = NewSpinEdit(TabSheetPolls, "SpinEditPollTime", 1, 60000, 1);
    ComboBoxTimeDiv = newCombo(TabSheetPolls, "ComboBoxTimeDiv", {});
    CheckBoxEnableCounterPoll =
        NewCheckBox(TabSheetPolls, "CheckBoxEnableCounterPoll", QStringLiteral("Опрос счётчиков (ТИИ):"));
    SpinEditCounterPollTime = NewSpinEdit(TabSheetPolls, "SpinEditCounterPollTime", 1, 60000, 1);
    ComboBoxCounterTimeDiv = newCombo(TabSheetPolls, "ComboBoxCounterTimeDiv", {});
    // The counter poll period is hidden, yet m_counterPoll still loads it and, for ПУ links,
    // stores it back.
    CheckBoxEnableCounterPoll->hide();
    SpinEditCounterPollTime->hide();
    ComboBoxCounterTimeDiv->hide();
    RadioGroup1 = new RadioGroup(QStringLiteral("Опрос полученный другими МЭК-КП из конфигурации:"),
                                 {QStringLiteral("Не ретранслировать этим ПУ"),
                                  QStringLiteral("Ретраслировать опрос прозрачно (по умолчанию)"),
                                  QStringLiteral("Генерировать самостоятельные опрос")},
                                 TabSheetPolls);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* polls = new QGridLayout(TabSheetPolls);
    polls->addWidget(CheckBoxPollOnStart, 0, 0, 1, 3);
    polls->addWidget(CheckBoxPollOnConnect, 1, 0, 1, 3);
    polls->addWidget(CheckBoxEnablePoll, 2, 0);
    polls->addWidget(SpinEditPollTime, 2, 1);
    polls->addWidget(ComboBoxTimeDiv, 2, 2);
    polls->addWidget(CheckBoxEnableCounterPoll, 3, 0);
    polls->addWidget(SpinEditCounterPollTime, 3, 1);
    polls->addWidget(ComboBoxCounterTimeDiv, 3, 2);
    polls->addWidget(RadioGroup1, 4, 0, 1, 4);
    polls->setColumnStretch(3, 1);
    polls->setRowStretch(5, 1);
    // Each TPeriodEditor ties a box, a spin and a unit combo together. Load takes the stored
    // period and flag, and Period and Checked give them back on apply.
    m_poll = new TPeriodEditor(CheckBoxEnablePoll, SpinEditPollTime, ComboBoxTimeDiv,
                               TPeriodEditor::Variant::Iec, this);
    m_counterPoll = new TPeriodEditor(CheckBoxEnableCounterPoll, SpinEditCounterPollTime,
                                      ComboBoxCounterTimeDiv, TPeriodEditor::Variant::Iec, this);

    Pages->addTab(tsProto, QStringLiteral("Протокол"));
    Pages->addTab(TabSheet3, QStringLiteral("Адреса"));
    Pages->addTab(TabSheet5, QStringLiteral("Хранение событий"));
    Pages->addTab(TabSheet9, QStringLiteral("Дополнительно"));
    Pages->addTab(TabSheet7, QStringLiteral("Преобразования"));
    Pages->addTab(TabSheetPolls, QStringLiteral("Опросы данных"));
    // The event queue tab is never shown. Its rows still load, and they are written back only when
    // the role changes or the rows differ from what was loaded.
    Pages->setTabVisible(Pages->indexOf(TabSheet5), false);
    Pages->setCurrentWidget(tsProto);

    auto* content = new QVBoxLayout;
    content->addWidget(Pages, 1);
    SetStandardLayout(content);
    // Created once every tab exists. UpdateControls goes through its Quietly when it shows or
    // hides the polls tab.
    m_tabs = new TTabChangeApply(Pages, this);

    // Change handlers.
    connect(ModeGroup, &RadioGroup::clicked, this, [this] {
        // A click counts as choosing the role, so ApplyChanges writes the Slave bits even when the
        // item matches the role loaded.
        m_roleChosen = true;
        IPEditChange();
    });
    connect(COMPortCB, &QComboBox::activated, this, [this] { IPEditChange(); });
    // These changes go through IPEditChange, which marks the page modified and reruns both
    // visibility updates.
    for (VclSpinEdit* spin : {SpinEditTimeout, SpinEditRetries, SpinEditSuspendTime,
                              SpinEditIecConnectionWait, SpinEditIecAckTimeout, SpinEditIecAckSend,
                              SpinEditIecTestTime, SpinEditIecWindowK, SpinEditIecWindowW})
        connect(spin, &VclSpinEdit::changed, this, [this] { IPEditChange(); });
    for (QLineEdit* edit : {IPEdit, PortEdit, IPEditReserve, PortEditReserve})
        connect(edit, &QLineEdit::textEdited, this, [this] { IPEditChange(); });
    for (QComboBox* combo : {FldCmnCombo, FldObjCombo, FldCotCombo, FldLnkCombo})
        connect(combo, &QComboBox::activated, this, [this] { IPEditChange(); });
    for (QCheckBox* check :
         {CBReserveConnection, CheckBoxIec104Stop101, CheckBoxStopIec101Poll, CheckBoxForceSendAck,
          CheckBoxStopOnIec104Offline, CheckBoxDisconnectByAist, CheckBoxDisconnectByTK113,
          CheckBoxDisconnectByTM800A, CheckBoxRetransmitEI, CheckBoxGenerateEIOnReset})
        connect(check, &QCheckBox::clicked, this, [this] { IPEditChange(); });
    for (TAddrMapFrame* map : {AddrMap, AddrMapFrameOut}) {
        connect(map, &TAddrMapFrame::changed, this, [this] { IPEditChange(); });
        // Inside the maps, keystrokes then mark the page modified and Enter applies; the maps' own
        // changed signal is connected above.
        TakeOverGrid(this, map->Grid(), map->Hooks());
    }
    for (VclSpinEdit* spin : {SpinEditGenTsAddr, SpinEditGenTsVal, SpinEditGenTsPause,
                              SpinEditGenReserveTsAddr, SpinEditGenReserveTsVal, SpinEditGenReserveTsPause,
                              SpinEditTS, SpinEditTIT, SpinEditTII, SpinEditGPoll, SpinEditCPoll})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnModify(); });
    for (QCheckBox* check : {CheckBoxTsInversion, CheckBoxPollOnStart, CheckBoxPollOnConnect})
        connect(check, &QCheckBox::clicked, this, [this] { OnModify(); });
    connect(RadioGroup1, &RadioGroup::clicked, this, [this] {
        // As with the role, a click marks the poll item as chosen, so both stored poll bits are
        // rewritten even when the item already shown is clicked.
        m_pollChosen = true;
        OnModify();
    });
    connect(SvcGrid, &TSvcGrid::cellEdited, this, [this] { OnModify(); });
    connect(m_poll, &TPeriodEditor::modified, this, [this] { OnModify(); });
    connect(m_counterPoll, &TPeriodEditor::modified, this, [this] { OnModify(); });
    // editTextChanged fires both for items picked and for text typed, so the red flag follows
    // every change.
    for (QComboBox* combo : {ComboBoxTS, ComboBoxTIT, ComboBoxTII, ComboBoxGPoll, ComboBoxCPoll})
        connect(combo, &QComboBox::editTextChanged, this, [this, combo] { ComboBoxTSChange(combo); });
    connect(ProtocolGroup, &QTabWidget::currentChanged, this, [this] { ProtocolGroupChange(); });
    // Each common-address spin mirrors into the other; m_mirroring stops the copy from echoing
    // back.
    connect(SpinEditIec101CommonAddr, &VclSpinEdit::changed, this,
            [this] { CommonAddrChange(SpinEditIec101CommonAddr, SpinEditIec104CommonAddr); });
    connect(SpinEditIec104CommonAddr, &VclSpinEdit::changed, this,
            [this] { CommonAddrChange(SpinEditIec104CommonAddr, SpinEditIec101CommonAddr); });
    connect(CheckBoxEnableSuspend, &QCheckBox::clicked, this, [this] { CheckBoxEnableSuspendClick(); });
    connect(CheckBoxEnableMasterData, &QCheckBox::clicked, this, [this] { CheckBoxEnableMasterDataClick(); });
    for (QCheckBox* check : {CheckBoxGenerateTs, CheckBoxGenerateReserveTs})
        connect(check, &QCheckBox::clicked, this, [this] {
            UpdateGenTsControls();
            SetModified(true);
        });

    // Enter in any of these fields applies the page; the address maps got the same behaviour
    // through TakeOverGrid.
    TEnterApplies::Install(this, TEnterApplies::Mode::Always,
                           {SpinEditIec101CommonAddr,
                            SpinEditTimeout,
                            SpinEditRetries,
                            SpinEditSuspendTime,
                            IPEdit,
                            PortEdit,
                            SpinEditIec104CommonAddr,
                            SpinEditIecConnectionWait,
                            SpinEditIecAckTimeout,
                            SpinEditIecAckSend,
                            SpinEditIecTestTime,
                            SpinEditIecWindowK,
                            SpinEditIecWindowW,
                            IPEditReserve,
                            PortEditReserve,
                            SpinEditGenTsAddr,
                            SpinEditGenTsVal,
                            SpinEditGenTsPause,
                            SpinEditGenReserveTsAddr,
                            SpinEditGenReserveTsVal,
                            SpinEditGenReserveTsPause,
                            SpinEditPollTime,
                            SpinEditCounterPollTime,
                            SpinEditTS,
                            SpinEditTIT,
                            SpinEditTII,
                            SpinEditGPoll,
                            SpinEditCPoll,
                            SvcGrid});
    // Brings visibility and enabling in line with the initial choices before any link is loaded.
    UpdateControls();
    UpdateGenTsControls();
}

TIecClient* TIecClientFrame::client() const
{
    return FolderObject<TIecClient>();
}

bool TIecClientFrame::isSlave() const
{
    // Item 1, "ПУ", is what the link stores as Slave.
    return ModeGroup->ItemIndex() == 1;
}

bool TIecClientFrame::isLan() const
{
    // Tab 1 is 104, stored as Lan.
    return ProtocolGroup->currentIndex() == 1;
}

quint16 TIecClientFrame::readPort() const
{
    // The field is named with its tab's title only while it lies on the protocol tab not shown.
    const QString label = protocolFieldLabel(PortEdit, kPortLabel);
    try {
        // The range 0 to 65535 fits quint16 exactly.
        return quint16(ReadIntField(PortEdit, label, 0, 65535));
    } catch (const EConvertError&) {
        // The conversion's own message names no field: out of sight, the field is named with its tab.
        if (label == kPortLabel)
            throw;
        // For example, a port of 70000 typed on the 104 tab while the 101 tab is current is
        // refused with the field named together with that tab's title.
        throw Exception(BadFieldValueMessage(label, PortEdit->text(), 0, 65535));
    }
}

QString TIecClientFrame::protocolFieldLabel(const QWidget* field, const QString& label) const
{
    // Only a field on a protocol tab other than the current one gets the tab's title. A field on
    // the shown tab, or outside ProtocolGroup, keeps the plain label.
    const int current = ProtocolGroup->currentIndex();
    for (int i = 0; i < ProtocolGroup->count(); ++i) {
        if (i != current && ProtocolGroup->widget(i)->isAncestorOf(field))
            return GroupFieldLabel(ProtocolGroup->tabText(i), label);
    }
    return label;
}

void TIecClientFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    const TIecClient* const c = client();
    if (!c)
        return;
    // The role and the protocol are set first, because UpdateControls at the end reads both from
    // the controls.
    ModeGroup->SetItemIndex(c->Slave() ? 1 : 0);
    // Loading clears the chosen flags, so only a click after this load counts as a choice.
    m_roleChosen = false;
    m_pollChosen = false;
    // Loading swaps no sizes and marks nothing modified.
    {
        // Blocking the signal keeps currentChanged from running ProtocolGroupChange.
        const QSignalBlocker block(ProtocolGroup);
        ProtocolGroup->setCurrentIndex(c->Lan() ? 1 : 0);
    }
    // Both spins load the same address; m_mirroring makes CommonAddrChange ignore the change
    // signals of the loads.
    m_mirroring = true;
    LoadIntField(SpinEditIec101CommonAddr, c->Addr());
    LoadIntField(SpinEditIec104CommonAddr, c->Addr());
    m_mirroring = false;
    COMPortCB->setCurrentIndex(c->IO());
    LoadIntField(SpinEditTimeout, c->Timeo());
    LoadIntField(SpinEditRetries, c->Retries());
    SetFieldText(*IPEdit, c->IP());
    LoadIntField(PortEdit, c->Port());
    SetFieldText(*IPEditReserve, c->IPReserve());
    LoadIntField(PortEditReserve, c->PortReserve());
    CBReserveConnection->setChecked(c->UseIPReserve());
    // A size the combo has no item for is kept as loaded.
    LoadComboValue(FldCmnCombo, c->FldCmn(), 1);
    LoadComboValue(FldObjCombo, c->FldObj(), 1);
    LoadComboValue(FldCotCombo, c->FldCot(), 1);
    LoadComboValue(FldLnkCombo, c->FldLnk(), 1);
    CheckBoxPollOnStart->setChecked(c->PollOnControllerStart());
    CheckBoxPollOnConnect->setChecked(c->PollOnConnect());
    // The loaded box states are recorded, so that ApplyChanges writes the periodic poll flags only
    // when the user changed a box.
    m_poll->Load(c->PerRefr(), c->PeriodicalyPoll());
    m_counterPoll->Load(c->PerRefrCounter(), c->CounterPeriodicalyPoll());
    m_pollLoadedChecked = m_poll->Checked();
    m_counterPollLoadedChecked = m_counterPoll->Checked();
    RadioGroup1->SetItemIndex(pollChoice(*c));
    AddrMap->LoadMap(c->Map());
    SvcGrid->LoadAddresses({c->AddrState(), c->AddrDgm(), c->AddrErr()});
    // This also records m_loadedQueueRows.
    QueueParamsToControls();
    // The caption names the data-file version of the link's protocol: 12 for 104, 9 for 101.
    GroupBox4->setTitle(Format(kProtocolCaption, c->Lan() ? kIec104Version : kIec101Version));
    // A suspend flag with a time of zero loads unchecked. Apply likewise stores the flag set only
    // with a nonzero time.
    CheckBoxEnableSuspend->setChecked(c->SuspendwoReply() && c->SuspendTime() > 0);
    LoadIntField(SpinEditSuspendTime, c->SuspendTime(), 1000);
    // setChecked emits no clicked signal, so the click handlers are called by hand to enable or
    // grey the suspend time and the outbound grid.
    CheckBoxEnableSuspendClick();
    CheckBoxEnableMasterData->setChecked(c->EnableMasterData());
    CheckBoxEnableMasterDataClick();
    AddrMapFrameOut->LoadMap(c->MapMasterOut());
    // The box that does not show the value of this link is cleared, so that no other link's choice
    // appears in it when the role or the protocol is changed.
    CheckBoxIec104Stop101->setChecked(c->Lan() && c->UseStopIec101());
    CheckBoxStopIec101Poll->setChecked(!c->Lan() && c->Slave() && c->UseStopIec101());
    CheckBoxForceSendAck->setChecked(c->Iec104ForceSendAck());
    CheckBoxDisconnectByAist->setChecked(c->StopIec104ByAIST());
    CheckBoxStopOnIec104Offline->setChecked(c->StopOn104Offline());
    CheckBoxDisconnectByTK113->setChecked(c->StopIec104ByTK113());
    CheckBoxDisconnectByTM800A->setChecked(c->StopIec104ByTM800A());
    CheckBoxGenerateTs->setChecked(c->GenerateTS());
    LoadIntField(SpinEditGenTsAddr, c->GenTSAddr());
    LoadIntField(SpinEditGenTsVal, c->GenTSVal());
    LoadIntField(SpinEditGenTsPause, c->GenTSPause(), 1000);
    CheckBoxGenerateReserveTs->setChecked(c->GenerateReserveTS());
    LoadIntField(SpinEditGenReserveTsAddr, c->GenReserveTSAddr());
    LoadIntField(SpinEditGenReserveTsVal, c->GenReserveTSVal());
    LoadIntField(SpinEditGenReserveTsPause, c->GenReserveTSPause(), 1000);
    CheckBoxRetransmitEI->setChecked(c->RetransmitEI());
    CheckBoxGenerateEIOnReset->setChecked(c->GenerateEIOnReset());
    // The 104 timers and window load last from the link, and visibility then follows the loaded
    // role and protocol.
    Iec104ParamsToControls();
    UpdateControls();
    UpdateGenTsControls();
    CheckBoxTsInversion->setChecked(c->TSInversion());
}

void TIecClientFrame::ApplyChanges()
{
    TIecClient* const c = client();
    if (!c)
        return;
    // The role and the protocol are read from the controls once; every decision below uses these
    // values.
    const bool slave = isSlave();
    const bool lan = isLan();
    // What the page hides for the role and protocol the link holds, the user cannot have changed: a hidden
    // option keeps what the link holds (a controller may send back any bits). Chosen anew, the role or
    // the protocol clears the options it hides.
    const bool sameRole = c->Slave() == slave;
    const bool sameLink = sameRole && c->Lan() == lan;
    // A shown box gives its state. A hidden one keeps the held bit only while the role and the
    // protocol are unchanged, and stores false otherwise. For example, a 104 ПУ link holding
    // ForceSendAck and switched to 101 stores it cleared.
    auto option = [sameLink](const QCheckBox* box, bool held) {
        return box->isHidden() ? sameLink && held : box->isChecked();
    };
    // The reserve TS follows three boxes besides its own and is greyed or hidden where they rule it out: it
    // keeps what the link holds while none of them changed.
    const auto reserveTsBoxes = [this] {
        return std::tuple(CheckBoxGenerateTs->isChecked(), CBReserveConnection->isChecked(),
                          CheckBoxGenerateReserveTs->isChecked());
    };
    // For example, when GenerateTS, the reserve connection and the reserve TS all match what was
    // loaded, and the role and the protocol are unchanged, the reserve TS bit is not rewritten,
    // even where its box is greyed or hidden.
    const bool reserveTsKept = sameLink && reserveTsBoxes() == std::tuple(c->GenerateTS(), c->UseIPReserve(),
                                                                          c->GenerateReserveTS());
    // The addresses iec104.dat holds for a peer the controller connects to.
    const bool connects = lan && slave;
    // Only a link the controller connects to has its IP checked; otherwise FieldText takes the
    // text without validation.
    const QString ip = connects ? ReadIPField(IPEdit, kIPAddressLabel, c->IP()) : FieldText(*IPEdit, c->IP());
    const QString ipReserve =
        connects && CBReserveConnection->isChecked()
            ? ReadIPField(IPEditReserve, GroupFieldLabel(CBReserveConnection->text(), kIPAddressLabel),
                          c->IPReserve())
            : FieldText(*IPEditReserve, c->IPReserve());

    // The role sets two bits of the flag word; a word read back with both or neither keeps them until the
    // role is chosen. The serial channel has no control: it stays as the link holds it.
    if (!sameRole || m_roleChosen)
        c->SetSlave(slave);
    c->SetLan(lan);
    // The spin on the chosen protocol's tab is read; mirroring keeps both spins on the same text.
    c->SetAddr(qint32(ReadIntField(lan ? SpinEditIec104CommonAddr : SpinEditIec101CommonAddr,
                                   QStringLiteral("Адрес устройства"), kIecAddrRange)));
    // iec101.dat holds the answer time-out in 16 bits.
    c->SetTimeo(qint32(ReadIntField(SpinEditTimeout,
                                    protocolFieldLabel(SpinEditTimeout, QStringLiteral("Таймаут ответа")),
                                    kIecTimeoRange)));
    // The retry count is named with its tab when the tab is not shown, like the time-out above.
    c->SetRetries(qint32(ReadIntField(
        SpinEditRetries, protocolFieldLabel(SpinEditRetries, QStringLiteral("Повторы")), kIecRetriesRange)));
    c->SetIP(ip);
    c->SetPort(quint16(readPort()));
    c->SetIPReserve(ipReserve);
    // The reserve port is read, and can be refused, even while the reserve connection is off. Its
    // label is prefixed with the reserve box's text.
    c->SetPortReserve(quint16(
        ReadIntField(PortEditReserve, GroupFieldLabel(CBReserveConnection->text(), kPortLabel), 0, 65535)));
    c->SetUseIPReserve(CBReserveConnection->isChecked());
    c->SetFldCmn(ComboValue(FldCmnCombo, 1));
    c->SetFldObj(ComboValue(FldObjCombo, 1));
    c->SetFldCot(ComboValue(FldCotCombo, 1));
    c->SetFldLnk(ComboValue(FldLnkCombo, 1));
    {
        // A fresh map each time: SaveMap fills it from the grid, and SetMap hands it to the link.
        TAddressMap map;
        AddrMap->SaveMap(map);
        c->SetMap(map);
    }
    // The poll settings belong to the ПУ role. A link turning КП has its periodic polls switched
    // off and both periods zeroed; a КП link that stays КП keeps what it holds.
    if (slave) {
        c->SetPerRefrCounter(m_counterPoll->Period());
        // The periodic flags are written only when the box differs from its state at load.
        if (m_counterPoll->Checked() != m_counterPollLoadedChecked)
            c->SetCounterPeriodicalyPoll(m_counterPoll->Checked());
        c->SetPerRefr(m_poll->Period());
        if (m_poll->Checked() != m_pollLoadedChecked)
            c->SetPeriodicalyPoll(m_poll->Checked());
        c->SetPollOnControllerStart(CheckBoxPollOnStart->isChecked());
        c->SetPollOnConnect(CheckBoxPollOnConnect->isChecked());
        // Both bits read back set show as the first of them; left at that choice, both stay.
        if (m_pollChosen || RadioGroup1->ItemIndex() != pollChoice(*c)) {
            c->SetGeneratePoll(RadioGroup1->ItemIndex() == 2);
            c->SetTransparentPoll(RadioGroup1->ItemIndex() == 1);
        }
        // Read with the same factor of 1000 used at load.
        c->SetSuspendTime(quint32(
            ReadIntField(SpinEditSuspendTime,
                         protocolFieldLabel(SpinEditSuspendTime, QStringLiteral("Приостановка опроса")), 0,
                         0xFFFFFFFFLL, 1000)));
        // Uses the time just stored, so a checked box with a time of 0 stores the flag off.
        c->SetSuspendwoReply(CheckBoxEnableSuspend->isChecked() && c->SuspendTime() > 0);
    } else if (!sameRole) {
        // A link leaving the ПУ role has its periodic polls switched off and both periods cleared.
        c->SetPeriodicalyPoll(false);
        c->SetPerRefr(0);
        c->SetCounterPeriodicalyPoll(false);
        c->SetPerRefrCounter(0);
    }
    // The service channels are 32-bit unsigned numbers.
    c->SetAddrState(SvcGrid->ReadAddress(0));
    c->SetAddrDgm(SvcGrid->ReadAddress(1));
    c->SetAddrErr(SvcGrid->ReadAddress(2));
    // The queue rows are never shown: the queues the link holds stay unless the role they are sized for
    // changes or the rows were changed.
    if (!sameRole || queueRows() != m_loadedQueueRows)
        QueueParamsFromControls();
    // Hidden, which means the КП role, the bit is kept only with an unchanged role and protocol.
    // Shown, it counts only while the box is both enabled and checked.
    c->SetEnableMasterData(CheckBoxEnableMasterData->isHidden() ? sameLink && c->EnableMasterData()
                                                                : CheckBoxEnableMasterData->isEnabled() &&
                                                                      CheckBoxEnableMasterData->isChecked());
    {
        TAddressMap map;
        AddrMapFrameOut->SaveMap(map);
        c->SetMapMasterOut(map);
    }
    // The 104 timers and window are stored whichever protocol is chosen; any of them can refuse.
    Iec104ParamsFromControls();
    // Two boxes share the UseStopIec101 bit: the 104 one, shown for КП, and the 101 one, shown for
    // ПУ. The box of the chosen protocol decides, and it falls back to the held bit when hidden.
    c->SetUseStopIec101(option(lan ? CheckBoxIec104Stop101 : CheckBoxStopIec101Poll, c->UseStopIec101()));
    c->SetIec104ForceSendAck(option(CheckBoxForceSendAck, c->Iec104ForceSendAck()));
    c->SetStopIec104ByAIST(option(CheckBoxDisconnectByAist, c->StopIec104ByAIST()));
    c->SetStopOn104Offline(option(CheckBoxStopOnIec104Offline, c->StopOn104Offline()));
    c->SetStopIec104ByTK113(option(CheckBoxDisconnectByTK113, c->StopIec104ByTK113()));
    c->SetStopIec104ByTM800A(option(CheckBoxDisconnectByTM800A, c->StopIec104ByTM800A()));
    // Kept whatever the protocol: a 101 link keeps what was set while it was 104.
    c->SetGenerateTS(CheckBoxGenerateTs->isChecked());
    // The address, value and pause are read, and can be refused, even while generation is off.
    c->SetGenTSAddr(quint32(ReadIntField(SpinEditGenTsAddr, kGenTsAddrLabel, 0, 0xFFFFFFFFLL)));
    c->SetGenTSVal(ReadIntFieldOf<quint8>(SpinEditGenTsVal, kGenTsValueLabel));
    c->SetGenTSPause(quint32(ReadIntField(SpinEditGenTsPause, kGenTsPauseLabel, 0, 0xFFFFFFFFLL, 1000)));
    // Otherwise the bit is set only when generation, the reserve box and a shown, checked reserve
    // connection all agree.
    if (!reserveTsKept) {
        c->SetGenerateReserveTS(CheckBoxGenerateTs->isChecked() && CheckBoxGenerateReserveTs->isChecked() &&
                                !CBReserveConnection->isHidden() && CBReserveConnection->isChecked());
    }
    // The reserve column has no labels of its own: its refusals name the column with the main one's labels.
    const QString reserve = CheckBoxGenerateReserveTs->text();
    c->SetGenReserveTSAddr(quint32(
        ReadIntField(SpinEditGenReserveTsAddr, GroupFieldLabel(reserve, kGenTsAddrLabel), 0, 0xFFFFFFFFLL)));
    c->SetGenReserveTSVal(
        ReadIntFieldOf<quint8>(SpinEditGenReserveTsVal, GroupFieldLabel(reserve, kGenTsValueLabel)));
    c->SetGenReserveTSPause(quint32(ReadIntField(
        SpinEditGenReserveTsPause, GroupFieldLabel(reserve, kGenTsPauseLabel), 0, 0xFFFFFFFFLL, 1000)));
    c->SetGenerateEIOnReset(option(CheckBoxGenerateEIOnReset, c->GenerateEIOnReset()));
    c->SetRetransmitEI(option(CheckBoxRetransmitEI, c->RetransmitEI()));
    c->SetTSInversion(option(CheckBoxTsInversion, c->TSInversion()));
    // The base apply comes last, after every read has succeeded.
    TPropertyFrame::ApplyChanges();
}

void TIecClientFrame::UpdateControls()
{
    // The ПУ role (isSlave) shows the 101 timing controls, the outbound map and the polls tab; the
    // 104 protocol shows the timer and window tabs.
    const bool master = isSlave();
    const bool lan = isLan();
    for (QWidget* w : m_masterOnly)
        w->setVisible(master);
    CheckBoxEnableMasterData->setVisible(master);
    AddrMapFrameOut->setVisible(master);
    // Tabs 1 and 2 are the time-outs and the message window, shown only for 104.
    PageControl1->setTabVisible(1, lan);
    PageControl1->setTabVisible(2, lan);
    // Showing or hiding a tab of the page is no change of tab by the user.
    m_tabs->Quietly([&] { Pages->setTabVisible(Pages->indexOf(TabSheetPolls), master); });
    CheckBoxIec104Stop101->setVisible(!master && lan);
    CheckBoxStopIec101Poll->setVisible(master && !lan);
    // The channel address size exists only for 101.
    FldLnkCombo->setVisible(!lan);
    LabelChannelAddr->setVisible(!lan);
    CBReserveConnection->setVisible(master && lan);
    GBReserveConnection->setVisible(master && lan);
    CheckBoxForceSendAck->setVisible(master && lan);
    CheckBoxDisconnectByAist->setVisible(lan);
    CheckBoxDisconnectByTK113->setVisible(lan);
    CheckBoxDisconnectByTM800A->setVisible(lan);
    CheckBoxStopOnIec104Offline->setVisible(master && !lan);
    CheckBoxGenerateTs->setVisible(lan);
    GroupBoxGenTs->setVisible(lan);
    // isHidden reads the box's own flag, just set above. isVisible would also be false whenever
    // the tab is not on screen.
    const bool reserveShown = !CBReserveConnection->isHidden();
    for (QWidget* w : std::initializer_list<QWidget*>{CheckBoxGenerateReserveTs, SpinEditGenReserveTsAddr,
                                                      SpinEditGenReserveTsVal, SpinEditGenReserveTsPause,
                                                      LabelGenReserveTs})
        w->setVisible(reserveShown);
    CheckBoxRetransmitEI->setVisible(master);
    CheckBoxGenerateEIOnReset->setVisible(!master);
    // For ПУ the inbound map reads МЭК then ВАК; for КП it reads ВАК then МЭК.
    AddrMap->SetColumnTitle(0, master ? kIec : kIah);
    AddrMap->SetColumnTitle(1, master ? kIah : kIec);
    // The reserve group follows its box's checked state even while hidden.
    const bool reserve = CBReserveConnection->isChecked();
    GBReserveConnection->setEnabled(reserve);
    SetControlEnabled(IPEditReserve, reserve);
    SetControlEnabled(PortEditReserve, reserve);
}

void TIecClientFrame::UpdateGenTsControls()
{
    const bool gen = CheckBoxGenerateTs->isChecked();
    for (VclSpinEdit* spin : {SpinEditGenTsAddr, SpinEditGenTsVal, SpinEditGenTsPause})
        SetControlEnabled(spin, gen);
    // The reserve TS box is usable only with generation on and a shown, checked reserve
    // connection. Its spins also need the box enabled and checked.
    CheckBoxGenerateReserveTs->setEnabled(gen && !CBReserveConnection->isHidden() &&
                                          CBReserveConnection->isChecked());
    const bool reserve = CheckBoxGenerateReserveTs->isEnabled() && CheckBoxGenerateReserveTs->isChecked();
    for (VclSpinEdit* spin : {SpinEditGenReserveTsAddr, SpinEditGenReserveTsVal, SpinEditGenReserveTsPause})
        SetControlEnabled(spin, reserve);
}

void TIecClientFrame::IPEditChange()
{
    SetModified(true);
    UpdateControls();
    UpdateGenTsControls();
}

void TIecClientFrame::OnModify()
{
    SetModified(true);
}

void TIecClientFrame::ProtocolGroupChange()
{
    SetModified(true);
    // Switching to 101 while the sizes are exactly 104's (2, 3, 2, 1 bytes) sets 101's 1, 2, 1, 1,
    // and the reverse. Sizes the user set to anything else are left alone.
    if (!isLan() && IsIec104FieldSizes())
        SetFieldSizes(1, 2, 1, 1);
    else if (isLan() && IsIec101FieldSizes())
        SetFieldSizes(2, 3, 2, 1);
    UpdateControls();
    UpdateGenTsControls();
}

void TIecClientFrame::CommonAddrChange(VclSpinEdit* changed, VclSpinEdit* other)
{
    // The flag is set while a mirror or a load writes, so the other spin's change signal returns
    // here at once.
    if (m_mirroring)
        return;
    // The other spin shows the text as it stands, a value beyond the limits included: whichever spin the
    // apply reads holds what the user typed.
    m_mirroring = true;
    other->SetText(changed->Text());
    m_mirroring = false;
    SetModified(true);
}

void TIecClientFrame::CheckBoxEnableSuspendClick()
{
    SetControlEnabled(SpinEditSuspendTime, CheckBoxEnableSuspend->isChecked());
    SetModified(true);
}

void TIecClientFrame::CheckBoxEnableMasterDataClick()
{
    // The outbound grid is greyed while the box is off, but its rows are still saved on apply.
    SetControlEnabled(AddrMapFrameOut->Grid(), CheckBoxEnableMasterData->isChecked());
    SetModified(true);
}

void TIecClientFrame::ComboBoxTSChange(QComboBox* combo)
{
    // Red text marks a bad count; nothing is refused until apply.
    SetRedText(combo, !isQueueCount(combo->currentText()));
    SetModified(true);
}

bool TIecClientFrame::IsIec101FieldSizes() const
{
    // Items 0, 1, 0, 0 mean 1, 2, 1 and 1 bytes.
    return FldCmnCombo->currentIndex() == 0 && FldObjCombo->currentIndex() == 1 &&
           FldCotCombo->currentIndex() == 0 && FldLnkCombo->currentIndex() == 0;
}

bool TIecClientFrame::IsIec104FieldSizes() const
{
    // Items 1, 2, 1, 0 mean 2, 3, 2 and 1 bytes.
    return FldCmnCombo->currentIndex() == 1 && FldObjCombo->currentIndex() == 2 &&
           FldCotCombo->currentIndex() == 1 && FldLnkCombo->currentIndex() == 0;
}

void TIecClientFrame::SetFieldSizes(int cmn, int obj, int cot, int lnk)
{
    // The arguments are byte counts, and the combos are indexed from 0.
    FldCmnCombo->setCurrentIndex(cmn - 1);
    FldObjCombo->setCurrentIndex(obj - 1);
    FldCotCombo->setCurrentIndex(cot - 1);
    FldLnkCombo->setCurrentIndex(lnk - 1);
}

namespace {

// The queue combo's text for a count: "Все" for no limit.
QString queueCountText(qint16 maxPopCount)
{
    // -1 stands for all; any other count, for example 5, shows as its digits.
    return maxPopCount == -1 ? kAll : QString::number(maxPopCount);
}

} // namespace

void TIecClientFrame::ResetQueueParams()
{
    // The rows follow queue type order: type t goes to row t - 1.
    QComboBox* const combos[] = {ComboBoxTS, ComboBoxTIT, ComboBoxTII, ComboBoxGPoll, ComboBoxCPoll};
    VclSpinEdit* const spins[] = {SpinEditTS, SpinEditTIT, SpinEditTII, SpinEditGPoll, SpinEditCPoll};
    // The rows' defaults do not depend on the role, only the sizes do.
    TQueueParams defaults;
    defaults.setDefaults(false);
    // The texts are fresh defaults, so their red flags are cleared.
    for (int row = 0; row < 5; ++row) {
        combos[row]->setEditText(queueCountText(defaults[row]->MaxPopCount()));
        SetRedText(combos[row], false);
        spins[row]->SetValue(defaults[row]->DataClass());
    }
}

void TIecClientFrame::QueueParamsToControls()
{
    // Resetting first means a queue type the link does not hold keeps its default row.
    ResetQueueParams();
    QComboBox* const combos[] = {ComboBoxTS, ComboBoxTIT, ComboBoxTII, ComboBoxGPoll, ComboBoxCPoll};
    VclSpinEdit* const spins[] = {SpinEditTS, SpinEditTIT, SpinEditTII, SpinEditGPoll, SpinEditCPoll};
    const TQueueParams& params = client()->QueueParams();
    for (int i = 0; i < params.Count(); ++i) {
        const TQueueParam& p = *params[i];
        const int row = int(p.QueueType()) - 1;
        // Queue types outside 1 to 5 have no row and are skipped.
        if (row < 0 || row >= 5)
            continue;
        LoadIntField(spins[row], p.DataClass());
        combos[row]->setEditText(queueCountText(p.MaxPopCount()));
    }
    // ApplyChanges compares this snapshot with the rows to tell whether the user changed any of
    // them.
    m_loadedQueueRows = queueRows();
}

QStringList TIecClientFrame::queueRows() const
{
    // The combo texts come first, then the spin texts; the list serves only for that comparison.
    QStringList rows;
    for (const QComboBox* combo : {ComboBoxTS, ComboBoxTIT, ComboBoxTII, ComboBoxGPoll, ComboBoxCPoll})
        rows << combo->currentText();
    for (const VclSpinEdit* spin : {SpinEditTS, SpinEditTIT, SpinEditTII, SpinEditGPoll, SpinEditCPoll})
        rows << spin->Text();
    return rows;
}

void TIecClientFrame::QueueParamsFromControls()
{
    const QComboBox* const combos[] = {ComboBoxTS, ComboBoxTIT, ComboBoxTII, ComboBoxGPoll, ComboBoxCPoll};
    const VclSpinEdit* const spins[] = {SpinEditTS, SpinEditTIT, SpinEditTII, SpinEditGPoll, SpinEditCPoll};
    // The queues a link starts with for the role chosen, with the count and class of each row.
    TQueueParams params;
    // The link's queue list is replaced as a whole: the defaults for the chosen role, with each
    // row's class and count written into entries 0 to 4.
    params.setDefaults(isSlave());
    for (int row = 0; row < 5; ++row) {
        TQueueParam& p = *params[row];
        p.SetDataClass(ReadIntFieldOf<qint16>(spins[row], QStringLiteral("Класс данных")));
        const QString text = combos[row]->currentText();
        // "все" in any letter case stores -1. Any other text must be an integer from -32768 to
        // 32767; for example, 10 stores 10.
        p.SetMaxPopCount(text.compare(QStringLiteral("все"), Qt::CaseInsensitive) == 0
                             ? qint16(-1)
                             : qint16(ReadIntText(text, QStringLiteral("Количество данных"), -32768, 32767)));
    }
    // Called only from ApplyChanges, after its check that a link is bound.
    client()->SetQueueParams(params);
}

void TIecClientFrame::Iec104ParamsToControls()
{
    // Called only from SetFolder, after its check that a link is bound.
    const TIecClient* const c = client();
    LoadIntField(SpinEditIecConnectionWait, c->IecConnectionWait());
    LoadIntField(SpinEditIecTestTime, c->IecTestTime());
    LoadIntField(SpinEditIecAckTimeout, c->IecAckReceiveTimeout());
    LoadIntField(SpinEditIecAckSend, c->IecAckSendTime());
    LoadIntField(SpinEditIecWindowK, c->IecMaxSendK());
    LoadIntField(SpinEditIecWindowW, c->IecMaxReceiveW());
}

void TIecClientFrame::Iec104ParamsFromControls()
{
    TIecClient* const c = client();
    // T0, T1 and T3 are one byte each in iec104.dat, as are K and W.
    c->SetIecConnectionWait(
        quint8(ReadIntField(SpinEditIecConnectionWait, QStringLiteral("Ожидание соединения (T0)"), 1, 255)));
    c->SetIecTestTime(
        quint8(ReadIntField(SpinEditIecTestTime, QStringLiteral("Тестирование соединения (T3)"), 1, 255)));
    c->SetIecAckReceiveTimeout(
        quint8(ReadIntField(SpinEditIecAckTimeout, QStringLiteral("Ожидание квитанции (T1)"), 1, 255)));
    // T2 is stored in 32 bits, up to 0xFFFFFFFF.
    c->SetIecAckSendTime(quint32(
        ReadIntField(SpinEditIecAckSend, QStringLiteral("Отправка квитанции (T2)"), 0, 0xFFFFFFFFLL)));
    // K and W are each read as one byte, from 0 to 255.
    c->SetIecMaxSendK(
        quint8(ReadIntField(SpinEditIecWindowK, QStringLiteral("Число отправленных сообщений (K)"), 0, 255)));
    c->SetIecMaxReceiveW(
        quint8(ReadIntField(SpinEditIecWindowW, QStringLiteral("Число принятых сообщений (W)"), 0, 255)));
}
