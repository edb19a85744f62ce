// The window's commands: creating, copying, deleting, renaming and moving objects, the "Создать" menus and
// the object bar, going back and forward, and the order of the list.

#include "editor/configframe.h"

#include "editor/application.h"
#include "editor/folder.h"
#include "editor/folderview.h"
#include "editor/listview.h"
#include "editor/propertyframe.h"
#include "editor/showntext.h"
#include "editor/treeview.h"
#include "model/sysutils.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString kDeleteQuestion = QStringLiteral("Удалить объект и все вложенные объекты?");
const QString kConfirmation = QStringLiteral("Подтверждение");
// Used as the tool tip and status tip of every entry and button that creates an object; Format
// puts the kind's caption where %s stands.
const QString kCreateHint = QStringLiteral("Создать %s");
// Marks the entries that create an object, as against the kind's own commands in the same menu.
const char* const kKindEntry = "kindEntry";

// Writes a new name into the page's name control: a QLineEdit goes through SetFieldText, and any
// other widget gets its Qt "text" property set to ShownText(text).
void setControlText(QWidget* control, const QString& text)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        SetFieldText(*edit, text);
    else
        control->setProperty("text", ShownText(text));
}

} // namespace

// Kinds are gathered in registration order. The stable sort on Group keeps that order inside a
// group, so kinds registered as A (group 2), B (group 1), C (group 2) come out as B, A, C.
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

// The entry's data holds the kind, which UpdateCreateMenu reads to show or hide it. The kKindEntry
// mark lets only these entries be disabled while IsBusy. The kind is copied into the handler, so
// the handler does not depend on the descriptor after this call.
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
    // The kind in the data makes UpdateCreateMenu hide this entry along with its kind. There is no
    // kKindEntry mark, so IsBusy never disables it; its enabled state follows the command instead.
    entry->setData(descriptor.Kind);
    entry->setStatusTip(command->statusTip());
    entry->setEnabled(command->isEnabled());
    // The entry is the context of this connection, so the connection ends when the menu frees the
    // entry. Until then, text and enabled state copy the command on every change.
    connect(command, &QAction::changed, entry, [entry, command] {
        entry->setText(command->text());
        entry->setEnabled(command->isEnabled());
    });
    // Triggering the entry triggers the window's command, so the command's own handler does the
    // work.
    connect(entry, &QAction::triggered, command, [command] { command->trigger(); });
    return entry;
}

// A separator goes in only when the group changes after the first entry. Groups 1, 1, 2 give
// entry, entry, separator, entry, with no separator at the top. Each kind entry is followed by its
// InCreateMenu commands.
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

// Kind entries and command entries alike are shown only where CanCreate allows their kind. Only
// kind entries are also disabled while busy; command entries keep the state they copy from their
// command.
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

// Groups are separated the same way as in BuildCreateMenu. Each button keeps its kind in the
// "kind" property for UpdateObjectBar and in m_objectButtons so that it can be updated later.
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
        // A kind with create-menu commands gets a split button. A click still creates the kind
        // through clicked, while the arrow opens a menu whose bold default entry creates it too
        // and whose other entries are the commands.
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

// A button is enabled only when nothing is busy and its kind can be created at the current place.
void TConfigFrame::UpdateObjectBar()
{
    for (QToolButton* button : m_objectButtons)
        button->setEnabled(!IsBusy() && CanCreate(button->property("kind").toInt()));
}

// Only menus that have a record in m_objectEntries are served; for any other menu this does
// nothing. Entries from last time come out first, so calling this twice never doubles them.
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
    // With no current folder the menu is left without object commands. Otherwise GetDescriptor
    // raises when the folder's kind is not registered.
    if (!m_folder)
        return;
    bool first = true;
    for (const TObjectAction& objectAction : GetDescriptor(m_folder->GetKind()).Actions) {
        if (objectAction.InCreateMenu)
            continue;
        // The separator goes in front of the first command only. A kind whose commands all sit in
        // the create menus adds nothing here, not even a separator.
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

// FindCreateTarget picks the folder, and only a TFolder is accepted as the target. m_modified is
// set directly, without SetModified's stale flag; when this runs through runCommand, UpdateActions
// follows anyway.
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

// m_folder is dereferenced without a check, so a current folder must exist. The copy goes into the
// nearest folder that may hold the current folder's kind and is then shown.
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
    // With the list focused, the selected rows are deleted instead of the current folder. The
    // question is asked only for a folder with subfolders; a leaf goes without asking.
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
    // The folder and its parent are kept before ShowFolder(nullptr) clears m_folder, so the page
    // and the list are off the folder before it is freed.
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
    // The history may still point at folders freed with this one, so it is dropped before the
    // parent is shown.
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
            // Rows without data, or rows that refuse deletion, are passed over. With A (refuses),
            // B and C selected, B goes, then C, and the loop stops at A.
            if (item->Data() && item->Data()->CanDelete()) {
                next = item->Data();
                break;
            }
        }
        if (!next)
            break;
        next->Delete();
    }
    // A deleted row may have been a folder that the history held.
    m_history.clear();
    m_historyIndex = -1;
    m_modified = true;
}

void TConfigFrame::renameSelected()
{
    if (IsBusy())
        return;
    // The list row is edited only when the list is both visible and focused. The tree node is
    // edited only when the folder has a node, the page has no pending edits and the folder allows
    // a rename.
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
    // The name control is made to match the new name, and the page's modified flag is then put
    // back. Writing the name therefore does not count as a pending edit of the page.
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
    // A renamed subfolder row updates that subfolder's tree node as well. The list is sorted again
    // because captions decide its order.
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
    // History [A, B, C] at index 2 and step -1 give wanted 1, which is B.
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
    // The history changed while the previous folder was left, so the target's entry nearest to
    // wanted becomes the position. For example, leaving C frees A, the history becomes [B, C] and
    // the index becomes 0. If the target is not found, the index stays as it was.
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
    // With no current folder, the whole document is shown again. Otherwise Reload refills the
    // rows, and they are sorted afterwards.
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
    // The page area is shown only while properties are on and a page exists.
    if (!value)
        m_dialogView->hide();
    else if (HasPage())
        m_dialogView->show();
    UpdateLayout();
}

void TConfigFrame::SortBy(int column)
{
    // Clicking the sorted column flips the direction; clicking another column sorts by it
    // ascending. Column 2 ascending, clicked on 2, becomes descending; clicked on 3, it becomes
    // column 3 ascending.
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

bool TConfigFrame::dragOver(QWidget* source, TTreeNode* node)
{
    TCustomFolder* target = node->Folder();
    if (!target || IsBusy())
        return false;
    // A drag from the list is accepted only when every selected row has data and accepts the
    // target. A single row that refuses refuses the whole drop.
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
            // The loop stops when nothing is selected, when a row refuses the target, or when the
            // same row comes back after its move. In that last case the move did not take the row
            // out, and stopping there keeps the loop from running forever.
            if (!row || row == previous || !row->CanMoveTo(target))
                break;
            previous = row;
            row->MoveTo(target);
            m_modified = true;
        }
        return;
    }
    // Dropping the current folder on its own parent does nothing.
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
