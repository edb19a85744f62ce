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
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(16, 11, 16, 11);
    // One spacing for both directions: nested layouts take theirs from it, and a grid with two
    // different spacings hands them none.
    grid->setSpacing(6);
    // The controls start 16 pixels right of the icon.
    grid->setColumnMinimumWidth(0, 32 + 10);
    grid->addWidget(m_image, 0, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->addLayout(content, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_applyButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    grid->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 1, 0);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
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
