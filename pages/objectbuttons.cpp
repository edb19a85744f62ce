/*
 * Runs the pages' add and delete buttons. Each looks up the page's config frame or folder on every
 * call, and returns without doing anything when none is bound or the frame reports busy.
 */
#include "pages/objectbuttons.h"

#include "editor/configframe.h"
#include "editor/customfolder.h"
#include "editor/propertyframe.h"

void AddChildObject(TPropertyFrame* page, int kind)
{
    TConfigFrame* frame = page->ConfigFrame();
    if (!frame || frame->IsBusy())
        return;
    if (page->GetModified())
        frame->ApplyChanges();
    frame->CreateChild(kind);
}

void DeleteShownObject(TPropertyFrame* page)
{
    TCustomFolder* folder = page->Folder();
    // The object may be the one a running operation works on.
    if (!folder || (page->ConfigFrame() && page->ConfigFrame()->IsBusy()))
        return;
    page->SetModified(false);
    folder->Delete();
}
