/*
 * Edits a client subscription in one of two forms: a range (supplier start address, count and
 * target start address in spin edits, written back on Apply) or an address map shown in a table
 * through TClientMapModel, which reads and writes the subscription's map directly. The model looks
 * up the map through a callback on every use and keeps its own row count, so the rows the view was
 * told about stay consistent with what it asks for. Refused cell edits are reported through a
 * queued call that runs after the editor's commit. The two link labels switch between the forms.
 * Map edits mark the config frame modified, while spin edits mark only this page.
 */
#include "pages/clientsubscrframe.h"

#include "editor/application.h"
#include "editor/configframe.h"
#include "editor/refusedcontrol.h"
#include "editor/showntext.h"
#include "model/addressmap.h"
#include "model/servers.h"
#include "model/sysutils.h"
#include "pages/intfield.h"
#include "pages/linklabel.h"
#include "pages/messages.h"
#include "pages/objectbuttons.h"
#include "pages/pagelayout.h"
#include "pages/vclspinedit.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Kind handed to AddChildObject when the add button (Button1) is clicked.
constexpr int kClientSubscrKind = 9;
// Upper bound of the range spins and of the values ApplyChanges reads; it is the largest quint16,
// so the quint16 casts there keep every accepted value.
constexpr int kMaxWord = 65535;

const QString kColumnTitles[] = {QStringLiteral("Адрес"), QStringLiteral("Разряд"),
                                 QStringLiteral("Источник данных")};
// Field label used when a typed bit number is refused in setData.
const QString kBitLabel = QStringLiteral("Разряд");
// Both groups of a range have a start address: a refusal names the group too.
const QString kSupplierGroup = QStringLiteral("Поставщик данных");
const QString kTargetGroup = QStringLiteral("Текущее устройство");
const QString kSupplierStartLabel = GroupFieldLabel(kSupplierGroup, QStringLiteral("Начальный адрес"));
const QString kTargetStartLabel = GroupFieldLabel(kTargetGroup, QStringLiteral("Начальный адрес"));
// Source text of each generated map entry: supplier word, then bit; for example word 100 and bit 3
// give "100.3".
const QString kSourceFormat = QStringLiteral("%d.%d");

} // namespace

// The begin/end reset pair makes views drop every index before the row count is re-read from the
// map. With no map bound, the model has zero rows.
void TClientMapModel::Reset()
{
    beginResetModel();
    const TAddressMap* m = map();
    m_rows = m ? m->Count() : 0;
    endResetModel();
}

// Removes one entry and tells the view about it. The row count is taken from the map again inside
// the begin/end pair.
void TClientMapModel::RemoveEntry(int row)
{
    TAddressMap* m = map();
    // The row must exist both in the map and among the rows announced to the view; otherwise
    // nothing is deleted and no signal is sent.
    if (!m || row < 0 || row >= m->Count() || row >= m_rows)
        return;
    beginRemoveRows({}, row, row);
    m->Delete(row);
    m_rows = m->Count();
    endRemoveRows();
}

// Adds one entry at the end. It does nothing when the map's count no longer equals the announced
// rows (the map changed without Reset), because the insert would be announced at the wrong
// position. For example, with 5 entries and m_rows 5, the new row is announced as row 5.
void TClientMapModel::AppendEntry()
{
    TAddressMap* m = map();
    if (!m || m->Count() != m_rows)
        return;
    const int row = m->Count();
    beginInsertRows({}, row, row);
    m->Add();
    m_rows = m->Count();
    endInsertRows();
}

int TClientMapModel::rowCount(const QModelIndex& parent) const
{
    // Flat table: a valid parent index has no children.
    return parent.isValid() ? 0 : m_rows;
}

int TClientMapModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TClientMapModel::data(const QModelIndex& index, int role) const
{
    const TAddressMap* m = map();
    // Rows past the map's count yield nothing. This covers a view asking for rows the map has lost
    // since they were announced.
    if (!m || !index.isValid() || index.row() >= m->Count())
        return {};
    const TAddressMapItem& item = *m->Items(index.row());
    // The tooltip of the source cell is derived from the full source text.
    if (role == Qt::ToolTipRole && index.column() == ColSource)
        return TooLongToEditTip(item.Source());
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    switch (index.column()) {
    case ColAddress:
        return QString::number(item.LocalAddress());
    case ColBit:
        // Bit 0 shows as an empty cell, and setData stores an empty text as 0, so display and edit
        // round-trip.
        return item.LocalBitNo() == 0 ? QString() : QString::number(item.LocalBitNo());
    case ColSource:
        // The display shows the source through ShownText, while the editor receives the stored
        // text unchanged.
        return role == Qt::DisplayRole ? ShownText(item.Source()) : item.Source();
    default:
        return {};
    }
}

bool TClientMapModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    TAddressMap* m = map();
    // Only EditRole writes, and only to rows the map actually holds.
    if (!m || role != Qt::EditRole || !index.isValid() || index.row() >= m->Count())
        return false;
    TAddressMapItem& item = *m->Items(index.row());
    const QString text = value.toString();
    // This runs inside the view's editor commit: a refused text must not raise through Qt.
    try {
        switch (index.column()) {
        case ColAddress:
            item.SetLocalAddress(
                qint32(ReadIntText(text, kColumnTitles[ColAddress], kClientLocalAddressRange)));
            break;
        case ColBit:
            // Blank or whitespace-only text clears the bit to 0. Any other text must be a number
            // from 0 to 255, which fits quint8.
            item.SetLocalBitNo(Trim(text).isEmpty() ? 0 : quint8(ReadIntText(text, kBitLabel, 0, 255)));
            break;
        case ColSource:
            // The source text is stored as typed, with no check.
            item.SetSource(text);
            break;
        default:
            return false;
        }
    } catch (const std::exception& e) {
        // The refused cell and its message go to the handler. The entry's setter was not reached,
        // so the entry keeps its value.
        if (m_onRefused)
            m_onRefused(index, ExceptionMessage(e));
        return false;
    }
    // Runs only after a value was stored: the view repaints the cell, then the stored handler
    // marks the document changed.
    emit dataChanged(index, index);
    if (m_onStored)
        m_onStored();
    return true;
}

Qt::ItemFlags TClientMapModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell can be selected and edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TClientMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return kColumnTitles[section];
    return {};
}

// Builds the range panel and the map panel. UpdateView shows exactly one of them, depending on the
// subscription's kind.
TClientSubscrFrame::TClientSubscrFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("ClientSubscrFrame"));

    RangePanel = new QWidget(this);
    RangePanel->setObjectName(QStringLiteral("RangePanel"));
    auto* supplier = new QGroupBox(kSupplierGroup, RangePanel);
    StartAddressSpin = NewSpinEdit(supplier, "StartAddressSpin", 0, kMaxWord, 0);
    CountSpin = NewSpinEdit(supplier, "CountSpin", 0, kMaxWord, 0);
    auto* supplierLayout = new QGridLayout(supplier);
    supplierLayout->addWidget(NewCaption(QStringLiteral("Начальный адрес:"), StartAddressSpin, supplier), 0,
                              0);
    supplierLayout->addWidget(StartAddressSpin, 0, 1);
    supplierLayout->addWidget(NewCaption(QStringLiteral("Количество:"), CountSpin, supplier), 1, 0);
    supplierLayout->addWidget(CountSpin, 1, 1);
    auto* target = new QGroupBox(kTargetGroup, RangePanel);
    TargetSpin = NewSpinEdit(target, "TargetSpin", 0, kMaxWord, 0);
    auto* targetLayout = new QGridLayout(target);
    targetLayout->addWidget(NewCaption(QStringLiteral("Начальный адрес:"), TargetSpin, target), 0, 0);
    targetLayout->addWidget(TargetSpin, 0, 1);
    // The stretch row keeps the target group's single field at the top, level with the supplier
    // group's first row.
    targetLayout->setRowStretch(1, 1);
    Label5 = new TLinkLabel(QStringLiteral("Преобразовать в карту памяти"), RangePanel);
    Label5->setObjectName(QStringLiteral("Label5"));
    auto* groups = new QHBoxLayout;
    groups->addWidget(supplier);
    groups->addWidget(new QLabel(QStringLiteral("->"), RangePanel));
    groups->addWidget(target);
    groups->addStretch(1);
    auto* rangeLayout = new QVBoxLayout(RangePanel);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    rangeLayout->addLayout(groups);
    rangeLayout->addWidget(Label5, 0, Qt::AlignLeft);

    MapPanel = new QWidget(this);
    MapPanel->setObjectName(QStringLiteral("MapPanel"));
    m_model = new TClientMapModel(this);
    Tree = new QTableView(MapPanel);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setModel(m_model);
    Tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    Tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Any key press starts an edit, so typing over a selected cell replaces its text.
    Tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Tree->verticalHeader()->hide();
    // Row height follows the font, with a small margin.
    Tree->verticalHeader()->setDefaultSectionSize(Tree->fontMetrics().height() + 6);
    Tree->horizontalHeader()->setStretchLastSection(true);
    Tree->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    Tree->setColumnWidth(TClientMapModel::ColAddress, 70);
    Tree->setColumnWidth(TClientMapModel::ColBit, 70);
    Tree->setMinimumSize(430, 200);
    acMapItemAdd = new QAction(kPageAdd, this);
    acMapItemAdd->setObjectName(QStringLiteral("acMapItemAdd"));
    acMapItemRemove = new QAction(kPageDelete, this);
    acMapItemRemove->setObjectName(QStringLiteral("acMapItemRemove"));
    Button3 = NewButton(MapPanel, "Button3", kPageAdd);
    Button4 = NewButton(MapPanel, "Button4", kPageDelete);
    SetButtonAction(Button3, acMapItemAdd);
    SetButtonAction(Button4, acMapItemRemove);
    Label7 = new TLinkLabel(QStringLiteral("Преобразовать в диапазон"), MapPanel);
    Label7->setObjectName(QStringLiteral("Label7"));
    auto* mapButtons = new QVBoxLayout;
    mapButtons->addWidget(Button3);
    mapButtons->addWidget(Button4);
    mapButtons->addStretch(1);
    auto* mapRow = new QHBoxLayout;
    mapRow->addWidget(Tree, 1);
    mapRow->addLayout(mapButtons);
    auto* mapLayout = new QVBoxLayout(MapPanel);
    mapLayout->setContentsMargins(0, 0, 0, 0);
    mapLayout->addLayout(mapRow);
    mapLayout->addWidget(Label7, 0, Qt::AlignLeft);

    Button1 = NewButton(this, "Button1", kPageAdd);
    Button2 = NewButton(this, "Button2", kPageDelete);
    Button2->setToolTip(GetShortHint(kPageDeleteHint));
    Button2->setStatusTip(GetLongHint(kPageDeleteHint));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addStretch(1);

    auto* content = new QVBoxLayout;
    content->addWidget(NewTitleLabel(QStringLiteral("Клиентская подписка"), this));
    content->addWidget(RangePanel);
    content->addWidget(MapPanel, 1);
    content->addLayout(buttons);
    SetStandardLayout(content);
    // The map panel stays hidden until UpdateView finds a map-kind subscription.
    MapPanel->hide();

    // Spin changes mark the page modified, except while UpdateView loads them (m_loading). Without
    // that guard, merely showing a subscription would flag it as edited.
    for (VclSpinEdit* spin : {StartAddressSpin, CountSpin, TargetSpin})
        connect(spin, &VclSpinEdit::changed, this, [this] {
            if (!m_loading)
                StartAddressEditChange();
        });
    // Label5 is declared as QLabel, so it is cast to TLinkLabel to reach its clicked signal. Link
    // clicks and actions run through runGuarded.
    connect(qobject_cast<TLinkLabel*>(Label5), &TLinkLabel::clicked, this,
            [this] { runGuarded([this] { Label5Click(); }); });
    connect(qobject_cast<TLinkLabel*>(Label7), &TLinkLabel::clicked, this,
            [this] { runGuarded([this] { Label7Click(); }); });
    connect(acMapItemAdd, &QAction::triggered, this,
            [this] { runGuarded([this] { acMapItemAddExecute(); }); });
    connect(acMapItemRemove, &QAction::triggered, this,
            [this] { runGuarded([this] { acMapItemRemoveExecute(); }); });
    // The remove action is enabled only while the table has a current cell. The state is refreshed
    // when the current cell changes, when the model is reset and when rows are removed.
    connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { acMapItemRemoveUpdate(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { acMapItemRemoveUpdate(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { acMapItemRemoveUpdate(); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { AddChildObject(this, kClientSubscrKind); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { DeleteShownObject(this); }); });

    // Resolves the map through subscr() on every call and returns null when no subscription is
    // bound, in which case the model shows no rows.
    m_model->SetMapSource([this]() -> TAddressMap* {
        TClientSubscr* const s = subscr();
        return s ? &s->AddressMap() : nullptr;
    });
    m_model->SetOnStored([this] { mapChanged(); });
    m_model->SetOnRefused([this](const QModelIndex& cell, const QString& message) {
        // The message box must not open inside the editor's commit: show it once the commit is done, with
        // the refused cell current again (the key that ended the edit may have moved on).
        QMetaObject::invokeMethod(
            this,
            [this, row = cell.row(), column = cell.column(), message] {
                ShowRefusedCell(Tree, row, column);
                Application().HandleException(EConvertError(message));
            },
            Qt::QueuedConnection);
    });
    // At start the table has no current cell, so remove starts disabled.
    acMapItemRemoveUpdate();
}

TClientSubscr* TClientSubscrFrame::subscr() const
{
    return FolderObject<TClientSubscr>();
}

// Reset runs first so that rows of the previous subscription are dropped even when the new folder
// holds none. UpdateView is called only with a subscription because it dereferences subscr()
// unchecked.
void TClientSubscrFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    m_model->Reset();
    if (subscr())
        UpdateView();
}

void TClientSubscrFrame::ApplyChanges()
{
    TClientSubscr* const s = subscr();
    if (!s)
        return;
    // A map shows no range: the range spins hold nothing of this subscription then.
    if (s->Kind() != CSKindMap) {
        // Spins bounded to 0..kMaxWord make the quint16 casts exact.
        s->SetStartingAddress(quint16(ReadIntField(StartAddressSpin, kSupplierStartLabel, 0, kMaxWord)));
        s->SetCount(quint16(ReadIntField(CountSpin, QStringLiteral("Количество"), 0, kMaxWord)));
        s->SetTargetAddress(quint16(ReadIntField(TargetSpin, kTargetStartLabel, 0, kMaxWord)));
    }
    TPropertyFrame::ApplyChanges();
}

void TClientSubscrFrame::UpdateView()
{
    const TClientSubscr* const s = subscr();
    // The kind chooses the panel; the map panel needs a model reset so that its rows follow the
    // current map.
    if (s->Kind() == CSKindMap) {
        RangePanel->hide();
        MapPanel->show();
        m_model->Reset();
    } else {
        MapPanel->hide();
        RangePanel->show();
        // m_loading stays true until the end of this block, so the changed signals fired by
        // LoadIntField do not mark the page modified.
        const QScopedValueRollback loading(m_loading, true);
        LoadIntField(StartAddressSpin, s->StartingAddress());
        LoadIntField(CountSpin, s->Count());
        LoadIntField(TargetSpin, s->TargetAddress());
    }
    acMapItemRemoveUpdate();
}

// Expands the range into a bit map: one entry per target word and bit 1 to 8, sourced from the
// matching supplier word and bit. For example s=100, t=200, n=2 gives 16 entries, from 200/bit 1
// with "100.1" to 201/bit 8 with "101.8".
void TClientSubscrFrame::Label5Click()
{
    TClientSubscr* const subscr = this->subscr();
    if (!subscr)
        return;
    // The spins as shown, typed values not yet applied included; the map's addresses must fit the file.
    const qint64 s = ReadIntField(StartAddressSpin, kSupplierStartLabel, kClientLocalAddressRange);
    const qint64 t = ReadIntField(TargetSpin, kTargetStartLabel, kClientLocalAddressRange);
    // The count is capped so that the last word, max(s,t)+n-1, stays within
    // kClientLocalAddressRange.Max. For example, with s=10 and t=20 the count may be at most
    // Max-19. All three values are read before the kind or the map is touched.
    const qint64 n = ReadIntField(CountSpin, QStringLiteral("Количество"), 0,
                                  kClientLocalAddressRange.Max + 1 - std::max(s, t));
    subscr->SetKind(CSKindMap);
    TAddressMap& map = subscr->AddressMap();
    // Any previous map entries are discarded before the new ones are generated.
    map.Clear();
    for (int i = 0; i < n; ++i) {
        for (int bit = 1; bit <= 8; ++bit) {
            TAddressMapItem* item = map.Add();
            item->SetLocalAddress(qint32(t + i));
            item->SetLocalBitNo(quint8(bit));
            item->SetSource(Format(kSourceFormat, s + i, bit));
        }
    }
    // UpdateView switches panels and resets the model. mapChanged then marks the configuration
    // modified, because the map already changed in the document.
    UpdateView();
    mapChanged();
}

// Switches back to range kind without clearing the map; UpdateView reloads the spins from the
// stored range values.
void TClientSubscrFrame::Label7Click()
{
    TClientSubscr* const subscr = this->subscr();
    if (!subscr)
        return;
    subscr->SetKind(CSKindRange);
    UpdateView();
    mapChanged();
}

void TClientSubscrFrame::acMapItemAddExecute()
{
    // AppendEntry may add nothing when the counts disagree, yet the configuration is still marked
    // modified.
    m_model->AppendEntry();
    mapChanged();
}

void TClientSubscrFrame::acMapItemRemoveExecute()
{
    // Removes the row of the current cell, whatever its column.
    const QModelIndex current = Tree->currentIndex();
    if (!current.isValid())
        return;
    m_model->RemoveEntry(current.row());
    mapChanged();
}

void TClientSubscrFrame::acMapItemRemoveUpdate()
{
    acMapItemRemove->setEnabled(Tree->currentIndex().isValid());
}

void TClientSubscrFrame::StartAddressEditChange()
{
    SetModified(true);
}

void TClientSubscrFrame::mapChanged()
{
    // With no config frame, nothing is marked.
    if (TConfigFrame* frame = ConfigFrame())
        frame->SetModified(true);
}
