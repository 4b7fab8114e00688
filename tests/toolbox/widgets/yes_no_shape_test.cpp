/*
 * Checks by sampling pixels of a grabbed image that the lamp fills a circle with its brush colour.
 */
#include "toolbox/widgets/yes_no_shape.h"

#include <QtGui/QImage>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

TEST(TYesNoShape, PaintsARoundLampInItsColour)
{
    QWidget parent;
    auto *lamp = new TYesNoShape(&parent);
    lamp->setGeometry(0, 0, 20, 20);
    lamp->setBrushColor(Qt::green);
    const QImage image = lamp->grab().toImage();
    // The middle of the 20 by 20 lamp, well inside the circle.
    EXPECT_EQ(image.pixelColor(10, 10), QColor(Qt::green));
    // Outside the circle (the corner) stays unpainted by the lamp.
    EXPECT_NE(image.pixelColor(0, 0), QColor(Qt::green));
    // A new colour must show in the next grab.
    lamp->setBrushColor(Qt::red);
    EXPECT_EQ(lamp->grab().toImage().pixelColor(10, 10), QColor(Qt::red));
}

} // namespace
