#include "pages/objectbuttons.h"

#include "editor/configframe.h"
#include "editor/customfolder.h"
#include "editor/propertyframe.h"

void AddChildObject(TPropertyFrame* page, int kind)
{
    TConfigFrame* frame = page->ConfigFrame();
    if (!frame)
        return;
    if (page->GetModified())
        frame->ApplyChanges();
    frame->CreateChild(kind);
}

void DeleteShownObject(TPropertyFrame* page)
{
    TCustomFolder* folder = page->Folder();
    if (!folder)
        return;
    page->SetModified(false);
    folder->Delete();
}
