#include "editor/pageapply.h"

#include "editor/configframe.h"
#include "editor/customfolder.h"
#include "editor/propertyframe.h"
#include "model/objectstate.h"

#include <optional>

void ApplyPageEdits(TConfigFrame& frame, TPropertyFrame& page)
{
    const bool documentModified = frame.Modified();
    const bool pageModified = frame.PageModified();
    // Every page writes only into its folder's object and what that object owns: pages of a controller's
    // blocks (AIST, KOMPAS driver, signal list, signal conversions) are bound to the controller itself.
    TPersistent* const edited = page.Folder() ? page.Folder()->DataObject() : nullptr;
    std::optional<TObjectState> before;
    if (edited)
        before.emplace(*edited);
    try {
        page.ApplyChanges();
    } catch (...) {
        if (edited)
            before->Restore(*edited);
        frame.SetModified(documentModified);
        frame.SetPageModified(pageModified);
        throw;
    }
}
