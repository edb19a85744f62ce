#include "editor/propertyframe.h"

#include "editor/configframe.h"
#include "editor/customfolder.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTextEdit>

#include <algorithm>

namespace {

const QString kApply = QStringLiteral("Применить");
const QString kActionLinkName = QStringLiteral("ActionLink");
const QString kCancel = QStringLiteral("Отменить");

// Keeps a button in step with its action; one per button, replaced when the button gets another action.
class TActionLink : public QObject
{
public:
    TActionLink(QAbstractButton* button, QAction* action)
        : QObject(button), m_button(button), m_action(action)
    {
        setObjectName(kActionLinkName);
        connect(action, &QAction::changed, this, &TActionLink::update);
        connect(button, &QAbstractButton::clicked, action, [action] { action->trigger(); });
        update();
    }

    // Whether the button follows a command of the window rather than one of the page it is on.
    bool FollowsWindowCommand(const QWidget* page) const
    {
        for (const QObject* owner = m_action->parent(); owner; owner = owner->parent()) {
            if (owner == page)
                return false;
        }
        return true;
    }

private:
    void update()
    {
        m_button->setText(m_action->text());
        m_button->setToolTip(m_action->toolTip());
        m_button->setStatusTip(m_action->statusTip());
        m_button->setEnabled(m_action->isEnabled());
    }

    QAbstractButton* m_button;
    QAction* m_action;
};

} // namespace

// The page's own controls scroll here where the window leaves the page less height than they take; Apply
// and Cancel lie outside, always in sight. Its width is the controls' least width, so that sideways the
// window's page area scrolls the whole page as before; only where a scroll bar beside the controls leaves
// them too little width do they scroll sideways here too.
class TPageScrollArea : public QScrollArea
{
public:
    explicit TPageScrollArea(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(QStringLiteral("PageScrollArea"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        // The controls inside take the focus, the area itself is no stop of the Tab key.
        setFocusPolicy(Qt::NoFocus);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    }

    QSize sizeHint() const override
    {
        // Unlike a scroll area's usual hint, as large as the controls want.
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }

    // Where the controls' height follows their width (wrapped texts, tabs holding such), the page gives
    // them that height, not the one they would take at the width of their hint.
    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return widget() ? widget()->heightForWidth(width) : -1; }

    QSize minimumSizeHint() const override
    {
        if (!widget())
            return QScrollArea::minimumSizeHint();
        const QSize body = widget()->minimumSizeHint();
        // Enough height to scroll through the controls with the scroll bar's buttons.
        const int least = 4 * fontMetrics().height();
        return QSize(body.width(), std::min(body.height(), least));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The controls ask for another size (a role that shows fewer of them, another tab): so does the area,
        // which a scroll area does not do of itself.
        if (watched == widget() && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            // At once, as if the controls lay in the page itself: a page shown with fewer controls is never
            // drawn at the size the earlier ones took.
            if (QLayout* page = parentWidget() ? parentWidget()->layout() : nullptr)
                page->activate();
        }
        return QScrollArea::eventFilter(watched, event);
    }
};

TPropertyFrame::TPropertyFrame(QWidget* parent)
    : QWidget(parent), m_image(new QLabel(this)), m_applyButton(new QPushButton(kApply, this)),
      m_cancelButton(new QPushButton(kCancel, this))
{
    setObjectName(QStringLiteral("PropertyFrame"));
    m_image->setObjectName(QStringLiteral("Image"));
    m_image->setFixedSize(32, 32);
    m_applyButton->setObjectName(QStringLiteral("ApplyButton"));
    m_applyButton->setDefault(true);
    m_applyButton->setMinimumWidth(75);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_cancelButton->setMinimumWidth(75);
}

void TPropertyFrame::ApplyChanges()
{
    if (!m_folder)
        return;
    m_folder->UpdateNode();
    m_folder->RefreshItems();
}

void TPropertyFrame::SetLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    if (locked) {
        lockChildren(this);
        return;
    }
    for (auto it = m_lockedControls.rbegin(); it != m_lockedControls.rend(); ++it) {
        if (it->first)
            it->first->setEnabled(it->second);
    }
    m_lockedControls.clear();
}

void TPropertyFrame::lockChildren(QWidget* parent)
{
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        // The scroll area stays usable: the controls inside it are locked.
        if (child == m_scrollArea) {
            lockChildren(m_body);
            continue;
        }
        // A widget that holds a button of a window command cannot be disabled whole: its other children are.
        // The page's own commands act on what the page shows, and are locked with it.
        const QList<TActionLink*> links = child->findChildren<TActionLink*>(kActionLinkName);
        if (std::any_of(links.begin(), links.end(),
                        [this](const TActionLink* link) { return link->FollowsWindowCommand(this); })) {
            if (!child->findChild<TActionLink*>(kActionLinkName, Qt::FindDirectChildrenOnly))
                lockChildren(child);
            continue;
        }
        m_lockedControls.emplace_back(child, !child->testAttribute(Qt::WA_ForceDisabled));
        child->setEnabled(false);
    }
}

bool TPropertyFrame::GetModified() const
{
    return m_configFrame && m_configFrame->PageModified();
}

void TPropertyFrame::SetModified(bool value)
{
    if (m_configFrame)
        m_configFrame->SetPageModified(value);
}

void TPropertyFrame::SetConfigFrame(TConfigFrame* frame)
{
    m_configFrame = frame;
    SetButtonAction(m_applyButton, frame->acEditApply());
    SetButtonAction(m_cancelButton, frame->acEditCancel());
}

void TPropertyFrame::SetStandardLayout(QLayout* content)
{
    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("PageBody"));
    auto* grid = new QGridLayout(m_body);
    // Below the controls, 10 pixels more than the spacing before Apply and Cancel.
    grid->setContentsMargins(16, 11, 16, 6 + 10);
    // One spacing for both directions: nested layouts take theirs from it, and a grid with two
    // different spacings hands them none.
    grid->setSpacing(6);
    // The controls start 16 pixels right of the icon.
    grid->setColumnMinimumWidth(0, 32 + 10);
    grid->addWidget(m_image, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->addLayout(content, 0, 1);
    grid->setColumnStretch(1, 1);
    m_scrollArea = new TPageScrollArea(this);
    m_scrollArea->setWidget(m_body);

    auto* buttons = new QHBoxLayout;
    m_buttonRow = buttons;
    buttons->setContentsMargins(16, 0, 16, 11);
    buttons->setSpacing(6);
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_scrollArea);
    page->addLayout(buttons);
    page->addStretch(1);
}

QSize TPropertyFrame::UnscrolledSize() const
{
    if (!m_scrollArea)
        return minimumSizeHint();
    // A minimum size set on the page or on what it shows counts as a layout would count it.
    const QSize body = m_body->minimumSizeHint().expandedTo(m_body->minimumSize());
    const QSize buttons = m_buttonRow->minimumSize();
    return QSize(std::max(body.width(), buttons.width()), body.height() + buttons.height())
        .expandedTo(minimumSize());
}

void TPropertyFrame::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && event->modifiers() == Qt::NoModifier) {
        if (!m_applyButton->isHidden() && m_applyButton->isEnabled())
            m_applyButton->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SetButtonAction(QAbstractButton* button, QAction* action)
{
    delete button->findChild<TActionLink*>(kActionLinkName, Qt::FindDirectChildrenOnly);
    if (action)
        new TActionLink(button, action);
}

void SetControlEnabled(QWidget* control, bool enabled)
{
    const bool input = qobject_cast<QLineEdit*>(control) || qobject_cast<QAbstractSpinBox*>(control) ||
                       qobject_cast<QComboBox*>(control) || qobject_cast<QPlainTextEdit*>(control) ||
                       qobject_cast<QTextEdit*>(control) || qobject_cast<QTableView*>(control);
    if (!input)
        return;
    control->setEnabled(enabled);
    const QPalette app = QApplication::palette(control);
    const QColor colour =
        enabled ? app.color(QPalette::Active, QPalette::Base) : app.color(QPalette::Active, QPalette::Button);
    QPalette palette = control->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    control->setPalette(palette);
    if (auto* grid = qobject_cast<QTableView*>(control))
        grid->viewport()->update();
}

void EnableChildControls(QWidget* container, bool enabled)
{
    for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // Pop-ups of combo boxes and other windows parented here are not controls of the container.
        if (child->isWindow())
            continue;
        EnableChildControls(child, enabled);
        child->setEnabled(enabled);
    }
}
