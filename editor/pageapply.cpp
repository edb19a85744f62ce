#include "editor/pageapply.h"

#include "editor/configframe.h"
#include "editor/customfolder.h"
#include "editor/propertyframe.h"
#include "model/objectstate.h"
#include "model/sysutils.h"

#include <exception>
#include <optional>

namespace {

// The message of an exception caught as a pointer; empty for one that carries none.
QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QString();
    }
}

} // namespace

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
        const std::exception_ptr refused = std::current_exception();
        frame.SetPageModified(pageModified);
        try {
            if (edited)
                before->Restore(*edited);
        } catch (const Exception& restore) {
            // The object is not as it was: the document says so, and the message says both why the apply
            // stopped and that what it stored could not all be taken back.
            frame.SetModified(true);
            const QString refusal = messageOf(refused);
            throw Exception(refusal.isEmpty() ? restore.Message()
                                              : refusal + QStringLiteral("\r\n") + restore.Message());
        }
        frame.SetModified(documentModified);
        throw;
    }
}
