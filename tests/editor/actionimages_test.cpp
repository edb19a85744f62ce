#include "editor/actionimages.h"
#include "editor/imagelist.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

// Every command image index in use: new, open, save, back, forward, level up, refresh, the four list
// styles, delete, properties, move up, move down (which "save as" shares).
constexpr int kActionImageCount = 15;

TEST(ActionImages, EveryCommandIndexHasItsOwnPictureInBothSizes)
{
    TImageList images(QSize(16, 16));
    loadEditorActionImages(images);
    ASSERT_EQ(images.Count(), kActionImageCount);

    std::vector<QImage> pictures;
    for (int index = 0; index < images.Count(); ++index) {
        SCOPED_TRACE(index);
        const QIcon icon = images.Icon(index);
        ASSERT_FALSE(icon.isNull());
        // Both drawn sizes must be there: a missing 16 would be scaled down from 32 and blur.
        EXPECT_TRUE(icon.availableSizes().contains(QSize(16, 16)));
        EXPECT_EQ(icon.pixmap(QSize(32, 32)).size(), QSize(32, 32));

        const QPixmap pixmap = images.Pixmap(index);
        ASSERT_EQ(pixmap.size(), QSize(16, 16));
        const QImage picture = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (size_t other = 0; other < pictures.size(); ++other)
            EXPECT_NE(picture, pictures[other]) << "same picture as index " << other;
        pictures.push_back(picture);
    }
}

} // namespace
