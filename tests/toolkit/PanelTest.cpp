#include "Look.h"
#include "Panel.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

const QColor Black(0, 0, 0), White(255, 255, 255), Shadow(128, 128, 128), Maroon(128, 0, 0);

struct Edges {
    QColor Top, Left, Bottom, Right;
};

Edges EdgesAt(const QImage& Image, int Inset)
{
    const int W = Image.width(), H = Image.height(), MidX = W / 2, MidY = H / 2;
    return {Image.pixelColor(MidX, Inset), Image.pixelColor(Inset, MidY), Image.pixelColor(MidX, H - 1 - Inset),
            Image.pixelColor(W - 1 - Inset, MidY)};
}

void ExpectEdges(const Edges& Actual, const QColor& TopLeft, const QColor& BottomRight, const char* What)
{
    EXPECT_EQ(Actual.Top, TopLeft) << What;
    EXPECT_EQ(Actual.Left, TopLeft) << What;
    EXPECT_EQ(Actual.Bottom, BottomRight) << What;
    EXPECT_EQ(Actual.Right, BottomRight) << What;
}

TEST(Panel, BevelsAreOnePixelEachAndFillTheRestWithTheColour)
{
    struct Case {
        TBevelCut Outer, Inner;
        QColor Fill;
    };
    const Case Cases[] = {
        {bvLowered, bvNone, Black},
        {bvLowered, bvRaised, Maroon},
        {bvRaised, bvLowered, Black},
        {bvNone, bvNone, Maroon},
    };
    for (const Case& C : Cases) {
        TPanel Panel;
        Panel.resize(177, 65);
        SetBackground(Panel, C.Fill);
        Panel.SetBevelOuter(C.Outer);
        Panel.SetBevelInner(C.Inner);
        const QImage Image = Panel.grab().toImage();
        int Inset = 0;
        for (TBevelCut Cut : {C.Outer, C.Inner}) {
            if (Cut == bvNone)
                continue;
            ExpectEdges(EdgesAt(Image, Inset), Cut == bvLowered ? Shadow : White, Cut == bvLowered ? White : Shadow,
                        "bevel");
            ++Inset;
        }
        ExpectEdges(EdgesAt(Image, Inset), C.Fill, C.Fill, "fill inside the bevels");
    }
}

TEST(Panel, CaptionIsCentred)
{
    TPanel Panel;
    Panel.resize(73, 25);
    SetBackground(Panel, Black);
    SetTextColor(Panel, White);
    Panel.setFont(ToolkitFont("MS Sans Serif", 11));
    Panel.SetBevelOuter(bvNone);
    Panel.SetCaption("Panel2");
    const QImage Image = Panel.grab().toImage();
    int Left = Image.width(), Right = -1, Top = Image.height(), Bottom = -1;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixelColor(X, Y).red() > 128) {
                Left = std::min(Left, X), Right = std::max(Right, X);
                Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
            }
    ASSERT_GE(Right, 0);
    EXPECT_NEAR(Left, Image.width() - 1 - Right, 2);
    EXPECT_NEAR(Top, Image.height() - 1 - Bottom, 3);
}

} // namespace
