/*
 * Pins the button's colours and click behaviour to fixed numbers. The colour functions are called
 * directly; the widget is read back as an image through grab() and driven by mouse events sent
 * straight to it. No window is shown and no event loop runs: grab() renders on request, and
 * sendEvent returns after the handler has run.
 */
#include "ColorButton.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <stdexcept>

// Stands outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which for QColor searches the global namespace.
void PrintTo(const QColor& Color, std::ostream* Out)
{
    *Out << "rgb(" << Color.red() << "," << Color.green() << "," << Color.blue() << ")";
}

namespace {

const QColor Maroon(128, 0, 0), White(255, 255, 255);

// Up to band 126 the expected channel is 255 - band/128 x (256 - c), and from 127 on it is c x
// (255 - band)/128. At band 127 a channel of 0 thus gives 0, where the first form would give 1.
// Band 191 of the grey is 100 x 64/128 = 50.
TEST(ColorButton, GradientBandsRunFromWhiteThroughTheBaseToBlack)
{
    struct Case {
        QColor Base;
        int Band;
        QColor Expected;
    };
    const Case Cases[] = {
        {Maroon, 0, White},
        {Maroon, 1, QColor(254, 253, 253)},
        {Maroon, 64, QColor(191, 127, 127)},
        {Maroon, 126, QColor(129, 3, 3)},
        {Maroon, 127, Maroon},
        {Maroon, 191, QColor(64, 0, 0)},
        {Maroon, 254, QColor(1, 0, 0)},
        {Maroon, 255, QColor(0, 0, 0)},
        // 255 - 96/128 x 256 = 63 exactly; 255 - 0.75 x 56 = 213
        {QColor(0, 200, 100), 96, QColor(63, 213, 138)},
        {QColor(100, 100, 100), 191, QColor(50, 50, 50)},
    };
    for (const Case& C : Cases)
        EXPECT_EQ(GradientBand(C.Base, C.Band), C.Expected) << C.Base.name().toStdString() << " band " << C.Band;
}

TEST(ColorButton, BevelTintsOfMaroon)
{
    EXPECT_EQ(BevelHighlight(Maroon), QColor(191, 127, 127));
    EXPECT_EQ(BevelShadow(Maroon), QColor(51, 0, 0));
}

struct Button {
    QWidget Parent;
    // Owned and deleted by Parent, which therefore has to be declared, and so constructed, first.
    TColorButton* Control = new TColorButton(&Parent);
    int Clicks = 0;
    bool DownDuringClick = false;
    Button()
    {
        Control->setGeometry(8, 8, 57, 25);
        Control->SetCaption("Play");
        Control->OnClick = [this](TObject* Sender) {
            EXPECT_EQ(Sender, static_cast<TObject*>(Control));
            ++Clicks;
            // Sampled inside the handler, since Down() is false again by the time the release
            // event returns.
            DownDuringClick = Control->Down();
        };
    }
    void Mouse(QEvent::Type Type, QPoint At, Qt::MouseButton Which = Qt::LeftButton)
    {
        const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Which);
        QMouseEvent Event(Type, QPointF(At), Control->mapToGlobal(QPointF(At)), Which, Held, Qt::NoModifier);
        QApplication::sendEvent(Control, &Event);
    }
};

TEST(ColorButton, FaceRowsAndBevelOfTheSharedLook)
{
    Button B;
    const QImage Face = B.Control->grab().toImage();
    const int Right = Face.width() - 1, Bottom = Face.height() - 1;
    // Rows 1, 12 and 23 of 25 carry bands 10, 127 and 244; column 2 is clear of the caption.
    EXPECT_EQ(Face.pixelColor(2, 1), GradientBand(Maroon, 10));
    // The band is row x 255 / 24 cut to a whole number: row 12 gives 127.5, so 127, the base
    // colour itself, and row 23 gives 244, where 128 x 11/128 = 11.
    EXPECT_EQ(Face.pixelColor(2, 1), QColor(245, 235, 235));
    EXPECT_EQ(Face.pixelColor(2, 12), Maroon);
    EXPECT_EQ(Face.pixelColor(2, 23), QColor(11, 0, 0));
    for (QPoint P : {QPoint(20, 0), QPoint(0, 12), QPoint(0, 0)})
        EXPECT_EQ(Face.pixelColor(P), QColor(191, 127, 127)) << P.x() << "," << P.y();
    for (QPoint P : {QPoint(20, Bottom), QPoint(Right, 12), QPoint(Right, Bottom)})
        EXPECT_EQ(Face.pixelColor(P), QColor(51, 0, 0)) << P.x() << "," << P.y();
}

TEST(ColorButton, CaptionIsWhiteAndCentred)
{
    Button B;
    const QImage Face = B.Control->grab().toImage();
    int Left = Face.width(), RightMost = -1;
    // Rows 6 to 18 of the face have green below 160; the smoothed white caption stands out there.
    for (int Y = 6; Y <= 18; ++Y)
        for (int X = 1; X < Face.width() - 1; ++X)
            if (Face.pixelColor(X, Y).green() > 160)
                Left = std::min(Left, X), RightMost = std::max(RightMost, X);
    ASSERT_GE(RightMost, 0);
    EXPECT_NEAR(Left, Face.width() - 1 - RightMost, 2);
}

TEST(ColorButton, PressedLookSwapsTheBevelAndShiftsTheFaceOnePixel)
{
    Button B;
    const QImage Up = B.Control->grab().toImage();
    B.Mouse(QEvent::MouseButtonPress, {20, 12});
    ASSERT_TRUE(B.Control->Down());
    const QImage Down = B.Control->grab().toImage();
    const int W = Up.width(), H = Up.height();
    EXPECT_EQ(Down.pixelColor(20, 0), QColor(51, 0, 0));
    EXPECT_EQ(Down.pixelColor(0, 12), QColor(51, 0, 0));
    EXPECT_EQ(Down.pixelColor(20, H - 1), QColor(191, 127, 127));
    EXPECT_EQ(Down.pixelColor(W - 1, 12), QColor(191, 127, 127));
    int Differences = 0;
    // Covers the face inside the bevel: X stops at W - 3, so X + 1 reaches W - 2, the last column
    // before the bevel, and likewise for the rows. Gradient and caption must both have moved.
    for (int Y = 1; Y < H - 2; ++Y)
        for (int X = 1; X < W - 2; ++X)
            Differences += Down.pixelColor(X + 1, Y + 1) != Up.pixelColor(X, Y);
    EXPECT_EQ(Differences, 0);

    B.Mouse(QEvent::MouseButtonRelease, {200, 200});
    EXPECT_FALSE(B.Control->Down());
    EXPECT_EQ(B.Control->grab().toImage(), Up);
}

TEST(ColorButton, ClickRules)
{
    using Step = std::pair<QEvent::Type, QPoint>;
    struct Case {
        const char* Name;
        std::vector<Step> Steps;
        Qt::MouseButton Which;
        int Clicks;
    };
    // The control is 57 x 25, so Edge is its last pixel and Out lies past its right side.
    const QPoint In(20, 12), Out(80, 12), Edge(56, 24);
    const auto Press = QEvent::MouseButtonPress, Release = QEvent::MouseButtonRelease,
               Double = QEvent::MouseButtonDblClick;
    // Qt delivers the second press of a double click as MouseButtonDblClick. The control must not
    // take it for a new press, so that sequence gives one click while two plain press and release
    // pairs give two.
    const Case Cases[] = {
        {"press and release over it", {{Press, In}, {Release, In}}, Qt::LeftButton, 1},
        {"released on its last pixel", {{Press, In}, {Release, Edge}}, Qt::LeftButton, 1},
        {"released elsewhere", {{Press, In}, {Release, Out}}, Qt::LeftButton, 0},
        {"released without a press", {{Release, In}}, Qt::LeftButton, 0},
        {"double click", {{Press, In}, {Release, In}, {Double, In}, {Release, In}}, Qt::LeftButton, 1},
        {"right button", {{Press, In}, {Release, In}}, Qt::RightButton, 0},
        {"two single clicks", {{Press, In}, {Release, In}, {Press, In}, {Release, In}}, Qt::LeftButton, 2},
    };
    for (const Case& C : Cases) {
        Button B;
        for (const auto& [Type, At] : C.Steps)
            B.Mouse(Type, At, C.Which);
        EXPECT_EQ(B.Clicks, C.Clicks) << C.Name;
        EXPECT_FALSE(B.Control->Down()) << C.Name;
        if (C.Clicks > 0) {
            EXPECT_TRUE(B.DownDuringClick) << C.Name;
        }
    }
}

TEST(ColorButton, TakesNoKeyboardFocus)
{
    Button B;
    EXPECT_EQ(B.Control->focusPolicy(), Qt::NoFocus);
}

TEST(ColorButton, ComesUpWhenTheClickHandlerRaises)
{
    Button B;
    // Replaces the fixture's counting handler. The exception has to reach the caller of the
    // release, and the button has to be up by then, so the pressed state must be cleared on that
    // way out too.
    B.Control->OnClick = [](TObject*) { throw std::runtime_error("handler failed"); };
    B.Mouse(QEvent::MouseButtonPress, {20, 12});
    EXPECT_THROW(B.Mouse(QEvent::MouseButtonRelease, {20, 12}), std::runtime_error);
    EXPECT_FALSE(B.Control->Down());
}

} // namespace
