/*
 * Gives each tree folder its kind's descriptor and routes its document changes through the window.
 * The window is found by asking the nearest TFolder parent, so the lookup climbs until a
 * TRootFolder returns its stored frame; a tree without one yields null. Moves tell the window
 * before the node itself moves, and copies are left wholly to the window.
 */
#include "editor/folder.h"

#include "editor/configframe.h"
#include "editor/messages.h"
#include "editor/treeview.h"
#include "model/sysutils.h"

#include <algorithm>

namespace {

// Resolves the kind through the parent's window; a parent that is not a TFolder, or one with no
// window, throws with the kind in the message.
const TObjectDescriptor& descriptorUnder(TCustomFolder* parent, int kind)
{
    auto* folder = dynamic_cast<TFolder*>(parent);
    TConfigFrame* frame = folder ? folder->GetFrame() : nullptr;
    if (!frame)
        throw Exception(Format(kDescriptorNotFound, kind));
    return frame->GetDescriptor(kind);
}

} // namespace

TFolder::TFolder(TCustomFolder* parent, int kind) : TFolder(parent, descriptorUnder(parent, kind)) {}

// Only the descriptor's address is kept, so it must outlive the folder; the getters below read it
// on every call.
TFolder::TFolder(TCustomFolder* parent, const TObjectDescriptor& descriptor)
    : TCustomFolder(parent), m_descriptor(&descriptor)
{
}

int TFolder::GetKind() const
{
    return m_descriptor->Kind;
}

QString TFolder::GetCaption() const
{
    return m_descriptor->Caption;
}

int TFolder::GetImageIndex() const
{
    return m_descriptor->ImageIndex;
}

int TFolder::GetSelectedIndex() const
{
    return m_descriptor->SelectedIndex;
}

TFolderView* TFolder::GetView() const
{
    return m_descriptor->View;
}

void TFolder::Delete()
{
    if (TConfigFrame* frame = GetFrame())
        frame->SetModified(true);
    TCustomFolder::Delete();
}

bool TFolder::CanMoveTo(const TCustomFolder* target) const
{
    // Refuses a null target, the folder itself, its current parent (no move at all) and its own
    // descendants (a cycle); the target's kind must then be in ParentKinds, e.g. {1, 3} accepts a
    // kind 3 folder.
    if (!target || target == this || target == Parent() || target->HasAncestor(this))
        return false;
    if (!dynamic_cast<const TFolder*>(target))
        return false;
    const std::vector<int>& parents = m_descriptor->ParentKinds;
    return std::find(parents.begin(), parents.end(), target->GetKind()) != parents.end();
}

void TFolder::MoveTo(TCustomFolder* target)
{
    GetFrame()->MoveObject(this, target);
    TCustomFolder::MoveTo(target);
}

TCustomFolder* TFolder::CopyTo(TCustomFolder* target)
{
    return GetFrame()->CopyObject(this, target);
}

TListView* TFolder::GetListView() const
{
    TConfigFrame* frame = GetFrame();
    return frame ? frame->ListView() : nullptr;
}

QTreeWidget* TFolder::GetTreeView() const
{
    TConfigFrame* frame = GetFrame();
    return frame ? frame->TreeView() : nullptr;
}

void TFolder::MoveItem(int) {}

bool TFolder::CanMoveItem(int) const
{
    return false;
}

TConfigFrame* TFolder::GetFrame() const
{
    for (const TCustomFolder* f = Parent(); f; f = f->Parent()) {
        if (const auto* folder = dynamic_cast<const TFolder*>(f))
            return folder->GetFrame();
    }
    return nullptr;
}

TRootFolder::TRootFolder(TConfigFrame* frame, int kind)
    : TFolder(nullptr, frame->GetDescriptor(kind)), m_frame(frame)
{
    SetObserver(frame);
}

QString TRootFolder::GetCaption() const
{
    return Descriptor().Caption;
}
