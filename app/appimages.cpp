#include "app/appimages.h"

#include "editor/imagelist.h"

#include <QString>

#include <initializer_list>

// Outside any namespace: the macro declares the resource's init function at global scope. The images live in
// a static library, so nothing would pull them into the program without this call.
static void initAppIconResources()
{
    Q_INIT_RESOURCE(app_icons);
}

namespace {

// In image-index order; nullptr keeps an index free.
constexpr const char* kObjectImageNames[] = {
    nullptr,    "device",     "subscription", nullptr,  nullptr,
    "com-port", "controller", "modem",        "folder", "field-device",
};

QIcon iconFromSizes(const char* name, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (const int size : sizes)
        icon.addFile(QStringLiteral(":/app/icons/%1/%2.png").arg(size).arg(QLatin1String(name)),
                     QSize(size, size));
    return icon;
}

} // namespace

void loadObjectImages(TImageList& small, TImageList& large)
{
    initAppIconResources();
    for (const char* name : kObjectImageNames) {
        const QIcon icon = name ? iconFromSizes(name, {16, 32}) : QIcon();
        small.Add(icon);
        large.Add(icon);
    }
}

QIcon applicationIcon()
{
    initAppIconResources();
    return iconFromSizes("tervix", {16, 32, 48});
}
