/*
 * Checks what the picture lists hold and which list a tree node draws from. The first test renders
 * each picture in a table at 16 by 16, counts its dark and light opaque pixels, then asks both
 * lists for indexes of the other set. The second builds a tree inside two nested frames, hands a
 * list to each frame in turn, and compares icon cache keys to see that the node follows the nearer
 * list.
 */
#include "toolbox/widgets/image_list.h"
#include "toolbox/widgets/image_tree_item.h"

#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtWidgets/QFrame>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

struct Picture {
    TImageList::Set set;
    int index;
};

// Each index is stored with its set because it has a picture only there: kOnline gives a null icon
// from Panels. The pixel check covers just these rows, so a new picture needs a row here.
const Picture kPictures[] = {
    {TImageList::Set::DeviceTree, TImageList::kFreqPoint}, {TImageList::Set::DeviceTree, TImageList::kOnline},
    {TImageList::Set::DeviceTree, TImageList::kOffline},   {TImageList::Set::DeviceTree, TImageList::kStatus1},
    {TImageList::Set::DeviceTree, TImageList::kStatus2},   {TImageList::Set::DeviceTree, TImageList::kStatus3},
    {TImageList::Set::Panels, TImageList::kProgram},       {TImageList::Set::Panels, TImageList::kChannel},
    {TImageList::Set::Panels, TImageList::kRouted},        {TImageList::Set::Panels, TImageList::kNotRouted},
    {TImageList::Set::Panels, TImageList::kChannelCarrying}, {TImageList::Set::Panels, TImageList::kSoundOn},
    {TImageList::Set::Panels, TImageList::kSoundOff},      {TImageList::Set::Panels, TImageList::kCaEntry},
};

} // namespace

// Every index the trees use has a 16-pixel picture that stands out on a light and on a dark
// background: some of its opaque pixels are dark, some light.
TEST(ImageList, EveryPictureIsThereAndReadsOnLightAndDark)
{
    const TImageList deviceTree(TImageList::Set::DeviceTree);
    const TImageList panels(TImageList::Set::Panels);
    for (const Picture &p : kPictures) {
        SCOPED_TRACE(p.index);
        const QIcon icon = (p.set == TImageList::Set::DeviceTree ? deviceTree : panels).icon(p.index);
        // Ends the whole test at the first missing picture, so later rows go unchecked until it is
        // there.
        ASSERT_FALSE(icon.isNull());
        const QImage image = icon.pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
        // QIcon may give a pixmap smaller than asked for. The check demands the full size and
        // keeps the loops below inside the image.
        ASSERT_EQ(image.size(), QSize(16, 16));
        int dark = 0;
        int light = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const QColor c = image.pixelColor(x, y);
                // Mostly see-through pixels take on the colour behind them, so they say nothing
                // about the picture's own contrast.
                if (c.alpha() < 200)
                    continue;
                // Lightness runs from 0 to 255. Mid tones from 70 to 110 count for neither side: a
                // pixel at 90 adds to no total.
                if (c.lightness() < 70)
                    ++dark;
                else if (c.lightness() > 110)
                    ++light;
            }
        }
        EXPECT_GE(dark, 8) << "too little outline for a light background";
        EXPECT_GE(light, 8) << "too little fill for a dark background";
    }
    EXPECT_NE(panels.icon(TImageList::kRouted).cacheKey(), panels.icon(TImageList::kNotRouted).cacheKey());
    // Icons built separately have different cache keys even with equal pixels, so this holds only
    // if the list hands out the same icon each time.
    EXPECT_EQ(panels.icon(TImageList::kRouted).cacheKey(), panels.icon(TImageList::kRouted).cacheKey());
    EXPECT_TRUE(panels.icon(TImageList::kOnline).isNull()); // not a panel picture
    EXPECT_TRUE(deviceTree.icon(TImageList::kRouted).isNull());
}

// A node shows the picture of its index from the list handed to the nearest ancestor of its tree,
// whenever the list comes; without one it shows none.
TEST(ImageList, NodesDrawFromTheNearestHandedList)
{
    // Declared before the widgets and so destroyed after them: Of() returns the address of the
    // handed list itself.
    const TImageList outer(TImageList::Set::Panels);
    const TImageList inner(TImageList::Set::Panels);
    QFrame panel;
    QFrame page(&panel);
    QTreeWidget tree(&page);
    // Made before a list is handed over, so the later checks show that HandTo() also reaches nodes
    // that already exist.
    auto *node = new TImageTreeItem(&tree, QStringLiteral("Program 1"), TImageList::kRouted);
    EXPECT_EQ(TImageList::Of(&tree), nullptr);
    EXPECT_TRUE(node->icon(0).isNull());

    outer.HandTo(&panel);
    EXPECT_EQ(TImageList::Of(&tree), &outer);
    EXPECT_EQ(node->icon(0).cacheKey(), outer.icon(TImageList::kRouted).cacheKey());
    inner.HandTo(&page);
    EXPECT_EQ(TImageList::Of(&tree), &inner);

    node->setImageIndex(TImageList::kNotRouted);
    EXPECT_EQ(node->imageIndex(), TImageList::kNotRouted);
    EXPECT_EQ(node->icon(0).cacheKey(), inner.icon(TImageList::kNotRouted).cacheKey());
    // The node had a picture until now, so an unknown index must clear the old one, not leave it
    // standing.
    node->setImageIndex(99); // no picture: none shown
    EXPECT_TRUE(node->icon(0).isNull());
}
