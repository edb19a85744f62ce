#include "editor/configframe.h"

#include "editor/actionimages.h"
#include "editor/application.h"
#include "editor/collectionfolder.h"
#include "editor/folder.h"
#include "editor/folderview.h"
#include "editor/listview.h"
#include "editor/messages.h"
#include "editor/pageapply.h"
#include "editor/propertyframe.h"
#include "editor/showntext.h"
#include "editor/treeview.h"
#include "model/helpers.h"
#include "model/sysutils.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <cstdlib>
#include <list>
#include <memory>
#include <vector>

namespace {

// Sets a flag for the length of a block, also when the block raises.
class FlagGuard
{
public:
    explicit FlagGuard(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagGuard() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};

// The sizes of texts as an item view draws them, for views whose rows never wrap their text. Fitting a
// column asks for the size of every row after each change, and laying out the text is most of that: the
// tree and the list show the same captions, and captions rarely change.
class TItemSizes
{
public:
    QSize size(const QStyleOptionViewItem& option)
    {
        QStyle* style = styleOf(option);
        if (m_sizes.size() > kMaxSizes)
            m_sizes.clear();
        Key key{option.text, option.font, int(option.features), option.decorationSize};
        if (const auto found = m_sizes.constFind(key); found != m_sizes.cend())
            return *found;
        const QSize size = style->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), option.widget);
        m_sizes.insert(std::move(key), size);
        return size;
    }

    // True where the item is surely no wider than `width`, told without laying out its text where it is
    // made of letters whose widths simply add up: the width of the item without its text, the advances of
    // its characters, and for each character a quarter of the line height more than any kerning takes.
    // False says nothing.
    bool surelyWithin(const QStyleOptionViewItem& option, int width)
    {
        if (option.features & QStyleOptionViewItem::WrapText ||
            option.font.resolveMask() & (QFont::LetterSpacingResolved | QFont::WordSpacingResolved) ||
            !std::all_of(option.text.cbegin(), option.text.cend(), addsUp))
            return false;
        styleOf(option);
        Advances& advances = advancesOf(option.font);
        const int base = baseWidth(advances, option);
        const qreal slack = advances.metrics.height() / 4;
        qreal text = 0;
        for (const QChar c : option.text) {
            auto found = advances.byChar.constFind(c.unicode());
            if (found == advances.byChar.cend())
                found = advances.byChar.insert(c.unicode(), advances.metrics.horizontalAdvance(c));
            text += *found + slack;
        }
        // A few pixels more for what a style may add to an item with a text.
        constexpr int kStyleMargin = 8;
        return base + qCeil(text) + kStyleMargin <= width;
    }

private:
    struct Key
    {
        QString text;
        QFont font;
        int features;
        QSize decorationSize;
        bool operator==(const Key&) const = default;
        friend size_t qHash(const Key& k, size_t seed)
        {
            return qHashMulti(seed, k.text, k.font, k.features, k.decorationSize.width(),
                              k.decorationSize.height());
        }
    };
    // What is known of the items drawn in one font.
    struct Base
    {
        int features;
        QSize decorationSize;
        int width; // of such an item without its text
    };
    struct Advances
    {
        QFont font;
        QFontMetricsF metrics;
        QHash<char16_t, qreal> byChar;
        std::vector<Base> bases;
    };
    static constexpr qsizetype kMaxSizes = 20000;

    // Latin, Greek and Cyrillic letters, digits, punctuation and the ellipsis of a cut text: no marks, no
    // controls, nothing a shaper joins or reorders.
    static bool addsUp(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u <= 0x7e)
            return true;
        if (u >= 0xa0 && u <= 0x4ff)
            return u != 0xad && !(u >= 0x300 && u <= 0x36f) && !(u >= 0x483 && u <= 0x489);
        return u >= 0x2010 && u <= 0x2026;
    }

    // The style that draws the item; what is known of another style's items is forgotten.
    QStyle* styleOf(const QStyleOptionViewItem& option)
    {
        QStyle* style = option.widget ? option.widget->style() : QApplication::style();
        if (style != m_style) {
            m_sizes.clear();
            m_advances.clear();
            m_style = style;
        }
        return style;
    }

    Advances& advancesOf(const QFont& font)
    {
        for (Advances& a : m_advances)
            if (a.font == font)
                return a;
        m_advances.push_back(Advances{font, QFontMetricsF(font), {}, {}});
        return m_advances.back();
    }

    int baseWidth(Advances& advances, const QStyleOptionViewItem& option)
    {
        const int features = int(option.features);
        for (const Base& b : advances.bases)
            if (b.features == features && b.decorationSize == option.decorationSize)
                return b.width;
        QStyleOptionViewItem empty = option;
        empty.text.clear();
        const int width = size(empty).width();
        advances.bases.push_back(Base{features, option.decorationSize, width});
        return width;
    }

    QHash<Key, QSize> m_sizes;
    std::list<Advances> m_advances;
    const QStyle* m_style = nullptr;
};

// Lets the window adjust the font and colours of a folder's node or row before it is drawn, and hands
// a caption confirmed in the in-place editor to the window instead of writing it into the view: the
// folder decides what its node and row show afterwards.
class TFolderDelegate : public QStyledItemDelegate, public TRowFit
{
public:
    using FolderAt = std::function<TCustomFolder*(const QModelIndex&)>;
    using Renamed = std::function<void(const QModelIndex&, const QString&)>;

    // sizes: where the sizes of the captions as drawn are remembered, for a view whose rows never wrap
    // their text; none measures every time.
    TFolderDelegate(TConfigFrame* frame, FolderAt folderAt, Renamed renamed, QObject* parent,
                    std::shared_ptr<TItemSizes> sizes = nullptr)
        : QStyledItemDelegate(parent), m_frame(frame), m_folderAt(std::move(folderAt)),
          m_renamed(std::move(renamed)), m_sizes(std::move(sizes))
    {
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (!m_sizes || index.data(Qt::SizeHintRole).isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        return m_sizes->size(opt);
    }

    bool SurelyFits(const QStyleOptionViewItem& option, const QModelIndex& index, int width) const override
    {
        if (!m_sizes || index.data(Qt::SizeHintRole).isValid())
            return false;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        return m_sizes->surelyWithin(opt, width);
    }

    // The editor starts from the whole caption, not the cut one the view shows.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override
    {
        return FitsEditor(index) ? QStyledItemDelegate::createEditor(parent, option, index) : nullptr;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setText(EditorText(index));
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }

    // An editor left as it opened renames nothing: what a row shows may be other than the name (a
    // subscriber's address), and storing it would give the object a name nobody typed.
    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor); edit && edit->text() != EditorText(index))
            m_renamed(index, edit->text());
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Paint code must not throw: a failing override draws the folder unchanged.
        try {
            if (TCustomFolder* folder = m_folderAt(index))
                m_frame->DrawFolder(*option, folder);
        } catch (...) {
        }
    }

private:
    TConfigFrame* m_frame;
    FolderAt m_folderAt;
    Renamed m_renamed;
    std::shared_ptr<TItemSizes> m_sizes;
};

const QString kDeleteQuestion = QStringLiteral("Удалить объект и все вложенные объекты?");
const QString kConfirmation = QStringLiteral("Подтверждение");
const QString kCreateHint = QStringLiteral("Создать %s");
const QString kCreateMenu = QStringLiteral("Создать");
// Marks the entries that create an object, as against the kind's own commands in the same menu.
const char* const kKindEntry = "kindEntry";

// Images of the commands: their indexes in the list loadEditorActionImages fills.
enum ActionImage {
    imgNew,
    imgOpen,
    imgSave,
    imgBack,
    imgForward,
    imgLevelUp,
    imgRefresh,
    imgLargeIcons,
    imgSmallIcons,
    imgList,
    imgReport,
    imgDelete,
    imgProperties,
    imgUp,
    imgDown,
};

// Sees every event the application delivers, and notes that one came for something other than the quiet
// objects. Costs a few comparisons an event.
class TActivityFilter : public QObject
{
public:
    TActivityFilter(QObject* parent, const std::vector<const QObject*>& quiet, bool& stale)
        : QObject(parent), m_quiet(quiet), m_stale(stale)
    {
    }

    bool eventFilter(QObject* watched, QEvent*) override
    {
        if (!m_stale && !isQuiet(watched))
            m_stale = true;
        return false;
    }

private:
    bool isQuiet(const QObject* object) const
    {
        if (m_quiet.empty())
            return false;
        for (; object; object = object->parent()) {
            if (std::find(m_quiet.begin(), m_quiet.end(), object) != m_quiet.end())
                return true;
        }
        return false;
    }

    const std::vector<const QObject*>& m_quiet;
    bool& m_stale;
};

void setControlText(QWidget* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        SetFieldText(*edit, text);
    else
        control->setProperty("text", ShownText(text));
}

} // namespace

TConfigFrame::TConfigFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ConfigFrame"));
    buildControls();
    createActions();
}

TConfigFrame::~TConfigFrame()
{
    m_destroying = true;
    // It reads members that go before the window's children do.
    qApp->removeEventFilter(m_activityFilter);
    if (m_hintHandlerInstalled)
        Application().SetHintHandler({});
    CloseDocument();
    m_page = nullptr;
    for (TPropertyFrame* page : m_pages)
        delete page;
    m_pages.clear();
    m_currentView = nullptr;
    m_views.clear();
    m_descriptors.clear();
    m_modified = false;
    m_fileName.clear();
}

void TConfigFrame::Init()
{
    RegisterObjects();
    FormCreate();
    BuildObjectBar();
    UpdateObjectBar();
    for (QMenu* menu : m_createMenus)
        BuildCreateMenu(menu);
    UpdateActions();
}

void TConfigFrame::buildControls()
{
    auto* basePanel = new QWidget(this);
    basePanel->setObjectName(QStringLiteral("BasePanel"));
    auto* baseLayout = new QHBoxLayout(basePanel);
    baseLayout->setContentsMargins(0, 0, 0, 0);

    m_splitter = new QSplitter(Qt::Horizontal, basePanel);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    m_splitter->setChildrenCollapsible(false);
    baseLayout->addWidget(m_splitter);

    // The list's report shows the captions of the tree's nodes once more; its icon view wraps them.
    const auto captionSizes = std::make_shared<TItemSizes>();
    m_treeView = new TTreeView(m_splitter);
    m_treeView->SetImages(&m_smallObjectImages);
    m_treeView->setItemDelegate(new TFolderDelegate(
        this,
        [this](const QModelIndex& index) {
            TTreeNode* node = m_treeView->NodeAt(index);
            return node ? node->Folder() : nullptr;
        },
        [this](const QModelIndex& index, const QString& text) {
            if (TTreeNode* node = m_treeView->NodeAt(index))
                runCommand([&] { treeNodeRenamed(node, text); });
        },
        m_treeView, captionSizes));
    m_treeView->SetDragOverHandler(
        [this](QWidget* source, TTreeNode* node) { return dragOver(source, node); });
    m_treeView->SetDropHandler(
        [this](QWidget* source, TTreeNode* node) { runCommand([&] { dropOn(source, node); }); });

    auto* clientPanel = new QWidget(m_splitter);
    clientPanel->setObjectName(QStringLiteral("ClientPanel"));
    auto* clientLayout = new QVBoxLayout(clientPanel);
    clientLayout->setContentsMargins(0, 0, 0, 0);

    m_dialogSplitter = new QSplitter(Qt::Vertical, clientPanel);
    m_dialogSplitter->setObjectName(QStringLiteral("DialogSplitter"));
    m_dialogSplitter->setChildrenCollapsible(false);
    m_dialogSplitter->setHandleWidth(4);
    clientLayout->addWidget(m_dialogSplitter);

    m_listView = new TListView(m_dialogSplitter);
    m_listView->SetSmallImages(&m_smallObjectImages);
    m_listView->SetLargeImages(&m_largeObjectImages);
    const auto rowFolder = [this](const QModelIndex& index) -> TCustomFolder* {
        TListItem* item = m_listView->ItemAt(index);
        auto* row = item ? dynamic_cast<TSubfolderItem*>(item->Data()) : nullptr;
        return row ? row->Subfolder() : nullptr;
    };
    const auto rowRenamed = [this](const QModelIndex& index, const QString& text) {
        if (TListItem* item = m_listView->ItemAt(index))
            runCommand([&] { listItemRenamed(item, text); });
    };
    m_listView->ReportView()->setItemDelegate(
        new TFolderDelegate(this, rowFolder, rowRenamed, m_listView, captionSizes));
    m_listView->IconView()->setItemDelegate(new TFolderDelegate(this, rowFolder, rowRenamed, m_listView));
    m_listView->SetCompare([this](const TListItem* a, const TListItem* b) { return CompareListItems(a, b); });
    m_listView->hide();

    m_dialogView = new QScrollArea(m_dialogSplitter);
    m_dialogView->setObjectName(QStringLiteral("DialogView"));
    m_dialogView->setWidgetResizable(true);
    m_dialogView->setFrameShape(QFrame::NoFrame);
    m_pageHost = new QWidget;
    m_pageHost->setObjectName(QStringLiteral("PageHost"));
    m_pageLayout = new QVBoxLayout(m_pageHost);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    // The page area holds its one host widget for the window's lifetime: setWidget would free it.
    m_dialogView->setWidget(m_pageHost);
    m_dialogView->hide();

    m_dialogSplitter->setStretchFactor(0, 0);
    m_dialogSplitter->setStretchFactor(1, 1);
    m_dialogSplitter->setSizes({m_listHeight, 300});
    m_dialogSplitter->installEventFilter(this);
    connect(m_dialogSplitter, &QSplitter::splitterMoved, this,
            [this] { m_listHeight = m_dialogSplitter->sizes().value(0, m_listHeight); });
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({m_treeWidth, 543});
    m_splitter->installEventFilter(this);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        m_treeWidth = m_splitter->sizes().value(0, m_treeWidth);
        m_treeWidthChosen = true;
    });
    setCentralWidget(basePanel);

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    m_statusPanel = new QLabel(status);
    m_statusPanel->setObjectName(QStringLiteral("StatusPanel0"));
    status->addWidget(m_statusPanel, 1);
    setStatusBar(status);

    resize(800, 560);

    connect(m_treeView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { treeCurrentChanged(current); });
    connect(m_treeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { m_treePopup->popup(m_treeView->viewport()->mapToGlobal(pos)); });
    connect(m_listView, &TListView::contextMenuRequested, this,
            [this](const QPoint& globalPos) { m_listPopup->popup(globalPos); });
    connect(m_listView, &TListView::columnClicked, this, [this](int column) {
        // The column's tag is its place in the applied view, which is what the sort column counts.
        runCommand([&] { SortBy(m_listView->Column(column).tag); });
    });
    connect(m_listView, &TListView::itemDoubleClicked, this, [this](TListItem* item) {
        runCommand([&] {
            TFolderItem* row = item->Data();
            if (!row)
                return;
            if (auto* subfolderRow = dynamic_cast<TSubfolderItem*>(row)) {
                if (subfolderRow->Subfolder())
                    ShowFolder(subfolderRow->Subfolder());
            } else {
                row->Open();
            }
        });
    });
    connect(m_treeView, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        runGuarded([&] {
            TTreeNode* node = TTreeView::Node(item);
            if (node && node->Folder())
                node->Folder()->SetSubfoldersLoaded(true);
        });
    });
    // Commands are enabled by state that changes with everything the user does: bring them up to date
    // whenever the event queue has drained after an event (other than for a quiet object) was delivered.
    m_activityFilter = new TActivityFilter(this, m_quietObjects, m_actionsStale);
    qApp->installEventFilter(m_activityFilter);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            if (m_destroying || !std::exchange(m_actionsStale, false))
                return;
            runGuarded([this] { UpdateActions(); });
        });
    }
}

QAction* TConfigFrame::CreateAction(const QString& name, const QString& caption, const QString& hint,
                                    std::function<void()> execute)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    action->setToolTip(GetShortHint(hint));
    // The whole hint travels as the status tip; the status bar shows its long part (AppHint).
    action->setStatusTip(hint);
    connect(action, &QAction::triggered, this, [this, action, execute = std::move(execute)] {
        runGuarded([&] {
            UpdateActions();
            if (action->isEnabled())
                execute();
        });
        runGuarded([this] { UpdateActions(); });
    });
    return action;
}

template <class F> void TConfigFrame::runCommand(F&& f)
{
    runGuarded([&] {
        UpdateActions();
        f();
    });
    runGuarded([this] { UpdateActions(); });
}

void TConfigFrame::createActions()
{
    loadEditorActionImages(m_actionImages);
    const auto image = [this](QAction* action, int index) { action->setIcon(m_actionImages.Icon(index)); };

    m_acFileNew = CreateAction(QStringLiteral("acFileNew"), QStringLiteral("Создать"),
                               QStringLiteral("Создать"), [this] { NewFile(); });
    m_acFileOpen = CreateAction(QStringLiteral("acFileOpen"), QStringLiteral("Открыть..."),
                                QStringLiteral("Открыть"), [this] {
                                    if (m_openDialog.Execute(this))
                                        OpenFile(m_openDialog.FileName());
                                });
    m_acFileSave = CreateAction(QStringLiteral("acFileSave"), QStringLiteral("Сохранить"),
                                QStringLiteral("Сохранить"), [this] { Save(); });
    m_acFileSaveAs = CreateAction(QStringLiteral("acFileSaveAs"), QStringLiteral("Сохранить как..."),
                                  QStringLiteral("Сохранить как"), [this] { SaveAs(); });
    m_acEditApply = CreateAction(QStringLiteral("acEditApply"), QStringLiteral("Применить"),
                                 QStringLiteral("Применить"), [this] { ApplyChanges(); });
    m_acEditCancel = CreateAction(QStringLiteral("acEditCancel"), QStringLiteral("Отменить"),
                                  QStringLiteral("Вернуть"), [this] { CancelChanges(); });
    m_acFileExit = CreateAction(QStringLiteral("acFileExit"), QStringLiteral("Выход"),
                                QStringLiteral("Выход"), [this] { close(); });
    // The main window binds the About box to it.
    m_acHelpAbout = CreateAction(QStringLiteral("acHelpAbout"), QStringLiteral("О программе..."),
                                 QStringLiteral("О программе"), [] {});
    m_acEditDelete =
        CreateAction(QStringLiteral("acEditDelete"), QStringLiteral("Удалить"),
                     QStringLiteral("Удалить|Удаление выделенного объекта"), [this] { deleteSelected(); });
    m_acEditRename = CreateAction(QStringLiteral("acEditRename"), QStringLiteral("Переименовать"),
                                  QStringLiteral("Переименовать|Переименование выделенного объекта"),
                                  [this] { renameSelected(); });
    m_acEditRename->setShortcut(QKeySequence(Qt::Key_F2));
    m_acEditDublicate = CreateAction(QStringLiteral("acEditDublicate"), QStringLiteral("Создать копию"),
                                     QString(), [this] { duplicate(); });

    m_viewStyles = new QActionGroup(this);
    m_viewStyles->setExclusive(true);
    struct Style
    {
        QAction** action;
        const char* name;
        const char* caption;
        const char* hint;
        int image;
    };
    const Style styles[] = {
        {&m_acViewLargeIcons, "acViewLargeIcons", "Большие значки",
         "Большие значки|Показывать список с большими значками", imgLargeIcons},
        {&m_acViewSmallIcons, "acViewSmallIcons", "Маленькие значки",
         "Маленькие значки|Показывать список с маленькими значками", imgSmallIcons},
        {&m_acViewList, "acViewList", "Список", "Список|Показывать объекты простым списком", imgList},
        {&m_acViewReport, "acViewReport", "Таблица", "Таблица|Показывать объекты в виде таблицы", imgReport},
    };
    for (int tag = 0; tag < 4; ++tag) {
        const Style& st = styles[tag];
        QAction* action = CreateAction(QString::fromLatin1(st.name), QString::fromUtf8(st.caption),
                                       QString::fromUtf8(st.hint),
                                       [this, tag] { m_listView->SetViewStyle(TViewStyle(tag)); });
        action->setData(tag);
        action->setCheckable(true);
        image(action, st.image);
        m_viewStyles->addAction(action);
        *st.action = action;
    }

    m_acViewLevelUp =
        CreateAction(QStringLiteral("acViewLevelUp"), QStringLiteral("На уровень вверх"),
                     QStringLiteral("На уровень вверх"), [this] { ShowFolder(m_folder->Parent()); });
    m_acViewBack = CreateAction(QStringLiteral("acViewBack"), QStringLiteral("Назад"),
                                QStringLiteral("Назад"), [this] { goHistory(-1); });
    m_acViewForward = CreateAction(QStringLiteral("acViewForward"), QStringLiteral("Вперед"),
                                   QStringLiteral("Вперед"), [this] { goHistory(+1); });
    m_acViewProperties =
        CreateAction(QStringLiteral("acViewProperties"), QStringLiteral("Свойства"),
                     QStringLiteral("Свойства"), [this] { SetShowProperties(!m_showProperties); });
    m_acViewProperties->setCheckable(true);
    m_acViewRefresh = CreateAction(QStringLiteral("acViewRefresh"), QStringLiteral("Обновить"),
                                   QStringLiteral("Обновить"), [this] { refresh(); });
    m_acViewRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    m_acViewUpNode = CreateAction(QStringLiteral("acViewUpNode"), QStringLiteral("Переместить вверх"),
                                  QStringLiteral("Перместить элемент выше"), [this] { shiftNode(-1); });
    m_acViewDownNode = CreateAction(QStringLiteral("acViewDownNode"), QStringLiteral("Переместить вниз"),
                                    QStringLiteral("Переместить элемент ниже"), [this] { shiftNode(+1); });

    image(m_acFileNew, imgNew);
    image(m_acFileOpen, imgOpen);
    image(m_acFileSave, imgSave);
    // The save-as command shares its picture with the down command.
    image(m_acFileSaveAs, imgDown);
    image(m_acEditDelete, imgDelete);
    image(m_acViewLevelUp, imgLevelUp);
    image(m_acViewBack, imgBack);
    image(m_acViewForward, imgForward);
    image(m_acViewProperties, imgProperties);
    image(m_acViewRefresh, imgRefresh);
    image(m_acViewUpNode, imgUp);
    image(m_acViewDownNode, imgDown);
    // Shortcuts work wherever the focus is in the window.
    addActions(findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly));

    m_saveDialog.SetOverwritePrompt(true);
    buildMenus();
    buildToolBar();
}

void TConfigFrame::buildMenus()
{
    m_mainMenu = new QMenuBar(this);
    m_mainMenu->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(m_mainMenu);

    m_fileMenu = m_mainMenu->addMenu(QStringLiteral("Файл"));
    m_fileMenu->setObjectName(QStringLiteral("FileMenu"));
    m_fileMenu->addAction(m_acFileNew);
    m_fileMenu->addSeparator();
    m_fileMenu->addActions({m_acFileOpen, m_acFileSave, m_acFileSaveAs});
    m_fileMenu->addSeparator();
    m_fileMenu->addAction(m_acFileExit);

    // The edit menu and both pop-up menus: "Создать", the duplicate command, then the object commands of
    // the current kind, then the commands on the selection.
    const auto contextMenu = [this](QMenu* menu, const QString& createName, bool withApply) {
        QMenu* create = menu->addMenu(kCreateMenu);
        create->setObjectName(createName);
        connect(create, &QMenu::aboutToShow, this,
                [this, create] { runGuarded([&] { UpdateCreateMenu(create); }); });
        m_createMenus.push_back(create);
        menu->addAction(m_acEditDublicate);
        ObjectEntries entries;
        entries.before = menu->addSeparator();
        if (withApply) {
            menu->addActions({m_acEditApply, m_acEditCancel});
            menu->addSeparator();
        }
        menu->addActions({m_acEditRename, m_acEditDelete});
        m_objectEntries.emplace_back(menu, entries);
        connect(menu, &QMenu::aboutToShow, this,
                [this, menu] { runCommand([&] { InsertObjectActions(menu); }); });
    };

    m_objectMenu = m_mainMenu->addMenu(QStringLiteral("Правка"));
    m_objectMenu->setObjectName(QStringLiteral("ObjectMenu"));
    contextMenu(m_objectMenu, QStringLiteral("miCreate1"), true);

    m_viewMenu = m_mainMenu->addMenu(QStringLiteral("Вид"));
    m_viewMenu->setObjectName(QStringLiteral("ViewMenu"));
    m_viewMenu->addActions({m_acViewBack, m_acViewForward, m_acViewLevelUp});
    m_viewMenu->addSeparator();
    m_viewMenu->addActions(m_viewStyles->actions());
    m_viewMenu->addSeparator();
    m_viewMenu->addActions({m_acViewRefresh, m_acViewProperties});

    m_helpMenu = m_mainMenu->addMenu(QStringLiteral("Справка"));
    m_helpMenu->setObjectName(QStringLiteral("HelpMenu"));
    m_helpMenu->addAction(m_acHelpAbout);

    m_listPopup = new QMenu(this);
    m_listPopup->setObjectName(QStringLiteral("ListPopup"));
    contextMenu(m_listPopup, QStringLiteral("miCreate2"), false);
    m_treePopup = new QMenu(this);
    m_treePopup->setObjectName(QStringLiteral("TreePopup"));
    contextMenu(m_treePopup, QStringLiteral("miCreate3"), false);
}

void TConfigFrame::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("ToolBar2"));
    m_toolBar->setMovable(false);
    m_toolBar->setIconSize(m_actionImages.Size());
    m_toolBar->addActions({m_acFileNew, m_acFileOpen, m_acFileSave});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_acViewBack, m_acViewForward, m_acViewLevelUp});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_acViewUpNode, m_acViewDownNode});
    m_toolBar->addSeparator();
    m_toolBar->addActions({m_acEditDelete, m_acViewRefresh});
    m_toolBar->addSeparator();
    m_toolBar->addAction(m_acViewProperties);
    m_toolBar->addSeparator();
    m_toolBar->addActions(m_viewStyles->actions());
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    m_objectBar = new QToolBar(this);
    m_objectBar->setObjectName(QStringLiteral("ObjectBar"));
    m_objectBar->setMovable(false);
    m_objectBar->setIconSize(m_smallObjectImages.Size());
    addToolBar(Qt::TopToolBarArea, m_objectBar);
}

void TConfigFrame::UpdateActions()
{
    // Each action is set once, to its final state: setting one on and off again within an update schedules
    // a repaint, and an update runs whenever the event loop is about to wait.
    const bool busy = IsBusy();
    // While busy, saving under the current name keeps everything in place; an untitled document would ask
    // for a new one first.
    m_acFileSave->setEnabled((m_modified || m_pageModified) && !(busy && m_untitled));
    m_acEditApply->setEnabled(m_pageModified);
    m_acEditCancel->setEnabled(m_pageModified && CanCancelChanges());

    const bool listFocused = listHasFocus();
    const TListItem* row = firstSelectedRow();
    const TFolderItem* folderRow = row ? row->Data() : nullptr;
    if (listFocused)
        m_acEditDelete->setEnabled(!busy && folderRow && folderRow->CanDelete());
    else
        m_acEditDelete->setEnabled(!busy && m_folder && m_folder->CanDelete());
    if (listFocused && m_listView->isVisible())
        m_acEditRename->setEnabled(!busy && folderRow && folderRow->CanRename());
    else
        m_acEditRename->setEnabled(!busy && m_folder && m_folder->CanRename());
    m_acEditDublicate->setEnabled(!busy && m_folder && CanCreate(m_folder->GetKind()));

    for (QAction* action : m_viewStyles->actions())
        action->setChecked(action->data().toInt() == int(m_listView->ViewStyle()));
    m_acViewLevelUp->setEnabled(m_folder && m_folder->Parent());
    m_acViewBack->setEnabled(m_historyIndex > 0);
    m_acViewForward->setEnabled(m_historyIndex < int(m_history.size()) - 1);

    const TObjectDescriptor* descriptor = m_folder ? FindDescriptor(m_folder->GetKind()) : nullptr;
    const bool page = descriptor && descriptor->PageClass;
    const bool view = descriptor && descriptor->View;
    m_acViewProperties->setEnabled(page && view);
    m_acViewProperties->setChecked((page && m_showProperties) || (descriptor && !view));

    // Up and down are offered only where the document keeps an order the move changes.
    TTreeNode* node = m_treeView->Selected();
    const auto* nodeFolder = node ? dynamic_cast<const TFolder*>(node->Folder()) : nullptr;
    const auto hasSibling = [node](int delta) {
        QTreeWidgetItem* parent = node->parent();
        const QTreeWidget* tree = node->treeWidget();
        const int index = parent ? parent->indexOfChild(node) : tree->indexOfTopLevelItem(node);
        const int count = parent ? parent->childCount() : tree->topLevelItemCount();
        return index + delta >= 0 && index + delta < count;
    };
    m_acViewUpNode->setEnabled(nodeFolder && hasSibling(-1) && nodeFolder->CanMoveItem(-1));
    m_acViewDownNode->setEnabled(nodeFolder && hasSibling(+1) && nodeFolder->CanMoveItem(+1));

    for (QAction* action : {m_acFileNew, m_acFileOpen, m_acFileSaveAs, m_acFileExit, m_acViewRefresh})
        action->setEnabled(!busy);
    UpdateObjectBar();
}

bool TConfigFrame::listHasFocus() const
{
    return m_listView->HasFocus();
}

TListItem* TConfigFrame::firstSelectedRow() const
{
    return m_listView->Selected();
}

// --- Commands

std::vector<TObjectDescriptor*> TConfigFrame::GetCreatableDescriptors() const
{
    std::vector<TObjectDescriptor*> list;
    for (const auto& descriptor : m_descriptors) {
        if (descriptor->Creatable)
            list.push_back(descriptor.get());
    }
    std::stable_sort(list.begin(), list.end(), [](const TObjectDescriptor* a, const TObjectDescriptor* b) {
        return a->Group < b->Group;
    });
    return list;
}

QAction* TConfigFrame::CreateKindEntry(QObject* parent, const TObjectDescriptor& descriptor,
                                       const QString& text)
{
    auto* entry = new QAction(m_smallObjectImages.Icon(descriptor.ImageIndex), text, parent);
    entry->setData(descriptor.Kind);
    entry->setProperty(kKindEntry, true);
    const QString hint = Format(kCreateHint, descriptor.Caption);
    entry->setToolTip(hint);
    entry->setStatusTip(hint);
    const int kind = descriptor.Kind;
    connect(entry, &QAction::triggered, this, [this, kind] { runCommand([&] { CreateChild(kind); }); });
    return entry;
}

QAction* TConfigFrame::CreateCommandEntry(QMenu* menu, const TObjectDescriptor& descriptor, QAction* command)
{
    // An entry of its own: the kind's picture, and shown or hidden with the kind, while the command itself
    // may sit in other menus too.
    auto* entry = new QAction(m_smallObjectImages.Icon(descriptor.ImageIndex), command->text(), menu);
    entry->setData(descriptor.Kind);
    entry->setStatusTip(command->statusTip());
    entry->setEnabled(command->isEnabled());
    connect(command, &QAction::changed, entry, [entry, command] {
        entry->setText(command->text());
        entry->setEnabled(command->isEnabled());
    });
    connect(entry, &QAction::triggered, command, [command] { command->trigger(); });
    return entry;
}

void TConfigFrame::BuildCreateMenu(QMenu* menu)
{
    bool first = true;
    int group = 0;
    for (const TObjectDescriptor* descriptor : GetCreatableDescriptors()) {
        if (!first && descriptor->Group != group)
            menu->addSeparator();
        first = false;
        group = descriptor->Group;
        menu->addAction(CreateKindEntry(menu, *descriptor, descriptor->Caption));
        for (const TObjectAction& objectAction : descriptor->Actions) {
            if (objectAction.InCreateMenu)
                menu->addAction(CreateCommandEntry(menu, *descriptor, objectAction.Action));
        }
    }
}

void TConfigFrame::UpdateCreateMenu(QMenu* menu)
{
    for (QAction* entry : menu->actions()) {
        if (entry->isSeparator())
            continue;
        entry->setVisible(CanCreate(entry->data().toInt()));
        if (entry->property(kKindEntry).toBool())
            entry->setEnabled(!IsBusy());
    }
}

void TConfigFrame::BuildObjectBar()
{
    bool first = true;
    int group = 0;
    for (const TObjectDescriptor* descriptor : GetCreatableDescriptors()) {
        if (!first && descriptor->Group != group)
            m_objectBar->addSeparator();
        first = false;
        group = descriptor->Group;

        auto* button = new QToolButton(m_objectBar);
        button->setObjectName(QStringLiteral("ObjectButton%1").arg(descriptor->Kind));
        button->setAutoRaise(true);
        button->setIcon(m_smallObjectImages.Icon(descriptor->ImageIndex));
        const QString hint = Format(kCreateHint, descriptor->Caption);
        button->setToolTip(hint);
        button->setStatusTip(hint);
        button->setProperty("kind", descriptor->Kind);
        const int kind = descriptor->Kind;
        connect(button, &QToolButton::clicked, this,
                [this, kind] { runCommand([&] { CreateChild(kind); }); });

        std::vector<QAction*> commands;
        for (const TObjectAction& objectAction : descriptor->Actions) {
            if (objectAction.InCreateMenu)
                commands.push_back(objectAction.Action);
        }
        if (!commands.empty()) {
            auto* menu = new QMenu(button);
            QAction* defaultEntry = CreateKindEntry(menu, *descriptor, descriptor->Caption);
            QFont bold = defaultEntry->font();
            bold.setBold(true);
            defaultEntry->setFont(bold);
            menu->addAction(defaultEntry);
            menu->setDefaultAction(defaultEntry);
            for (QAction* command : commands)
                menu->addAction(CreateCommandEntry(menu, *descriptor, command));
            button->setMenu(menu);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        m_objectBar->addWidget(button);
        m_objectButtons.push_back(button);
    }
}

void TConfigFrame::UpdateObjectBar()
{
    for (QToolButton* button : m_objectButtons)
        button->setEnabled(!IsBusy() && CanCreate(button->property("kind").toInt()));
}

void TConfigFrame::InsertObjectActions(QMenu* menu)
{
    const auto it = std::find_if(m_objectEntries.begin(), m_objectEntries.end(),
                                 [menu](const auto& entry) { return entry.first == menu; });
    if (it == m_objectEntries.end())
        return;
    ObjectEntries& entries = it->second;
    for (QAction* inserted : entries.inserted) {
        menu->removeAction(inserted);
        // Separators are the menu's own; the commands belong to the window.
        if (inserted->parent() == menu)
            delete inserted;
    }
    entries.inserted.clear();
    if (!m_folder)
        return;
    bool first = true;
    for (const TObjectAction& objectAction : GetDescriptor(m_folder->GetKind()).Actions) {
        if (objectAction.InCreateMenu)
            continue;
        if (first) {
            auto* separator = new QAction(menu);
            separator->setSeparator(true);
            menu->insertAction(entries.before, separator);
            entries.inserted.push_back(separator);
            first = false;
        }
        menu->insertAction(entries.before, objectAction.Action);
        entries.inserted.push_back(objectAction.Action);
    }
}

void TConfigFrame::CreateChild(int kind)
{
    if (IsBusy())
        return;
    auto* target = dynamic_cast<TFolder*>(FindCreateTarget(kind, m_folder));
    if (!target)
        return;
    target->SetSubfoldersLoaded(true);
    CreateObject(target, kind);
    m_modified = true;
}

void TConfigFrame::duplicate()
{
    if (IsBusy())
        return;
    auto* target = dynamic_cast<TFolder*>(FindCreateTarget(m_folder->GetKind(), m_folder));
    if (!target)
        return;
    target->SetSubfoldersLoaded(true);
    TCustomFolder* copy = m_folder->CopyTo(target);
    NavigateTo(copy);
    m_modified = true;
}

void TConfigFrame::deleteSelected()
{
    if (IsBusy())
        return;
    if (listHasFocus()) {
        deleteListRows();
        return;
    }
    if (!m_folder)
        return;
    if (m_folder->HasSubfolders() &&
        Application().MessageBox(kDeleteQuestion, kConfirmation, QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::Warning) != QMessageBox::Yes)
        return;
    TCustomFolder* folder = m_folder;
    TCustomFolder* parent = folder->Parent();
    ShowFolder(nullptr);
    m_deleting = folder;
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_treeView->setUpdatesEnabled(false);
        // Restored also when the folder's Delete raises.
        const std::unique_ptr<void, std::function<void(void*)>> restore(this, [this](void*) {
            m_treeView->setUpdatesEnabled(true);
            QApplication::restoreOverrideCursor();
        });
        folder->Delete();
    } catch (...) {
        // A folder that refused to go is shown again rather than leaving the window empty.
        if (TCustomFolder* kept = std::exchange(m_deleting, nullptr)) {
            try {
                ShowFolder(kept);
            } catch (...) {
            }
        }
        throw;
    }
    m_deleting = nullptr;
    m_history.clear();
    m_historyIndex = -1;
    NavigateTo(parent);
    m_modified = true;
}

void TConfigFrame::deleteListRows()
{
    // Rows that refuse to be deleted stay; each deletion may take other rows with it, so the selection is
    // read again every time.
    for (;;) {
        TFolderItem* next = nullptr;
        for (TListItem* item : m_listView->SelectedItems()) {
            if (item->Data() && item->Data()->CanDelete()) {
                next = item->Data();
                break;
            }
        }
        if (!next)
            break;
        next->Delete();
    }
    m_history.clear();
    m_historyIndex = -1;
    m_modified = true;
}

void TConfigFrame::renameSelected()
{
    if (IsBusy())
        return;
    if (m_listView->isVisible() && listHasFocus()) {
        if (TListItem* item = firstSelectedRow())
            m_listView->EditCaption(item);
        return;
    }
    if (!m_folder || !m_folder->Node() || m_pageModified || !m_folder->CanRename())
        return;
    m_treeView->EditNode(m_folder->Node());
}

void TConfigFrame::treeNodeRenamed(TTreeNode* node, const QString& text)
{
    TCustomFolder* folder = node->Folder();
    // An editor still open while the window goes must not reach a document that may be gone already.
    if (!folder || m_destroying || IsBusy())
        return;
    folder->Rename(text);
    if (m_page && folder == m_folder) {
        if (QWidget* nameControl = m_page->GetNameControl()) {
            const bool pageModified = m_pageModified;
            setControlText(nameControl, text);
            SetPageModified(pageModified);
        }
    }
    m_modified = true;
    // The folder decides what its node shows: an empty name may stand for a computed caption.
    folder->UpdateNode();
}

void TConfigFrame::listItemRenamed(TListItem* item, const QString& text)
{
    TFolderItem* row = item->Data();
    if (!row || m_destroying || IsBusy() || !row->CanRename())
        return;
    row->Rename(text);
    m_modified = true;
    if (auto* subfolderRow = dynamic_cast<TSubfolderItem*>(row); subfolderRow && subfolderRow->Subfolder())
        subfolderRow->Subfolder()->UpdateNode();
    m_listView->Sort();
}

void TConfigFrame::shiftNode(int delta)
{
    TTreeNode* node = m_treeView->Selected();
    TCustomFolder* folder = node ? node->Folder() : nullptr;
    if (!folder)
        return;
    // The document first: when it refuses, the tree still shows the stored order.
    ShiftObject(delta, folder);
    folder->ShiftNode(delta);
    m_modified = true;
}

void TConfigFrame::goHistory(int step)
{
    const int wanted = m_historyIndex + step;
    if (wanted < 0 || wanted >= int(m_history.size()))
        return;
    TCustomFolder* target = m_history[size_t(wanted)];
    const std::vector<TCustomFolder*> before = m_history;
    ShowFolder(target);
    // The position follows only a folder that was shown. Leaving the previous folder may have freed
    // folders and so taken entries out of the history.
    if (m_folder != target)
        return;
    if (m_history == before) {
        m_historyIndex = wanted;
        return;
    }
    int best = -1;
    for (int i = 0; i < int(m_history.size()); ++i) {
        if (m_history[size_t(i)] == target && (best < 0 || std::abs(i - wanted) < std::abs(best - wanted)))
            best = i;
    }
    if (best >= 0)
        m_historyIndex = best;
}

void TConfigFrame::refresh()
{
    // Reloading frees the folders below the current one.
    if (IsBusy())
        return;
    if (!m_folder) {
        ShowDocument();
        return;
    }
    m_folder->Reload();
    m_listView->Sort();
}

void TConfigFrame::SetShowProperties(bool value)
{
    if (value == m_showProperties)
        return;
    m_showProperties = value;
    if (!value)
        m_dialogView->hide();
    else if (HasPage())
        m_dialogView->show();
    UpdateLayout();
}

void TConfigFrame::SortBy(int column)
{
    if (column == m_sortColumn) {
        SetSortAscending(!m_sortAscending);
        return;
    }
    m_sortColumn = column;
    m_sortAscending = true;
    m_listView->Sort();
}

void TConfigFrame::SetSortAscending(bool value)
{
    if (value == m_sortAscending)
        return;
    m_sortAscending = value;
    m_listView->Sort();
}

namespace {

int sign(qint64 value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int compareNatural(const QString& a, const QString& b)
{
    QString nameA, nameB;
    qint32 numberA = 0, numberB = 0;
    bool firstA = false, firstB = false;
    SplitNameNumber(a, nameA, numberA, firstA);
    SplitNameNumber(b, nameB, numberB, firstB);
    return sign(CompareNameNumber(nameA, numberA, firstA, nameB, numberB, firstB));
}

} // namespace

int TConfigFrame::CompareListItems(const TListItem* a, const TListItem* b) const
{
    // Called by the list while it sorts: a failing folder leaves the two rows where they are.
    try {
        const auto* rowA = dynamic_cast<const TSubfolderItem*>(a->Data());
        const auto* rowB = dynamic_cast<const TSubfolderItem*>(b->Data());
        const TCustomFolder* folderA = rowA ? rowA->Subfolder() : nullptr;
        const TCustomFolder* folderB = rowB ? rowB->Subfolder() : nullptr;
        if (folderA && folderB) {
            const int byKind = sign(qint64(folderA->GetKind()) - folderB->GetKind());
            if (byKind != 0)
                return byKind;
            const TFolderView* view = rowA->Folder() ? rowA->Folder()->GetView() : nullptr;
            if (!view || view->Count() <= m_sortColumn)
                return 0;
            const int id = view->Columns(m_sortColumn)->Id();
            const int byText = compareNatural(folderA->GetColumnText(id), folderB->GetColumnText(id));
            return m_sortAscending ? byText : -byText;
        }
        const int imageA = a->Data() ? a->Data()->GetImageIndex() : a->ImageIndex();
        const int imageB = b->Data() ? b->Data()->GetImageIndex() : b->ImageIndex();
        const int byImage = sign(qint64(imageA) - imageB);
        if (byImage != 0)
            return byImage;
        const QString captionA = a->Data() ? a->Data()->GetCaption() : a->Caption();
        const QString captionB = b->Data() ? b->Data()->GetCaption() : b->Caption();
        const int byText = compareNatural(captionA, captionB);
        return m_sortAscending ? byText : -byText;
    } catch (...) {
        return 0;
    }
}

bool TConfigFrame::dragOver(QWidget* source, TTreeNode* node)
{
    TCustomFolder* target = node->Folder();
    if (!target || IsBusy())
        return false;
    if (source == m_listView) {
        const std::vector<TListItem*> rows = m_listView->SelectedItems();
        if (rows.empty())
            return false;
        for (const TListItem* row : rows) {
            if (!row->Data() || !row->Data()->CanMoveTo(target))
                return false;
        }
        return true;
    }
    if (source == m_treeView)
        return m_folder && m_folder->CanMoveTo(target);
    return false;
}

void TConfigFrame::dropOn(QWidget* source, TTreeNode* node)
{
    TCustomFolder* target = node->Folder();
    if (!target || IsBusy())
        return;
    if (source == m_listView) {
        // Each move takes the row out of the list (or frees it), so the first selected row is the next.
        TFolderItem* previous = nullptr;
        for (;;) {
            TListItem* item = m_listView->Selected();
            TFolderItem* row = item ? item->Data() : nullptr;
            if (!row || row == previous || !row->CanMoveTo(target))
                break;
            previous = row;
            row->MoveTo(target);
            m_modified = true;
        }
        return;
    }
    if (source != m_treeView || !m_folder || target == m_folder->Parent() || !m_folder->CanMoveTo(target))
        return;
    TCustomFolder* moved = m_folder;
    moved->MoveTo(target);
    m_modified = true;
    // A folder that survived the move got a new node and lost its rows: show it again where it is now.
    if (m_folder == moved) {
        selectFolderNode(moved);
        if (!moved->ItemsLoaded())
            moved->LoadItems();
        m_listView->Sort();
    }
}

// --- Registry

void TConfigFrame::RegisterObject(int kind, const QString& caption, int imageIndex, int selectedIndex)
{
    auto descriptor = std::make_unique<TObjectDescriptor>();
    descriptor->Kind = kind;
    descriptor->Caption = caption;
    descriptor->ImageIndex = imageIndex;
    descriptor->SelectedIndex = selectedIndex;
    m_descriptors.push_back(std::move(descriptor));
}

void TConfigFrame::RegisterCreation(int kind, const std::vector<int>& parentKinds, int group)
{
    TObjectDescriptor& descriptor = GetDescriptor(kind);
    descriptor.Creatable = true;
    descriptor.Group = group;
    descriptor.ParentKinds.insert(descriptor.ParentKinds.end(), parentKinds.begin(), parentKinds.end());
}

TFolderView* TConfigFrame::CreateView(const std::vector<TColumnDef>& columns)
{
    auto view = std::make_unique<TFolderView>();
    for (const TColumnDef& c : columns)
        view->AddColumn(c.Id, c.Caption, c.Width, c.Alignment);
    m_views.push_back(std::move(view));
    return m_views.back().get();
}

void TConfigFrame::AssignView(const std::vector<int>& kinds, TFolderView* view)
{
    for (int kind : kinds)
        GetDescriptor(kind).View = view;
}

void TConfigFrame::AddObjectAction(int kind, QAction* action, bool inCreateMenu)
{
    GetDescriptor(kind).Actions.push_back(TObjectAction{action, inCreateMenu});
}

void TConfigFrame::RegisterPage(int kind, const std::type_info& pageClass,
                                const std::function<TPropertyFrame*()>& create)
{
    TObjectDescriptor& descriptor = GetDescriptor(kind);
    descriptor.PageClass = &pageClass;
    descriptor.CreatePage = create;
    descriptor.Page = FindPageByClass(pageClass);
}

TPropertyFrame* TConfigFrame::DescriptorPage(TObjectDescriptor& descriptor)
{
    if (!descriptor.Page && descriptor.PageClass) {
        descriptor.Page = FindPageByClass(*descriptor.PageClass);
        if (!descriptor.Page)
            descriptor.Page = createPage(descriptor.CreatePage);
    }
    return descriptor.Page;
}

TPropertyFrame* TConfigFrame::createPage(const std::function<TPropertyFrame*()>& create)
{
    TPropertyFrame* page = create();
    page->hide();
    page->setParent(m_pageHost);
    page->SetConfigFrame(this);
    m_pageLayout->addWidget(page);
    page->hide();
    m_pages.push_back(page);
    return page;
}

void TConfigFrame::AddRootFolder(TCustomFolder* folder)
{
    folder->SetObserver(this);
    m_rootFolders.push_back(folder);
}

TObjectDescriptor* TConfigFrame::FindDescriptor(int kind) const
{
    for (const auto& descriptor : m_descriptors) {
        if (descriptor->Kind == kind)
            return descriptor.get();
    }
    return nullptr;
}

TObjectDescriptor& TConfigFrame::GetDescriptor(int kind) const
{
    TObjectDescriptor* descriptor = FindDescriptor(kind);
    if (!descriptor)
        throw Exception(Format(kDescriptorNotFound, kind));
    return *descriptor;
}

TPropertyFrame* TConfigFrame::FindPageByClass(const std::type_info& pageClass) const
{
    for (TPropertyFrame* page : m_pages) {
        if (typeid(*page) == pageClass)
            return page;
    }
    return nullptr;
}

TCustomFolder* TConfigFrame::FindRootFolder(int kind) const
{
    for (TCustomFolder* folder : m_rootFolders) {
        if (folder->GetKind() == kind)
            return folder;
    }
    return nullptr;
}

bool TConfigFrame::HasPage() const
{
    if (!m_folder)
        return false;
    const TObjectDescriptor* descriptor = FindDescriptor(m_folder->GetKind());
    return descriptor && descriptor->PageClass;
}

// --- Overridable operations

void TConfigFrame::DrawFolder(QStyleOptionViewItem& option, TCustomFolder* folder)
{
    if (folder == m_folder)
        option.font.setBold(m_pageModified);
}

TCustomFolder* TConfigFrame::FindCreateTarget(int kind, TCustomFolder* folder)
{
    const TObjectDescriptor& descriptor = GetDescriptor(kind);
    if (!descriptor.Creatable)
        return nullptr;
    const std::vector<int>& parents = descriptor.ParentKinds;
    for (TCustomFolder* f = folder; f; f = f->Parent()) {
        if (std::find(parents.begin(), parents.end(), f->GetKind()) != parents.end())
            return f;
    }
    if (parents.size() == 1)
        return FindRootFolder(parents.front());
    return nullptr;
}

TPropertyFrame* TConfigFrame::GetFolderPage(TCustomFolder* folder)
{
    return DescriptorPage(GetDescriptor(folder->GetKind()));
}

bool TConfigFrame::CanCreate(int kind)
{
    return FindCreateTarget(kind, m_folder) != nullptr;
}

void TConfigFrame::ClearRootFolders()
{
    // Taken out first: freeing a root reports it back through FolderDestroyed.
    const std::vector<TCustomFolder*> roots = std::exchange(m_rootFolders, {});
    for (TCustomFolder* root : roots)
        delete root;
}

void TConfigFrame::CreateObject(TCustomFolder* parentFolder, int)
{
    auto* collection = dynamic_cast<TCollectionFolder*>(parentFolder);
    if (!collection)
        throw Exception(kCannotCreate);
    // Loaded first, so that the new item gets exactly one folder.
    collection->SetSubfoldersLoaded(true);
    TCollectionItem* item = collection->AddItem();
    ShowFolder(collection->CreateItemFolder(item));
    m_modified = true;
}

void TConfigFrame::MoveObject(TCustomFolder*, TCustomFolder*)
{
    throw Exception(kCannotMove);
}

TCustomFolder* TConfigFrame::CopyObject(TCustomFolder*, TCustomFolder*)
{
    throw Exception(kCannotCopy);
}

void TConfigFrame::LoadDocument(const QString&) {}

void TConfigFrame::SaveDocument(const QString&) {}

void TConfigFrame::LeaveFolder(TCustomFolder*) {}

void TConfigFrame::FolderShown(TCustomFolder*) {}

void TConfigFrame::AfterApply(TCustomFolder*) {}

void TConfigFrame::AfterCancel(TCustomFolder*) {}

void TConfigFrame::ShiftObject(int delta, TCustomFolder* folder)
{
    if (auto* f = dynamic_cast<TFolder*>(folder))
        f->MoveItem(delta);
}

void TConfigFrame::OpenStartDocument()
{
    NewFile();
}

void TConfigFrame::UpdateCaption()
{
    const QString& title = Application().Title();
    setWindowTitle(m_fileName.isEmpty() ? title : title + QStringLiteral(" - ") + m_fileName);
}

void TConfigFrame::ApplyChanges()
{
    if (!m_page)
        return;
    if (m_page->GetModified())
        ApplyPageEdits(*this, *m_page);
    AfterApply(m_folder);
    SetPageModified(false);
    m_modified = true;
}

void TConfigFrame::CancelChanges()
{
    if (!m_page)
        return;
    m_page->Reload();
    AfterCancel(m_folder);
    SetPageModified(false);
}

void TConfigFrame::InitFrame()
{
    setWindowTitle(Application().Title());
    Application().SetHintHandler([this] { AppHint(); });
    m_hintHandlerInstalled = true;
    AppHint();
    m_showProperties = true;
    try {
        OpenStartDocument();
    } catch (...) {
        // A start document that cannot be shown is not worth a message: the user gets an empty one.
        NewFile();
    }
}

bool TConfigFrame::CloseQuery()
{
    if (!m_modified && !m_pageModified)
        return true;
    const QString name = m_fileName.isEmpty() ? QString() : QFileInfo(m_fileName).fileName();
    const QMessageBox::StandardButton answer = Application().MessageBox(
        Format(kConfigChanged, name), Application().Title(),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning);
    if (answer == QMessageBox::Yes)
        return Save();
    if (answer == QMessageBox::No) {
        CancelChanges();
        return true;
    }
    return false;
}

void TConfigFrame::FormClose()
{
    ApplyChanges();
    if (m_currentView)
        m_currentView->SaveLayout();
}

// --- Window core

void TConfigFrame::ShowFolder(TCustomFolder* folder)
{
    if (folder == m_folder)
        return;
    m_treeView->CancelEdit();
    const FlagGuard changing(m_changing);
    if (m_folder) {
        if (m_pageModified)
            ApplyChanges();
        m_folder->ClearItems();
        LeaveFolder(m_folder);
    }
    m_folder = folder;
    m_survivor = nullptr;
    showContents(folder);
}

void TConfigFrame::showContents(TCustomFolder* folder)
{
    const FlagGuard changing(m_changing);
    m_listView->Clear();
    selectFolderNode(folder);
    if (folder)
        folder->LoadItems();
    m_listView->Sort();

    const TObjectDescriptor* descriptor = folder ? &GetDescriptor(folder->GetKind()) : nullptr;
    SetView(folder ? folder->GetView() : nullptr);
    SetPage(folder ? GetFolderPage(folder) : nullptr);
    m_listView->setVisible(descriptor && descriptor->View);
    m_dialogView->setVisible(!descriptor || (descriptor->PageClass && m_showProperties) || !descriptor->View);
    UpdateLayout();

    if (m_page) {
        m_page->Image()->setPixmap(m_largeObjectImages.Pixmap(folder->GetImageIndex()));
        m_page->SetFolder(folder);
        SetPageModified(false);
    }
    FolderShown(folder);
    UpdateObjectBar();
    UpdateActions();
}

void TConfigFrame::selectFolderNode(TCustomFolder* folder)
{
    const FlagGuard changing(m_changing);
    if (folder && folder->Node()) {
        m_treeView->setCurrentItem(folder->Node());
        m_treeView->scrollToItem(folder->Node());
    } else {
        m_treeView->setCurrentItem(nullptr);
        m_treeView->clearSelection();
    }
}

void TConfigFrame::NavigateTo(TCustomFolder* folder)
{
    ShowFolder(folder);
    if (!folder)
        return;
    m_history.resize(size_t(m_historyIndex + 1));
    m_history.push_back(folder);
    m_historyIndex = int(m_history.size()) - 1;
}

void TConfigFrame::SetPageModified(bool value)
{
    if (value != m_pageModified) {
        m_pageModified = value;
        m_treeView->viewport()->update();
    }
    UpdateActions();
}

void TConfigFrame::SetView(TFolderView* view)
{
    if (view == m_currentView)
        return;
    if (m_currentView)
        m_currentView->SaveLayout();
    m_currentView = view;
    if (view)
        view->ApplyTo(m_listView);
}

void TConfigFrame::SetPage(TPropertyFrame* page)
{
    if (page == m_page)
        return;
    if (m_page)
        m_page->hide();
    m_page = page;
    if (m_page)
        m_page->show();
}

void TConfigFrame::UpdateLayout()
{
    // A page is always shown from its top left corner. The splitter between the list and the page area
    // shows its handle only while both are visible.
    m_dialogView->horizontalScrollBar()->setValue(0);
    m_dialogView->verticalScrollBar()->setValue(0);
    fitListAbovePage();
}

void TConfigFrame::fitListAbovePage()
{
    if (m_listView->isHidden() || m_dialogView->isHidden() || !m_page)
        return;
    // Enough for the column titles and a few rows.
    constexpr int kFewRows = 96;
    const int total = m_dialogSplitter->height() - m_dialogSplitter->handleWidth();
    const QSize page = m_page->UnscrolledSize();
    int needed = page.height();
    if (page.width() > m_dialogView->width())
        needed += m_dialogView->horizontalScrollBar()->sizeHint().height();
    const int list = std::max(kFewRows, std::min(m_listHeight, total - needed));
    if (m_dialogSplitter->sizes().value(0) != list)
        m_dialogSplitter->setSizes({list, total - list});
}

void TConfigFrame::fitTreeBesidePage()
{
    if (m_treeWidthChosen)
        return;
    constexpr int kNarrowestTree = 160;
    // What the widest pages want beside the tree, their grids' columns in sight.
    constexpr int kPageRoom = 820;
    const int total = m_splitter->width() - m_splitter->handleWidth();
    const int tree = std::clamp(m_splitter->width() - kPageRoom, kNarrowestTree, m_treeWidth);
    if (m_splitter->sizes().value(0) != tree)
        m_splitter->setSizes({tree, total - tree});
}

bool TConfigFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_dialogSplitter && event->type() == QEvent::Resize)
        fitListAbovePage();
    if (watched == m_splitter && event->type() == QEvent::Resize)
        fitTreeBesidePage();
    return QMainWindow::eventFilter(watched, event);
}

void TConfigFrame::CloseDocument()
{
    m_history.clear();
    m_historyIndex = -1;
    SetView(nullptr);
    SetPage(nullptr);
    ShowFolder(nullptr);
    ClearRootFolders();
}

void TConfigFrame::ShowDocument()
{
    CloseDocument();
    CreateRootFolders();
    if (m_rootFolders.empty())
        return;
    TCustomFolder* first = m_rootFolders.front();
    NavigateTo(first);
    first->SetExpanded(true);
}

void TConfigFrame::NewFile()
{
    if (IsBusy())
        return;
    if ((m_modified || m_pageModified) && !CloseQuery())
        return;
    CloseDocument();
    m_fileName.clear();
    NewDocument();
    m_untitled = true;
    m_modified = false;
    UpdateCaption();
    ShowDocument();
}

void TConfigFrame::OpenFile(const QString& fileName)
{
    if (IsBusy())
        return;
    if ((m_modified || m_pageModified) && !CloseQuery())
        return;
    CloseDocument();
    try {
        LoadDocument(fileName);
    } catch (...) {
        m_fileName.clear();
        m_untitled = true;
        m_modified = false;
        NewFile();
        throw;
    }
    m_fileName = fileName;
    m_untitled = false;
    m_modified = false;
    UpdateCaption();
    ShowDocument();
}

bool TConfigFrame::Save()
{
    ApplyChanges();
    if (m_untitled)
        return SaveAs();
    SaveToFile(m_fileName);
    return true;
}

bool TConfigFrame::SaveAs()
{
    if (IsBusy())
        return false;
    ApplyChanges();
    m_saveDialog.SetFileName(m_fileName);
    if (!m_saveDialog.Execute(this))
        return false;
    SaveToFile(m_saveDialog.FileName());
    return true;
}

void TConfigFrame::SaveToFile(const QString& fileName)
{
    ApplyChanges();
    // A failed save raises here and leaves the name and the flags as they were.
    SaveDocument(fileName);
    m_fileName = fileName;
    m_untitled = false;
    m_modified = false;
    UpdateCaption();
}

void TConfigFrame::AppHint()
{
    const QString hint = GetLongHint(Application().Hint());
    m_statusPanel->setText(hint.isEmpty() ? kReady : hint);
}

// --- Events

bool TConfigFrame::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        Application().SetHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    const bool result = QMainWindow::event(event);
    if (m_fitWhenFramed && !m_destroying)
        fitOnceFramed();
    return result;
}

void TConfigFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (m_activated)
        return;
    // Before the window reaches the screen: with a large scale factor on a small screen the first size
    // would leave the status bar and the log below the screen's edge.
    if (!event->spontaneous() && windowState() == Qt::WindowNoState) {
        fitToScreen(testAttribute(Qt::WA_Moved));
        // A window manager puts its frame (title bar, borders) around the window only after it is mapped, and
        // the frame must fit as well.
        m_fitWhenFramed = frameGeometry() == geometry();
    }
    m_activated = true;
    // Runs once the window has been shown and painted.
    QMetaObject::invokeMethod(
        this, [this] { runGuarded([this] { InitFrame(); }); }, Qt::QueuedConnection);
}

void TConfigFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Back from maximized or minimized, the window takes its earlier size again, which may no longer fit
    // (another screen, another scale factor). The window system hands that size over after the new state.
    if (event->type() == QEvent::WindowStateChange && windowState() == Qt::WindowNoState) {
        const Qt::WindowStates old = static_cast<QWindowStateChangeEvent*>(event)->oldState();
        if (old & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))
            m_fitOnRestore = true;
    }
}

void TConfigFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    if (m_fitOnRestore && windowState() == Qt::WindowNoState) {
        m_fitOnRestore = false;
        fitToScreen(testAttribute(Qt::WA_Moved));
    }
}

void TConfigFrame::fitToScreen(bool moveIntoArea)
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The frame the window system draws around the window counts; it is known only once the window has
    // been shown.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    const QSize fitting = size().boundedTo(area.size() - frameExtra).expandedTo(minimumSize());
    if (fitting != size())
        resize(fitting);
    if (!moveIntoArea)
        return;
    // A window placed partly off the free area is moved into it, as far as its size allows.
    const QRect frame = frameGeometry();
    const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
    const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
    if (QPoint(x, y) != frame.topLeft())
        move(x, y);
}

void TConfigFrame::fitOnceFramed()
{
    if (frameGeometry() == geometry())
        return;
    m_fitWhenFramed = false;
    if (windowState() != Qt::WindowNoState)
        return;
    // The manager placed the window before it knew the frame; the frame may reach beyond the area too.
    fitToScreen(true);
}

void TConfigFrame::closeEvent(QCloseEvent* event)
{
    bool close = false;
    runGuarded([&] {
        UpdateActions();
        // The running operation still uses the document the window would free.
        if (IsBusy())
            return;
        if (CloseQuery()) {
            FormClose();
            close = true;
        }
    });
    if (close)
        event->accept();
    else
        event->ignore();
}

void TConfigFrame::treeCurrentChanged(QTreeWidgetItem* current)
{
    TTreeNode* node = TTreeView::Node(current);
    if (!node || m_changing || m_destroying)
        return;
    TCustomFolder* folder = node->Folder();
    if (!folder || folder == m_folder)
        return;
    try {
        if (m_pageModified)
            ApplyChanges();
        NavigateTo(folder);
    } catch (const std::exception& e) {
        // The page stays on the folder it shows, and so must the tree: a following command acts on the
        // selected node.
        selectFolderNode(m_folder);
        Application().HandleException(e);
    }
    runGuarded([this] { UpdateActions(); });
}

void TConfigFrame::FolderDestroyed(TCustomFolder* folder)
{
    m_rootFolders.erase(std::remove(m_rootFolders.begin(), m_rootFolders.end(), folder), m_rootFolders.end());
    if (m_destroying) {
        if (folder == m_folder)
            m_folder = nullptr;
        return;
    }

    int removedBefore = 0;
    for (int i = 0; i < int(m_history.size()) && i <= m_historyIndex; ++i) {
        if (m_history[size_t(i)] == folder)
            ++removedBefore;
    }
    m_history.erase(std::remove(m_history.begin(), m_history.end(), folder), m_history.end());
    m_historyIndex = std::min(m_historyIndex - removedBefore, int(m_history.size()) - 1);
    if (m_historyIndex < 0 && !m_history.empty())
        m_historyIndex = 0;

    for (TPropertyFrame* page : m_pages) {
        if (page->Folder() == folder)
            page->forgetFolder();
    }

    if (folder == m_deleting)
        m_deleting = nullptr;
    if (folder == m_survivor)
        m_survivor = folder->Parent();
    if (folder == m_folder) {
        // Edits of a freed object have nowhere to go.
        m_folder = nullptr;
        SetPage(nullptr);
        SetPageModified(false);
        m_survivor = folder->Parent();
        // The folder may be freed from deep inside a folder operation; show what is left once it is over.
        QMetaObject::invokeMethod(
            this, [this] { showSurvivor(); }, Qt::QueuedConnection);
    }
}

void TConfigFrame::showSurvivor()
{
    if (m_folder || m_destroying) {
        m_survivor = nullptr;
        return;
    }
    TCustomFolder* survivor = std::exchange(m_survivor, nullptr);
    runGuarded([&] {
        if (survivor)
            NavigateTo(survivor);
        else
            showContents(nullptr);
    });
}
