/*
 * Edits the AIST protocol block of the controller the folder stands for, on three tabs: mode,
 * timing and the two address maps as text, then the service-channel grid, then an extra switch.
 * SetFolder copies the model into the controls and records, for each map, the text shown and which
 * entry each line showed. ApplyChanges writes the controls back, keeping lines left as shown as
 * their held entries and parsing only the others. The controls' signals set the modified flag, and
 * m_loading keeps the filling of the memos from counting as an edit.
 */
#include "pages/aistpropertyframe.h"

#include "editor/gridhooks.h"
#include "editor/refusedcontrol.h"
#include "editor/showntext.h"
#include "editor/unchangedrows.h"
#include "model/aist.h"
#include "model/sysutils.h"
#include "model/tervix.h"
#include "pages/enterapplies.h"
#include "pages/intfield.h"
#include "pages/pagelayout.h"
#include "pages/svcgrid.h"
#include "pages/vclspinedit.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace {

const QString kChannelAddress = QStringLiteral("ВАК");
const QString kNoColon = QStringLiteral("Не найдено \":\"");
const QString kNoEquals = QStringLiteral("Не найдено \"=\"");
const QString kBadType = QStringLiteral("Неверный тип записи \"%s\"");
const QString kBitNotAllowed = QStringLiteral("Для типа %s не допустимо указание бита");
const QString kBadFlag = QStringLiteral("Неверный флаг \"%s\"");
const QString kBadAistAddress = QStringLiteral("Неверный адрес АИСТ \"%s\"");
const QString kBadBit = QStringLiteral("Неверный номер бита \"%s\"");
const QString kBitLine = QStringLiteral("S: %d.%d = %s");
const QString kWordLine = QStringLiteral("T: %d = %s");
const QString kConversionFlag = QStringLiteral(", R%d");
const QStringList kHelp = {
    QStringLiteral("Формат записи:"),
    QStringLiteral("S: Адрес_АИСТ.Бит = Адрес [, I]"),
    QStringLiteral("T: Адрес_АИСТ = Адрес [, Rn]"),
    QStringLiteral("Адрес_АИСТ - от 0 до 240, "),
    QStringLiteral("Бит - от 1 до 8"),
    QStringLiteral("Адрес - ВАК (внутренний адрес канала), от 1 до 65535"),
    QString(),
    QStringLiteral("I - инверсия;"),
    QStringLiteral("Rn - преобразование, n - номер преобразования."),
    QString(),
    QStringLiteral("Примеры:"),
    QStringLiteral("S: 1 = 2000"),
    QStringLiteral("S: 2.1 = 1:S:1"),
    QStringLiteral("T: 3 = 1:T:1, R1"),
    QStringLiteral("T: 4 = 1000, R2"),
};

// An AIST address (0..255) or a bit (0..8) as typed: the strict conversion first, then the range.
quint8 entryNumber(const QString& text, int max, const QString& rangeMessage)
{
    // For a bit with max 8, "9" is refused with a message naming "9", while "0" passes and reads
    // the same as no bit at all, so "S: 2.0 = 5" gives the entry of "S: 2 = 5".
    const qint32 value = StrToInt(text);
    if (value < 0 || value > max)
        throw Exception(Format(rangeMessage, text));
    return quint8(value);
}

QPlainTextEdit* newMemo(QWidget* parent, const char* name)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(QString::fromLatin1(name));
    // One entry per visual line: a long entry scrolls sideways instead of wrapping.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Courier New where there is one, else the desktop's fixed-width font.
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    if (!QFontInfo(font).fixedPitch())
        font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    memo->setFont(font);
    return memo;
}

} // namespace

TAistPropertyFrame::TAistPropertyFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("AistPropertyFrame"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    auto* mainTab = new QWidget;
    mainTab->setObjectName(QStringLiteral("TabSheet1"));
    auto* serviceTab = new QWidget;
    serviceTab->setObjectName(QStringLiteral("TabSheet2"));
    auto* extraTab = new QWidget;
    extraTab->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(mainTab, QStringLiteral("Основные параметры"));
    PageControl1->addTab(serviceTab, QStringLiteral("Сервисные каналы"));
    PageControl1->addTab(extraTab, QStringLiteral("Дополнительно"));

    SpinEditRecvTimeout = NewSpinEdit(mainTab, "SpinEditRecvTimeout", 10, 65535, 10);
    SpinEditMaxParamTx = NewSpinEdit(mainTab, "SpinEditMaxParamTx", 2, 31, 2);
    auto* mode = new QGroupBox(QStringLiteral("Режим"), mainTab);
    mode->setObjectName(QStringLiteral("GroupBox1"));
    ServerCheck = new QRadioButton(QStringLiteral("Передача"), mode);
    ServerCheck->setObjectName(QStringLiteral("ServerCheck"));
    ClientCheck = new QRadioButton(QStringLiteral("Прослушка"), mode);
    ClientCheck->setObjectName(QStringLiteral("ClientCheck"));
    RadioButtonBoth = new QRadioButton(QStringLiteral("Прием и передача"), mode);
    RadioButtonBoth->setObjectName(QStringLiteral("RadioButtonBoth"));
    auto* modes = new QHBoxLayout(mode);
    for (QRadioButton* radio : {ServerCheck, ClientCheck, RadioButtonBoth})
        modes->addWidget(radio);
    modes->addStretch(1);

    // The "<-" label heads Memo, which holds AddressMap; the "->" label heads MemoRecv, which
    // holds AddressMapRecv.
    LabelICAtoAIST =
        new QLabel(Format(QStringLiteral("%s <- %s"), QStringLiteral("АИСТ"), kChannelAddress), mainTab);
    LabelICAtoAIST->setObjectName(QStringLiteral("LabelICAtoAIST"));
    LabelAISTtoICA =
        new QLabel(Format(QStringLiteral("%s -> %s"), QStringLiteral("АИСТ"), kChannelAddress), mainTab);
    LabelAISTtoICA->setObjectName(QStringLiteral("LabelAISTtoICA"));
    Memo = newMemo(mainTab, "Memo");
    MemoRecv = newMemo(mainTab, "MemoRecv");
    Memo2 = new QPlainTextEdit(mainTab);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setPlainText(kHelp.join(u'\n'));
    // The help wraps its longer lines: the page keeps the width of the window's page area.
    Memo2->setFixedWidth(250);
    Memo2->setMinimumHeight(300);
    for (QPlainTextEdit* memo : {Memo, MemoRecv})
        memo->setMinimumSize(170, 240);

    auto* fields = new QGridLayout;
    fields->addWidget(NewCaption(QStringLiteral("Таймаут связи"), SpinEditRecvTimeout, mainTab), 0, 0);
    fields->addWidget(SpinEditRecvTimeout, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("мс"), mainTab), 0, 2);
    fields->addWidget(NewCaption(QStringLiteral("Максимальное кол-во каналов в исходящей посылке:"),
                                 SpinEditMaxParamTx, mainTab),
                      1, 0);
    fields->addWidget(SpinEditMaxParamTx, 1, 1);
    fields->addWidget(mode, 2, 0, 1, 3);
    fields->setColumnMinimumWidth(1, 90);
    fields->setColumnStretch(3, 1);
    SpinEditRecvTimeout->SetIncrement(500);
    auto* maps = new QGridLayout;
    maps->addWidget(LabelICAtoAIST, 0, 0);
    maps->addWidget(Memo, 1, 0);
    maps->addWidget(LabelAISTtoICA, 0, 1);
    maps->addWidget(MemoRecv, 1, 1);
    maps->addWidget(Memo2, 1, 2);
    maps->setRowStretch(1, 1);
    auto* main = new QVBoxLayout(mainTab);
    main->addLayout(fields);
    main->addLayout(maps, 1);

    SvcGrid = new TSvcGrid(serviceTab);
    SvcGrid->SetHeaders(QStringLiteral("     НАИМЕНОВАНИЕ"), QStringLiteral("   ") + kChannelAddress);
    SvcGrid->SetColumnWidths(130, 80);
    LabelIAH = new QLabel(QStringLiteral("ВАК - внутренний адрес канала"), serviceTab);
    LabelIAH->setObjectName(QStringLiteral("LabelIAH"));
    auto* service = new QVBoxLayout(serviceTab);
    service->addWidget(new QLabel(QStringLiteral("Адреса сервисных каналов:"), serviceTab));
    service->addWidget(SvcGrid, 0, Qt::AlignLeft);
    service->addWidget(LabelIAH);
    service->addStretch(1);

    CheckBoxListenOnIEC104 = NewCheckBox(extraTab, "CheckBoxListenOnIEC104",
                                         QStringLiteral("Запуск/останов передачи по командам Сервера"));
    auto* extra = new QVBoxLayout(extraTab);
    extra->addWidget(CheckBoxListenOnIEC104);
    extra->addStretch(1);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Протокол АИСТ"), this));
    content->addWidget(PageControl1, 1);
    SetStandardLayout(content);

    // A mode change marks the page modified and enables the memos for the new mode.
    for (QRadioButton* radio : {ServerCheck, ClientCheck, RadioButtonBoth})
        connect(radio, &QRadioButton::clicked, this, [this] { MemoChange(); });
    // fillMemo sets the memo's text and so fires textChanged; m_loading, set around it in
    // SetFolder, keeps that load from marking the page modified.
    for (QPlainTextEdit* memo : {Memo, MemoRecv})
        connect(memo, &QPlainTextEdit::textChanged, this, [this] {
            if (!m_loading)
                OnChange();
        });
    for (VclSpinEdit* spin : {SpinEditRecvTimeout, SpinEditMaxParamTx})
        connect(spin, &VclSpinEdit::changed, this, [this] { OnChange(); });
    connect(CheckBoxListenOnIEC104, &QCheckBox::clicked, this, [this] { OnModify(); });
    // A service cell counts as changed only when its text differs from what the editor opened with,
    // letter case aside.
    SvcGrid->Hooks()->SetOnGetEditText(
        [this](const QModelIndex&, const QString& text) { m_svcEditText = text; });
    connect(SvcGrid, &TSvcGrid::cellEdited, this, [this](int, const QString& text) {
        if (!SameText(text, m_svcEditText))
            OnChange();
    });
    TEnterApplies::Install(this, TEnterApplies::Mode::Always, {SpinEditRecvTimeout, SvcGrid});
}

TTervix* TAistPropertyFrame::tervix() const
{
    return FolderObject<TTervix>();
}

// A bit entry with address 2, bit 1, source "1:S:1", inverted gives "S: 2.1 = 1:S:1, I"; a word
// entry whose conversion has the integer value 1 gives "T: 3 = 1:T:1, R1", the same "R%d" form
// ParseEntry matches. A comment follows a tab and an apostrophe, which ParseEntry splits off
// first.
QString TAistPropertyFrame::EntryToText(const TAistAddressEntry& entry)
{
    QString line;
    switch (entry.SourceType()) {
    case AistSourceBit:
        line = Format(kBitLine, entry.AistAddress(), entry.AistBit(), entry.Source());
        if (entry.Conversion() == AistConversionInvert)
            line += QStringLiteral(", I");
        break;
    case AistSourceWord:
        line = Format(kWordLine, entry.AistAddress(), entry.Source());
        if (entry.Conversion() != AistConversionNone)
            line += Format(kConversionFlag, int(entry.Conversion()));
        break;
    default:
        // Kinds with no line form give no line; MemoText skips them and parseMemo appends them
        // back from the held map.
        return QString();
    }
    if (!entry.Comment().isEmpty())
        line += QStringLiteral("\t'") + entry.Comment();
    return line;
}

void TAistPropertyFrame::ParseEntry(const QString& line, TAistAddressEntry& entry)
{
    // The comment is cut at the first apostrophe before any other split, so an apostrophe anywhere
    // in the source or flag starts the comment.
    QString text = line;
    const qsizetype mark = text.indexOf(u'\'');
    if (mark >= 0) {
        entry.SetComment(text.mid(mark + 1));
        text.truncate(mark);
    }

    // Only the first colon splits off the type, so colons in the source survive: in "S: 2.1 =
    // 1:S:1" the type is "S", the address "2.1", meaning bit 1 of AIST address 2, and the source
    // "1:S:1".
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        throw Exception(kNoColon);
    const QString type = text.left(colon);
    bool bitType = false;
    if (SameText(type, QStringLiteral("S")))
        bitType = true;
    else if (!SameText(type, QStringLiteral("T")))
        throw Exception(Format(kBadType, QuotedText(type)));
    entry.SetSourceType(bitType ? AistSourceBit : AistSourceWord);

    const QString rest = text.mid(colon + 1);
    const qsizetype equals = rest.indexOf(u'=');
    if (equals < 0)
        throw Exception(kNoEquals);
    const QString address = Trim(rest.left(equals));
    const qsizetype dot = address.indexOf(u'.');
    const QString addressText = dot >= 0 ? address.left(dot) : address;
    entry.SetAistAddress(entryNumber(addressText, 255, kBadAistAddress));
    // Without a dot the bit is 0, the value that both S lines without a bit and every T line
    // carry.
    entry.SetAistBit(dot >= 0 ? entryNumber(address.mid(dot + 1), 8, kBadBit) : 0);
    if (entry.AistBit() != 0 && !bitType)
        throw Exception(Format(kBitNotAllowed, QuotedText(type)));

    const QString source = Trim(rest.mid(equals + 1));
    // Everything after the first comma is one flag, trimmed; "S: 1 = 5, I" inverts, "T: 4 = 1000,
    // R2" picks conversion 2, and an empty flag leaves the entry's conversion as it came in.
    const qsizetype comma = source.indexOf(u',');
    entry.SetSource(Trim(comma >= 0 ? source.left(comma) : source));
    const QString flag = comma >= 0 ? Trim(source.mid(comma + 1)) : QString();
    if (flag.isEmpty())
        return;
    if (bitType && SameText(flag, QStringLiteral("I"))) {
        entry.SetConversion(AistConversionInvert);
        return;
    }
    if (!bitType) {
        const TAistConversion conversions[] = {AistConversion1, AistConversion2, AistConversion3,
                                               AistConversion4};
        for (const TAistConversion conversion : conversions) {
            if (SameText(flag, Format(QStringLiteral("R%d"), int(conversion)))) {
                entry.SetConversion(conversion);
                return;
            }
        }
    }
    // Reached by any other flag and by a flag of the other kind, such as "S: 1 = 5, R1" or "T: 1 =
    // 5, I".
    throw Exception(Format(kBadFlag, QuotedText(flag)));
}

QString TAistPropertyFrame::MemoText(const TAistAddressMap& map)
{
    QStringList lines;
    for (int i = 0; i < map.Count(); ++i) {
        const QString line = EntryToText(*map.Items(i));
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(u'\n');
}

// shown.Text is read back from the memo after SetMemoText, so it is what the memo holds and what
// parseMemo later compares against. LineEntries maps each line to its map index: entries bit, sum,
// word give two lines and LineEntries {0, 2}.
void TAistPropertyFrame::fillMemo(QPlainTextEdit* memo, const TAistAddressMap& map, TShownMap& shown)
{
    SetMemoText(*memo, MemoText(map));
    shown.Held.Assign(map);
    shown.Text = memo->toPlainText();
    shown.LineEntries.clear();
    // Only entries with a line are listed, in map order, matching the order MemoText writes them.
    for (int i = 0; i < map.Count(); ++i) {
        if (!EntryToText(*map.Items(i)).isEmpty())
            shown.LineEntries.push_back(i);
    }
    // A line break within an entry's text leaves the lines saying nothing of their entries.
    if (qsizetype(shown.LineEntries.size()) != shown.Text.split(u'\n').size())
        shown.LineEntries.clear();
}

void TAistPropertyFrame::parseMemo(const QPlainTextEdit* memo, const TShownMap& shown, TAistAddressMap& map)
{
    // Also a memo that shows a line cut, which cannot be edited.
    const QString text = memo->toPlainText();
    // Text left exactly as shown gives back the held entries, including the kinds without a line
    // form, with no parsing.
    if (text == shown.Text) {
        map.Assign(shown.Held);
        return;
    }
    // The result is built apart and assigned to map only at the end, so a refused line leaves map
    // as it was.
    TAistAddressMap parsed;
    const QStringList lines = text.split(u'\n');
    // UnchangedRows gives, for each current line, the shown line it matches or a negative value;
    // it is indexed by current line number below. With LineEntries cleared, no line counts as
    // unchanged and every non-blank line is parsed.
    const std::vector<int> unchanged = UnchangedRows(shown.Text.split(u'\n'), lines);
    for (int number = 0; number < lines.size(); ++number) {
        const int shownLine = unchanged[size_t(number)];
        if (shownLine >= 0 && size_t(shownLine) < shown.LineEntries.size()) {
            // A matched line copies its held entry, so the line is not parsed.
            parsed.Add()->Assign(*shown.Held.Items(shown.LineEntries[size_t(shownLine)]));
            continue;
        }
        QString line = lines[number];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Blank lines are skipped, so empty lines between entries are allowed.
        if (Trim(line).isEmpty())
            continue;
        try {
            ParseEntry(line, *parsed.Add());
        } catch (...) {
            // The refused line comes into sight selected.
            auto* refused = const_cast<QPlainTextEdit*>(memo);
            ShowRefusedControl(refused);
            // The blocks of a plain text document follow its newline-separated lines, so the block
            // number is the line index; the cursor starts at the block's start and the move keeps
            // the anchor, selecting the whole line.
            QTextCursor cursor(refused->document()->findBlockByNumber(number));
            cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
            refused->setTextCursor(cursor);
            throw;
        }
    }
    // Entries without a line form stay, after the typed ones.
    for (int i = 0; i < shown.Held.Count(); ++i) {
        const TAistAddressEntry* entry = shown.Held.Items(i);
        // These kinds are told apart the same way as in EntryToText's default case.
        if (entry->SourceType() != AistSourceBit && entry->SourceType() != AistSourceWord)
            parsed.Add()->Assign(*entry);
    }
    map.Assign(parsed);
}

void TAistPropertyFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    TTervix* const tervix = this->tervix();
    // Without a controller the controls keep what they showed.
    if (!tervix)
        return;
    const TAist& aist = tervix->Aist();
    switch (aist.Mode()) {
    case AistModeServer:
        ServerCheck->setChecked(true);
        break;
    case AistModeClient:
        ClientCheck->setChecked(true);
        break;
    // Any other mode shows as "Прием и передача", which ApplyChanges writes back as
    // AistModeClientServer.
    default:
        RadioButtonBoth->setChecked(true);
        break;
    }
    m_loading = true;
    fillMemo(Memo, aist.AddressMap(), m_shownMap);
    fillMemo(MemoRecv, aist.AddressMapRecv(), m_shownMapRecv);
    m_loading = false;
    m_heldLinkState = aist.LinkStateIecAddr();
    m_heldLinkStateEnabled = aist.LinkStateIecAddrEnabled();
    // Example: a held address 100, switched off, shows as 0; left at 0, it is applied back as 100,
    // switched off.
    SvcGrid->LoadAddresses({aist.LinkStateIecAddrEnabled() ? aist.LinkStateIecAddr() : 0,
                            aist.DgmCounterIecAddr(), aist.ErrCounterIecAddr()});
    m_shownLinkState = SvcGrid->CellText(0);
    LoadIntField(SpinEditRecvTimeout, aist.ReceiveTimeout());
    // Called once the mode radio is set, so the memos' enabled state follows the loaded mode.
    updateMemos();
    LoadIntField(SpinEditMaxParamTx, aist.MaxParamTx());
    CheckBoxListenOnIEC104->setChecked(aist.ListenOnIec104());
    // Last, so that whatever the loads above set, the page starts unmodified.
    SetModified(false);
}

void TAistPropertyFrame::ApplyChanges()
{
    TTervix* const tervix = this->tervix();
    if (!tervix)
        return;
    TAist& aist = tervix->Aist();
    aist.SetMode(ServerCheck->isChecked()   ? AistModeServer
                 : ClientCheck->isChecked() ? AistModeClient
                                            : AistModeClientServer);
    // A refused line raises out of here and the later fields stay unwritten; what was set before
    // stays.
    parseMemo(Memo, m_shownMap, aist.AddressMap());
    parseMemo(MemoRecv, m_shownMapRecv, aist.AddressMapRecv());
    // Letter case alone is no edit of the cell, as for the page's changed flag.
    if (SameText(SvcGrid->CellText(0), m_shownLinkState)) {
        aist.SetLinkStateIecAddr(m_heldLinkState);
        aist.SetLinkStateIecAddrEnabled(m_heldLinkStateEnabled);
    } else {
        const quint32 linkState = SvcGrid->ReadAddress(0);
        aist.SetLinkStateIecAddr(linkState);
        aist.SetLinkStateIecAddrEnabled(linkState != 0);
    }
    aist.SetDgmCounterIecAddr(SvcGrid->ReadAddress(1));
    aist.SetErrCounterIecAddr(SvcGrid->ReadAddress(2));
    aist.SetReceiveTimeout(ReadIntFieldOf<quint32>(SpinEditRecvTimeout, QStringLiteral("Таймаут связи")));
    aist.SetMaxParamTx(ReadIntFieldOf<quint8>(
        SpinEditMaxParamTx, QStringLiteral("Максимальное кол-во каналов в исходящей посылке")));
    aist.SetListenOnIec104(CheckBoxListenOnIEC104->isChecked());
    TPropertyFrame::ApplyChanges();
    // Stored: an address typed over the held one is what the cell now stands for.
    m_heldLinkState = aist.LinkStateIecAddr();
    m_heldLinkStateEnabled = aist.LinkStateIecAddrEnabled();
    m_shownLinkState = SvcGrid->CellText(0);
}

void TAistPropertyFrame::updateMemos()
{
    // "Передача" enables Memo only, "Прием и передача" enables both, and "Прослушка" enables
    // neither.
    const bool both = RadioButtonBoth->isChecked();
    SetControlEnabled(Memo, ServerCheck->isChecked() || both);
    SetControlEnabled(MemoRecv, both);
}

void TAistPropertyFrame::MemoChange()
{
    SetModified(true);
    updateMemos();
}

void TAistPropertyFrame::OnChange()
{
    SetModified(true);
    updateMemos();
}

// The checkbox does not bear on the memos, so there is no updateMemos here.
void TAistPropertyFrame::OnModify()
{
    SetModified(true);
}
