#include "editor/actionimages.h"

#include "editor/imagelist.h"

#include <QIcon>
#include <QString>

// Outside any namespace: the macro declares the resource's init function at global scope. The images live in
// a static library, so nothing would pull them into the program without this call.
static void initEditorIconResources()
{
    Q_INIT_RESOURCE(editor_icons);
}

namespace {

// In image-index order.
constexpr const char* kActionImageNames[] = {
    "file-new",     "file-open",    "file-save",        "nav-back",         "nav-forward",
    "nav-level-up", "view-refresh", "view-large-icons", "view-small-icons", "view-list",
    "view-report",  "edit-delete",  "view-properties",  "move-up",          "move-down",
};

} // namespace

void loadEditorActionImages(TImageList& images)
{
    initEditorIconResources();
    for (const char* name : kActionImageNames) {
        QIcon icon;
        for (const int size : {16, 32})
            icon.addFile(QStringLiteral(":/editor/icons/%1/%2.png").arg(size).arg(QLatin1String(name)),
                         QSize(size, size));
        images.Add(icon);
    }
}
