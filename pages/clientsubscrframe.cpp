#include "pages/clientsubscrframe.h"

#include "editor/application.h"
#include "editor/configframe.h"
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

constexpr int kClientSubscrKind = 9;
constexpr int kMaxWord = 65535;

const QString kColumnTitles[] = {QStringLiteral("Адрес"), QStringLiteral("Разряд"),
                                 QStringLiteral("Источник данных")};
const QString kBitLabel = QStringLiteral("Разряд");
const QString kSourceFormat = QStringLiteral("%d.%d");

VclSpinEdit* newSpin(QWidget* parent, const char* name)
{
    auto* spin = new VclSpinEdit(parent);
    spin->setObjectName(QString::fromLatin1(name));
    spin->SetLimits(0, kMaxWord);
    return spin;
}

QPushButton* newButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoDefault(false);
    button->setMinimumWidth(75);
    return button;
}

} // namespace

void TClientMapModel::SetMap(TAddressMap* map)
{
    beginResetModel();
    m_map = map;
    m_rows = map ? map->Count() : 0;
    endResetModel();
}

void TClientMapModel::Reset()
{
    SetMap(m_map);
}

void TClientMapModel::RemoveEntry(int row)
{
    if (!m_map || row < 0 || row >= m_map->Count())
        return;
    beginRemoveRows({}, row, row);
    m_map->Delete(row);
    m_rows = m_map->Count();
    endRemoveRows();
}

void TClientMapModel::AppendEntry()
{
    if (!m_map)
        return;
    const int row = m_map->Count();
    beginInsertRows({}, row, row);
    m_map->Add();
    m_rows = m_map->Count();
    endInsertRows();
}

int TClientMapModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TClientMapModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TClientMapModel::data(const QModelIndex& index, int role) const
{
    if (!m_map || !index.isValid() || index.row() >= m_map->Count())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    const TAddressMapItem& item = *m_map->Items(index.row());
    switch (index.column()) {
    case ColAddress:
        return QString::number(item.LocalAddress());
    case ColBit:
        return item.LocalBitNo() == 0 ? QString() : QString::number(item.LocalBitNo());
    case ColSource:
        return item.Source();
    default:
        return {};
    }
}

bool TClientMapModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_map || role != Qt::EditRole || !index.isValid() || index.row() >= m_map->Count())
        return false;
    TAddressMapItem& item = *m_map->Items(index.row());
    const QString text = value.toString();
    // This runs inside the view's editor commit: a refused text must not raise through Qt.
    try {
        switch (index.column()) {
        case ColAddress:
            item.SetLocalAddress(StrToInt(text));
            break;
        case ColBit:
            item.SetLocalBitNo(Trim(text).isEmpty() ? 0 : quint8(ReadIntText(text, kBitLabel, 0, 255)));
            break;
        case ColSource:
            item.SetSource(text);
            break;
        default:
            return false;
        }
    } catch (const std::exception& e) {
        if (m_onRefused)
            m_onRefused(ExceptionMessage(e));
        return false;
    }
    emit dataChanged(index, index);
    if (m_onStored)
        m_onStored();
    return true;
}

Qt::ItemFlags TClientMapModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant TClientMapModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return kColumnTitles[section];
    return {};
}

TClientSubscrFrame::TClientSubscrFrame(QWidget* parent) : TPropertyFrame(parent)
{
    setObjectName(QStringLiteral("ClientSubscrFrame"));

    RangePanel = new QWidget(this);
    RangePanel->setObjectName(QStringLiteral("RangePanel"));
    auto* supplier = new QGroupBox(QStringLiteral("Поставщик данных"), RangePanel);
    StartAddressSpin = newSpin(supplier, "StartAddressSpin");
    CountSpin = newSpin(supplier, "CountSpin");
    auto* supplierLayout = new QGridLayout(supplier);
    supplierLayout->addWidget(NewCaption(QStringLiteral("Начальный адрес:"), StartAddressSpin, supplier), 0,
                              0);
    supplierLayout->addWidget(StartAddressSpin, 0, 1);
    supplierLayout->addWidget(NewCaption(QStringLiteral("Количество:"), CountSpin, supplier), 1, 0);
    supplierLayout->addWidget(CountSpin, 1, 1);
    auto* target = new QGroupBox(QStringLiteral("Текущее устройство"), RangePanel);
    TargetSpin = newSpin(target, "TargetSpin");
    auto* targetLayout = new QGridLayout(target);
    targetLayout->addWidget(NewCaption(QStringLiteral("Начальный адрес:"), TargetSpin, target), 0, 0);
    targetLayout->addWidget(TargetSpin, 0, 1);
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
    Tree->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    Tree->verticalHeader()->hide();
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
    Button3 = newButton(MapPanel, "Button3", kPageAdd);
    Button4 = newButton(MapPanel, "Button4", kPageDelete);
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

    Button1 = newButton(this, "Button1", kPageAdd);
    Button2 = newButton(this, "Button2", kPageDelete);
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
    MapPanel->hide();

    for (VclSpinEdit* spin : {StartAddressSpin, CountSpin, TargetSpin})
        connect(spin, &VclSpinEdit::changed, this, [this] {
            if (!m_loading)
                StartAddressEditChange();
        });
    connect(qobject_cast<TLinkLabel*>(Label5), &TLinkLabel::clicked, this,
            [this] { runGuarded([this] { Label5Click(); }); });
    connect(qobject_cast<TLinkLabel*>(Label7), &TLinkLabel::clicked, this,
            [this] { runGuarded([this] { Label7Click(); }); });
    connect(acMapItemAdd, &QAction::triggered, this,
            [this] { runGuarded([this] { acMapItemAddExecute(); }); });
    connect(acMapItemRemove, &QAction::triggered, this,
            [this] { runGuarded([this] { acMapItemRemoveExecute(); }); });
    connect(Tree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this] { acMapItemRemoveUpdate(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { acMapItemRemoveUpdate(); });
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] { acMapItemRemoveUpdate(); });
    connect(Button1, &QPushButton::clicked, this,
            [this] { runGuarded([this] { AddChildObject(this, kClientSubscrKind); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { runGuarded([this] { DeleteShownObject(this); }); });

    m_model->SetOnStored([this] { mapChanged(); });
    m_model->SetOnRefused([this](const QString& message) {
        // The message box must not open inside the editor's commit: show it once the commit is done.
        QMetaObject::invokeMethod(
            this, [message] { Application().HandleException(EConvertError(message)); }, Qt::QueuedConnection);
    });
    acMapItemRemoveUpdate();
}

void TClientSubscrFrame::SetFolder(TCustomFolder* folder)
{
    TPropertyFrame::SetFolder(folder);
    m_subscr = FolderObject<TClientSubscr>();
    m_model->SetMap(m_subscr ? &m_subscr->AddressMap() : nullptr);
    if (m_subscr)
        UpdateView();
}

void TClientSubscrFrame::ApplyChanges()
{
    if (!m_subscr)
        return;
    m_subscr->SetStartingAddress(
        quint16(ReadIntField(StartAddressSpin, QStringLiteral("Начальный адрес"), 0, kMaxWord)));
    m_subscr->SetCount(quint16(ReadIntField(CountSpin, QStringLiteral("Количество"), 0, kMaxWord)));
    m_subscr->SetTargetAddress(
        quint16(ReadIntField(TargetSpin, QStringLiteral("Начальный адрес"), 0, kMaxWord)));
    TPropertyFrame::ApplyChanges();
}

void TClientSubscrFrame::UpdateView()
{
    if (m_subscr->Kind() == CSKindMap) {
        RangePanel->hide();
        MapPanel->show();
        m_model->Reset();
    } else {
        MapPanel->hide();
        RangePanel->show();
        const QScopedValueRollback loading(m_loading, true);
        LoadIntField(StartAddressSpin, m_subscr->StartingAddress());
        LoadIntField(CountSpin, m_subscr->Count());
        LoadIntField(TargetSpin, m_subscr->TargetAddress());
    }
    acMapItemRemoveUpdate();
}

void TClientSubscrFrame::Label5Click()
{
    if (!m_subscr)
        return;
    // The spins as shown, typed values not yet applied included, brought into their limits.
    const int s = StartAddressSpin->CheckValue(StartAddressSpin->Value());
    const int t = TargetSpin->CheckValue(TargetSpin->Value());
    const int n = CountSpin->CheckValue(CountSpin->Value());
    m_subscr->SetKind(CSKindMap);
    TAddressMap& map = m_subscr->AddressMap();
    map.Clear();
    for (int i = 0; i < n; ++i) {
        for (int bit = 1; bit <= 8; ++bit) {
            TAddressMapItem* item = map.Add();
            item->SetLocalAddress(t + i);
            item->SetLocalBitNo(quint8(bit));
            item->SetSource(Format(kSourceFormat, s + i, bit));
        }
    }
    UpdateView();
    mapChanged();
}

void TClientSubscrFrame::Label7Click()
{
    if (!m_subscr)
        return;
    m_subscr->SetKind(CSKindRange);
    UpdateView();
    mapChanged();
}

void TClientSubscrFrame::acMapItemAddExecute()
{
    m_model->AppendEntry();
    mapChanged();
}

void TClientSubscrFrame::acMapItemRemoveExecute()
{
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

void TClientSubscrFrame::Button2Click()
{
    // The list lets go of the map before the subscription that holds it is freed.
    m_model->SetMap(nullptr);
    m_subscr = nullptr;
    DeleteShownObject(this);
}

void TClientSubscrFrame::StartAddressEditChange()
{
    SetModified(true);
}

void TClientSubscrFrame::mapChanged()
{
    if (TConfigFrame* frame = ConfigFrame())
        frame->SetModified(true);
}
