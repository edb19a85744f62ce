/*
 * Shows a dialog that lists the controllers answering a network search and adds the chosen ones to
 * the document. TControllerSearch drives the dialog through its signals: each answer becomes a
 * row, its progress moves the bar, and broadcast failures go to the log callback. Showing the
 * dialog queues a press of "Поиск". bSearchClick clears the list and runs the search, then gives
 * rows whose address the document already holds a check-marked image. DeviceSearch keeps the main
 * window's online view off while the dialog is open and, on acceptance, creates one controller per
 * selected address under the common folder.
 */
#include "app/searchform.h"

#include "app/trxframe.h"
#include "app/trxfolders.h"
#include "app/trxkinds.h"
#include "editor/application.h"
#include "editor/customfolder.h"
#include "editor/propertyframe.h"
#include "model/document.h"
#include "net/controllersearch.h"

#include <QAction>
#include <QFontMetrics>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kCaption = QStringLiteral("Поиск контроллеров");
const QString kSearching = QStringLiteral("Поиск контроллеров...");
const QString kAdded = QStringLiteral("Добавлен контроллер IP:");

enum Column { colAddress, colMac, colModel, colResponse };

// Room a cell takes besides its text, and between an image and the text.
constexpr int kCellPadding = 12;
constexpr int kIconSpacing = 8;

// The controller's picture as it is, and with a check mark for one the document holds already.
QIcon knownImage(const QIcon& controller)
{
    // An icon with no 16x16 image gives a null pixmap; a transparent canvas takes its place so the
    // check mark still shows.
    QPixmap pixmap = controller.pixmap(16, 16);
    if (pixmap.isNull()) {
        pixmap = QPixmap(16, 16);
        pixmap.fill(Qt::transparent);
    }
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath check;
    check.moveTo(7.5, 11.5);
    check.lineTo(10.5, 14.5);
    check.lineTo(15.5, 7.5);
    // The mark is stroked twice, 4 px white and then 2 px green on top, so a white rim parts it
    // from the picture below it in the right half of the 16x16 image.
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(check);
    painter.setPen(QPen(QColor(0, 128, 0), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(check);
    // Painting must end before the pixmap is handed to QIcon.
    painter.end();
    return QIcon(pixmap);
}

} // namespace

// m_images[0] is the plain picture and m_images[1] the check-marked one; the same index is stored
// in each row's UserRole data.
TSearchForm::TSearchForm(const TNetSettings& settings, const TTervixDoc* document,
                         std::function<void(const QString&)> log, const QIcon& controllerImage,
                         QWidget* parent)
    : QDialog(parent), m_document(document), m_log(std::move(log)),
      m_search(std::make_unique<TControllerSearch>(settings)), m_images{controllerImage,
                                                                        knownImage(controllerImage)},
      m_listView1(new QTreeWidget(this)), m_bSearch(new QPushButton(QStringLiteral("Поиск"), this)),
      m_button1(new QPushButton(this)), m_cancelBtn(new QPushButton(QStringLiteral("Закрыть"), this)),
      m_progressBar1(new QProgressBar(this)), m_acAdd(new QAction(QStringLiteral("Добавить"), this))
{
    setObjectName(QStringLiteral("SearchForm"));
    setWindowTitle(kCaption);
    m_listView1->setObjectName(QStringLiteral("ListView1"));
    m_bSearch->setObjectName(QStringLiteral("bSearch"));
    m_button1->setObjectName(QStringLiteral("Button1"));
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_acAdd->setObjectName(QStringLiteral("acAdd"));

    m_listView1->setColumnCount(4);
    m_listView1->setHeaderLabels({QStringLiteral("IP адрес"), QStringLiteral("MAC адрес"),
                                  QStringLiteral("Подвид"), QStringLiteral("Отклик (ms)")});
    m_listView1->setRootIsDecorated(false);
    m_listView1->setUniformRowHeights(true);
    m_listView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView1->setIconSize(QSize(16, 16));
    QTreeWidgetItem* header = m_listView1->headerItem();
    header->setTextAlignment(colModel, Qt::AlignCenter);
    header->setTextAlignment(colResponse, Qt::AlignRight | Qt::AlignVCenter);
    const int widths[] = {120, 150, 70, 80};
    const QFontMetrics headerMetrics = m_listView1->header()->fontMetrics();
    for (int column = colAddress; column <= colResponse; ++column) {
        // Wide enough for the caption in whatever font the desktop uses.
        const int caption = headerMetrics.horizontalAdvance(header->text(column)) + kCellPadding;
        // The fixed widths are minimums: a caption measuring 90 px needs 90 + 12 = 102, so "Отклик
        // (ms)" gets 102 rather than 80.
        m_listView1->setColumnWidth(column, std::max(widths[column], caption));
    }

    m_progressBar1->setTextVisible(false);
    m_progressBar1->setRange(0, 100);
    m_progressBar1->setValue(0);

    SetButtonAction(m_button1, m_acAdd);
    // Only Button1 answers Enter; the other buttons lose auto-default so that focusing them does
    // not take that role.
    m_button1->setDefault(true);
    m_cancelBtn->setAutoDefault(false);
    m_bSearch->setAutoDefault(false);
    for (QPushButton* button : {m_bSearch, m_button1, m_cancelBtn})
        button->setMinimumWidth(75);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_progressBar1, 1);
    buttons->addSpacing(8);
    buttons->addWidget(m_bSearch);
    buttons->addWidget(m_button1);
    buttons->addWidget(m_cancelBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_listView1, 1);
    layout->addLayout(buttons);
    resize(465, 288);

    // The list starts empty, so adding starts disabled; acAddUpdate then follows every selection
    // change.
    m_acAdd->setEnabled(false);
    connect(m_listView1, &QTreeWidget::itemSelectionChanged, this, [this] { acAddUpdate(); });
    connect(m_acAdd, &QAction::triggered, this, [this] { accept(); });
    connect(m_bSearch, &QPushButton::clicked, this, [this] { runGuarded([this] { bSearchClick(); }); });
    connect(m_cancelBtn, &QPushButton::clicked, this, [this] { reject(); });
    connect(m_search.get(), &TControllerSearch::AnswerAdded, this,
            [this](const TSearchAnswer& answer) { addRow(answer); });
    connect(m_search.get(), &TControllerSearch::Progress, this,
            [this](int elapsed) { m_progressBar1->setValue(std::min(elapsed, m_progressBar1->maximum())); });
    connect(m_search.get(), &TControllerSearch::BroadcastFailed, this, [this](const QString& message) {
        if (m_log)
            m_log(message);
    });
    m_bSearch->setFocus();
}

TSearchForm::~TSearchForm() = default;

void TSearchForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimizing;
    // only the dialog's own show starts a search.
    if (event->spontaneous())
        return;
    // Once the dialog is on the screen, as if the user had pressed "Поиск".
    QMetaObject::invokeMethod(
        this, [this] { m_bSearch->click(); }, Qt::QueuedConnection);
}

void TSearchForm::reject()
{
    // Both "Закрыть" and Escape end up here, so a running search is stopped before the dialog
    // closes.
    m_search->Cancel();
    QDialog::reject();
}

void TSearchForm::acAddUpdate()
{
    m_acAdd->setEnabled(!m_listView1->selectedItems().isEmpty());
}

void TSearchForm::bSearchClick()
{
    // Guards against starting the search again while it is still running.
    if (m_search->Running())
        return;
    m_bSearch->setEnabled(false);
    // The custom deleter acts as a scope guard: the button is enabled again and the bar reset even
    // when Run throws.
    const std::unique_ptr<TSearchForm, void (*)(TSearchForm*)> restore(this, [](TSearchForm* form) {
        form->m_bSearch->setEnabled(true);
        form->m_progressBar1->setValue(0);
    });
    m_listView1->clear();
    // Clearing the list drops any selection, so "Добавить" is disabled again here.
    acAddUpdate();
    m_progressBar1->setValue(0);
    // Lets the emptied list and reset bar repaint before the search starts.
    QCoreApplication::processEvents();
    // Keeps the range non-empty: a duration of 0 would give a 0..0 range, which QProgressBar shows
    // as a busy indicator.
    m_progressBar1->setMaximum(std::max(1, m_search->Duration()));
    m_search->Run();
    // Rows are added with the plain image; each row present when Run returns is then compared with
    // the document's controllers.
    markKnownRows();
}

void TSearchForm::addRow(const TSearchAnswer& answer)
{
    auto* row = new QTreeWidgetItem(m_listView1);
    row->setText(colAddress, answer.Address);
    row->setText(colMac, answer.Mac);
    row->setText(colModel, answer.ModelText);
    row->setText(colResponse, QString::number(answer.ResponseMs));
    row->setTextAlignment(colModel, Qt::AlignCenter);
    row->setTextAlignment(colResponse, Qt::AlignRight | Qt::AlignVCenter);
    row->setIcon(colAddress, m_images[0]);
    row->setData(colAddress, Qt::UserRole, 0);
    // A column never cuts a text off: an unknown model's text is wider than its column.
    const QFontMetrics metrics = m_listView1->fontMetrics();
    for (int column = colAddress; column <= colResponse; ++column) {
        // The address column also holds the 16 px icon and 8 px spacing: a 90 px address needs 90
        // + 16 + 8 + 12 = 126, widening it from 120.
        const int icon = column == colAddress ? m_listView1->iconSize().width() + kIconSpacing : 0;
        const int wanted = metrics.horizontalAdvance(row->text(column)) + icon + kCellPadding;
        if (m_listView1->columnWidth(column) < wanted)
            m_listView1->setColumnWidth(column, wanted);
    }
    // The dialog grows with its columns, so that all four stay in sight.
    int columns = 0;
    for (int column = colAddress; column <= colResponse; ++column)
        columns += m_listView1->columnWidth(column);
    // For example, with columns of 126 + 150 + 70 + 80 = 426 px and a 400 px viewport, the dialog
    // grows by 26 px. Columns narrower than the viewport leave it unchanged.
    const int missing = columns - m_listView1->viewport()->width();
    if (missing > 0 && isVisible())
        resize(width() + missing, height());
}

void TSearchForm::markKnownRows()
{
    for (int i = 0; i < m_listView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = m_listView1->topLevelItem(i);
        // Without a document, no row is marked.
        const bool known = m_document && m_document->Tervixs().FindByIP(row->text(colAddress)) != nullptr;
        row->setIcon(colAddress, m_images[known ? 1 : 0]);
        row->setData(colAddress, Qt::UserRole, known ? 1 : 0);
    }
}

QStringList TSearchForm::SelectedAddresses() const
{
    QStringList addresses;
    // Addresses come in list order, not in the order the rows were selected.
    for (int i = 0; i < m_listView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_listView1->topLevelItem(i);
        if (row->isSelected())
            addresses << row->text(colAddress);
    }
    return addresses;
}

// --- The main window's command

namespace {

void addControllers(TTrxFrame& frame, const QStringList& addresses)
{
    TCustomFolder* root = frame.CommonFolder();
    for (const QString& address : addresses) {
        auto* folder = dynamic_cast<TTervixFolder*>(CreateTrxObject(root, TrxKind::Tervix));
        // Whatever CreateTrxObject returns that is not a controller folder is skipped and gets no
        // address.
        if (!folder)
            continue;
        folder->Data()->SetSourceIP(address);
        folder->UpdateNode();
        // Lost without a save question otherwise.
        frame.SetModified(true);
        frame.AddLogLine(kAdded + address);
    }
    // The shown list is refreshed only when it is the root's, so the new rows appear in it.
    if (frame.Folder() == root)
        root->RefreshItems();
    root->SetExpanded(true);
}

} // namespace

void DeviceSearch(TTrxFrame& frame)
{
    // Online view is switched off while the dialog is open and restored on both the normal and the
    // exception path.
    const bool online = frame.OnlineView();
    frame.SetOnlineView(false);
    try {
        frame.AddLogLine(kSearching);
        const QIcon controllerImage =
            frame.SmallObjectImages().Icon(frame.GetDescriptor(TrxKind::Tervix).ImageIndex);
        TSearchForm form(
            frame.NetSettings(), frame.Document(), [&frame](const QString& line) { frame.AddLogLine(line); },
            controllerImage, &frame);
        if (form.exec() == QDialog::Accepted)
            addControllers(frame, form.SelectedAddresses());
    } catch (...) {
        // The restore runs through runGuarded before the exception that ended the dialog is
        // rethrown.
        runGuarded([&] { frame.SetOnlineView(online); });
        throw;
    }
    frame.SetOnlineView(online);
}
