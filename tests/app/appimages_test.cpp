/*
 * Checks that loadObjectImages fills a 16-pixel and a 32-pixel list with ten entries, where only
 * the indexes in kUsedObjectImages hold an icon, each drawn at its list's own size and unlike
 * every other picture in that list. It also checks that applicationIcon carries exact 16, 32 and
 * 48 pixel sizes.
 */
#include "app/appimages.h"
#include "editor/imagelist.h"

#include <QImage>

#include <gtest/gtest.h>

#include <set>

namespace {

// The image indexes that the object kinds use; the others stay empty.
const std::set<int> kUsedObjectImages = {1, 2, 5, 6, 7, 8, 9};
// Both lists must hold this many entries, the empty ones included.
constexpr int kObjectImageCount = 10;

TEST(AppImages, EveryObjectIndexInUseHasItsOwnPictureInBothLists)
{
    TImageList small(QSize(16, 16));
    TImageList large(QSize(32, 32));
    loadObjectImages(small, large);
    ASSERT_EQ(small.Count(), kObjectImageCount);
    ASSERT_EQ(large.Count(), kObjectImageCount);

    struct Case
    {
        const char* name;
        const TImageList& list;
    };
    // Case holds a reference, so each list is checked in place and not copied.
    for (const Case& c : {Case{"small", small}, Case{"large", large}}) {
        // Collected anew for each list, so pictures are compared only with others from the same
        // list.
        std::vector<std::pair<int, QImage>> pictures;
        for (int index = 0; index < c.list.Count(); ++index) {
            SCOPED_TRACE(testing::Message() << c.name << " index " << index);
            if (!kUsedObjectImages.count(index)) {
                EXPECT_TRUE(c.list.Icon(index).isNull());
                continue;
            }
            ASSERT_FALSE(c.list.Icon(index).isNull());
            // The list's own size must be drawn, not scaled from the other one.
            EXPECT_TRUE(c.list.Icon(index).availableSizes().contains(c.list.Size()));
            const QPixmap pixmap = c.list.Pixmap(index);
            ASSERT_EQ(pixmap.size(), c.list.Size());
            // Every picture is brought to one pixel format before the comparison below.
            const QImage picture = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
            for (const auto& [other, seen] : pictures)
                EXPECT_NE(picture, seen) << "same picture as index " << other;
            pictures.emplace_back(index, picture);
        }
    }
}

TEST(AppImages, ApplicationIconHasTheAboutBoxSizeAndASmallOne)
{
    const QIcon icon = applicationIcon();
    ASSERT_FALSE(icon.isNull());
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)}) {
        SCOPED_TRACE(size.width());
        EXPECT_TRUE(icon.availableSizes().contains(size));
        // Fails when the icon can only offer a smaller pixmap than the size asked for.
        EXPECT_EQ(icon.pixmap(size).size(), size);
    }
}

} // namespace
