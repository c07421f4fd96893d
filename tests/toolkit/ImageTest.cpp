/*
 * Reads a TImage back through grab() to see where a two-by-two picture of four colours lands,
 * stretched over the control or at its own size. The control is not square, so a scaling that kept
 * proportions would leave part of it unfilled.
 */
#include "Image.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

const QColor Red(255, 0, 0), Green(0, 255, 0), Blue(0, 0, 255), Yellow(255, 255, 0);

QImage Quarters()
{
    QImage Picture(2, 2, QImage::Format_RGB32);
    Picture.setPixelColor(0, 0, Red);
    Picture.setPixelColor(1, 0, Green);
    Picture.setPixelColor(0, 1, Blue);
    Picture.setPixelColor(1, 1, Yellow);
    return Picture;
}

TEST(Image, StretchedPictureFillsTheControlWithoutKeepingProportions)
{
    TImage Image;
    Image.resize(65, 57);
    Image.SetStretch(true);
    Image.SetPicture(Quarters());
    const QImage Shot = Image.grab().toImage();
    EXPECT_EQ(Shot.pixelColor(0, 0), Red);
    // The picture's middle falls at 32.5 and 28.5, so samples at 31 or 34 and at 27 or 30 stay
    // clear of the seams.
    EXPECT_EQ(Shot.pixelColor(31, 27), Red);
    EXPECT_EQ(Shot.pixelColor(64, 0), Green);
    EXPECT_EQ(Shot.pixelColor(34, 27), Green);
    EXPECT_EQ(Shot.pixelColor(0, 56), Blue);
    EXPECT_EQ(Shot.pixelColor(64, 56), Yellow);
    EXPECT_EQ(Shot.pixelColor(34, 30), Yellow);
}

TEST(Image, UnstretchedPictureKeepsItsSizeAtTheTopLeft)
{
    TImage Image;
    Image.resize(65, 57);
    Image.SetPicture(Quarters());
    const QImage Shot = Image.grab().toImage();
    EXPECT_EQ(Shot.pixelColor(0, 0), Red);
    EXPECT_EQ(Shot.pixelColor(1, 1), Yellow);
    EXPECT_NE(Shot.pixelColor(30, 30), Yellow);
}

} // namespace
