#include "TrackBar.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The positions OnChange saw, in order.
struct TReports {
    explicit TReports(TTrackBar& Bar)
    {
        Bar.OnChange = [this, &Bar](TObject* Sender) {
            EXPECT_EQ(Sender, &Bar);
            Positions.push_back(Bar.Position());
        };
    }
    std::vector<int> Positions;
};

// A bar of the player's size: 145 pixels wide, so the thumb (11 wide) travels 130 pixels.
void PlayerSized(TTrackBar& Bar, int Max, int Position)
{
    Bar.resize(145, 25);
    Bar.SetMax(Max);
    Bar.SetPosition(Position);
}

void SendMouse(TTrackBar& Bar, QEvent::Type Type, QPoint At, Qt::MouseButton Button = Qt::LeftButton)
{
    const Qt::MouseButtons Held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent Event(Type, At, Bar.mapToGlobal(At), Button, Type == QEvent::MouseMove ? Held : Held | Button,
        Qt::NoModifier);
    QApplication::sendEvent(&Bar, &Event);
}

struct TPaints {
    int Count = 0;
    int Widest = 0; // the widest area a paint asked for
};

TPaints CountPaints(TTrackBar& Bar, const std::function<void()>& Action)
{
    struct TPaintCounter : QObject {
        TPaints Paints;
        bool eventFilter(QObject*, QEvent* Event) override
        {
            if (Event->type() == QEvent::Paint) {
                ++Paints.Count;
                Paints.Widest = std::max(Paints.Widest, static_cast<QPaintEvent*>(Event)->rect().width());
            }
            return false;
        }
    } Counter;
    Bar.installEventFilter(&Counter);
    Action();
    Bar.removeEventFilter(&Counter);
    return Counter.Paints;
}

} // namespace

struct TAssignCase {
    const char* Name;
    void (*Assign)(TTrackBar& Bar); // on a bar of range 0..99999 at position 50
    int Min, Max, Position;
};
void PrintTo(const TAssignCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TrackBarAssignments : public testing::TestWithParam<TAssignCase> {};

// What code assigns is clamped into the range, and never reported as a change.
TEST_P(TrackBarAssignments, ClampAndRaiseNothing)
{
    TTrackBar Bar;
    PlayerSized(Bar, 99999, 50);
    TReports Reports(Bar);
    GetParam().Assign(Bar);
    EXPECT_EQ(Bar.Min(), GetParam().Min);
    EXPECT_EQ(Bar.Max(), GetParam().Max);
    EXPECT_EQ(Bar.Position(), GetParam().Position);
    EXPECT_TRUE(Reports.Positions.empty());
}

INSTANTIATE_TEST_SUITE_P(TrackBar, TrackBarAssignments,
    testing::Values(TAssignCase{"Inside", [](TTrackBar& B) { B.SetPosition(7); }, 0, 99999, 7},
        TAssignCase{"BelowMin", [](TTrackBar& B) { B.SetPosition(-5); }, 0, 99999, 0},
        TAssignCase{"AboveMax", [](TTrackBar& B) { B.SetPosition(100000); }, 0, 99999, 99999},
        TAssignCase{"MaxBelowPosition", [](TTrackBar& B) { B.SetMax(20); }, 0, 20, 20},
        TAssignCase{"MinAbovePosition", [](TTrackBar& B) { B.SetMin(60); }, 60, 99999, 60},
        TAssignCase{"MinAboveMax", [](TTrackBar& B) { B.SetMax(10); B.SetMin(20); }, 20, 20, 20}));

struct TKeyCase {
    const char* Name;
    int Max;
    int Start;
    Qt::Key Key;
    int Reported; // by the press and again by the release
};
void PrintTo(const TKeyCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TrackBarKeys : public testing::TestWithParam<TKeyCase> {};

// Arrows step by LineSize (1), Page keys by PageSize (2), Home and End go to the ends; each press
// and its release report the position, also when the bar stands at an end already.
TEST_P(TrackBarKeys, ReportThePressAndTheRelease)
{
    TTrackBar Bar;
    PlayerSized(Bar, GetParam().Max, GetParam().Start);
    TReports Reports(Bar);
    QTest::keyPress(&Bar, GetParam().Key);
    QTest::keyRelease(&Bar, GetParam().Key);
    EXPECT_EQ(Reports.Positions, (std::vector<int>{GetParam().Reported, GetParam().Reported}));
}

INSTANTIATE_TEST_SUITE_P(TrackBar, TrackBarKeys,
    testing::Values(TKeyCase{"Right", 100, 50, Qt::Key_Right, 51}, TKeyCase{"Down", 100, 50, Qt::Key_Down, 51},
        TKeyCase{"Left", 100, 50, Qt::Key_Left, 49}, TKeyCase{"Up", 100, 50, Qt::Key_Up, 49},
        TKeyCase{"PageDown", 100, 50, Qt::Key_PageDown, 52}, TKeyCase{"PageUp", 100, 50, Qt::Key_PageUp, 48},
        TKeyCase{"PageDownClamped", 100, 99, Qt::Key_PageDown, 100},
        TKeyCase{"Home", 100, 50, Qt::Key_Home, 0}, TKeyCase{"End", 100, 50, Qt::Key_End, 100},
        TKeyCase{"LeftAtMin", 100, 0, Qt::Key_Left, 0},
        TKeyCase{"PageDownAtTheTopOfInt", INT_MAX, INT_MAX - 1, Qt::Key_PageDown, INT_MAX}));

TEST(TrackBar, OtherKeysAndAutoRepeatedReleasesReportNothing)
{
    TTrackBar Bar;
    PlayerSized(Bar, 100, 50);
    TReports Reports(Bar);
    QTest::keyClick(&Bar, Qt::Key_A);
    QKeyEvent Repeated(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&Bar, &Repeated);
    EXPECT_TRUE(Reports.Positions.empty());
    EXPECT_EQ(Bar.Position(), 50);
}

struct TClickCase {
    const char* Name;
    QPoint At;
    Qt::MouseButton Button;
    std::vector<int> Reported;
};
void PrintTo(const TClickCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TrackBarChannelClicks : public testing::TestWithParam<TClickCase> {};

// A click beside the thumb pages towards it; the release reports once more. The thumb of position
// 50 of 0..100 stands at pixel 72.
TEST_P(TrackBarChannelClicks, PageTowardsTheClick)
{
    TTrackBar Bar;
    PlayerSized(Bar, 100, 50);
    TReports Reports(Bar);
    SendMouse(Bar, QEvent::MouseButtonPress, GetParam().At, GetParam().Button);
    SendMouse(Bar, QEvent::MouseButtonRelease, GetParam().At, GetParam().Button);
    EXPECT_EQ(Reports.Positions, GetParam().Reported);
}

INSTANTIATE_TEST_SUITE_P(TrackBar, TrackBarChannelClicks,
    testing::Values(TClickCase{"LeftOfTheThumb", {3, 8}, Qt::LeftButton, {48, 48}},
        TClickCase{"RightOfTheThumb", {140, 8}, Qt::LeftButton, {52, 52}},
        TClickCase{"AmongTheTicks", {100, 23}, Qt::LeftButton, {52, 52}},
        TClickCase{"OnTheThumb", {72, 8}, Qt::LeftButton, {50}},
        TClickCase{"RightButton", {140, 8}, Qt::RightButton, {}}));

struct TStepCase {
    const char* Name;
    std::function<void(TTrackBar& Bar)> Act;
    int Asked;    // times the owner was asked for the position of the moment
    int Reported; // by the step
};
void PrintTo(const TStepCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TrackBarSteps : public testing::TestWithParam<TStepCase> {};

// A step starts from the position the owner assigns when asked (here 90, where the bar showed 50),
// and the thumb stands there first: a click at pixel 100, right of the thumb at 50 (pixel 72), is
// left of it at 90 (pixel 124), so it pages back. Moves to an end are no steps and ask nothing.
TEST_P(TrackBarSteps, StartFromThePositionOfTheMoment)
{
    TTrackBar Bar;
    PlayerSized(Bar, 100, 50);
    int Asked = 0;
    Bar.OnCatchUp = [&](TObject* Sender) {
        EXPECT_EQ(Sender, &Bar);
        ++Asked;
        Bar.SetPosition(90);
    };
    TReports Reports(Bar);
    GetParam().Act(Bar);
    EXPECT_EQ(Asked, GetParam().Asked);
    ASSERT_FALSE(Reports.Positions.empty());
    EXPECT_EQ(Reports.Positions.front(), GetParam().Reported);
}

INSTANTIATE_TEST_SUITE_P(TrackBar, TrackBarSteps,
    testing::Values(TStepCase{"Right", [](TTrackBar& B) { QTest::keyPress(&B, Qt::Key_Right); }, 1, 91},
        TStepCase{"Left", [](TTrackBar& B) { QTest::keyPress(&B, Qt::Key_Left); }, 1, 89},
        TStepCase{"PageDown", [](TTrackBar& B) { QTest::keyPress(&B, Qt::Key_PageDown); }, 1, 92},
        TStepCase{"PageUp", [](TTrackBar& B) { QTest::keyPress(&B, Qt::Key_PageUp); }, 1, 88},
        TStepCase{"ChannelClick", [](TTrackBar& B) { SendMouse(B, QEvent::MouseButtonPress, {100, 8}); }, 1, 88},
        TStepCase{"Home", [](TTrackBar& B) { QTest::keyPress(&B, Qt::Key_Home); }, 0, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TReleaseCase {
    const char* Name;
    std::function<void(TTrackBar& Bar)> Press, Release;
    int Pressed; // what the press reports; the release reports that plus what the owner's value moved on
};
void PrintTo(const TReleaseCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TrackBarReleases : public testing::TestWithParam<TReleaseCase> {};

// The owner goes where each report says and moves on by itself while the key or button is held (as a
// song plays on); the release reports the owner's value of that moment, not the thumb the press left.
// On 0..130 each pixel is one position; the thumb of position 50 stands at pixel 57.
TEST_P(TrackBarReleases, ReportThePositionOfTheMoment)
{
    constexpr int MovedOn = 7;
    TTrackBar Bar;
    PlayerSized(Bar, 130, 50);
    int Owner = 50;
    Bar.OnCatchUp = [&](TObject*) { Bar.SetPosition(Owner); };
    std::vector<int> Reports;
    Bar.OnChange = [&](TObject*) {
        Reports.push_back(Bar.Position());
        Owner = Bar.Position();
    };
    GetParam().Press(Bar);
    Owner += MovedOn;
    GetParam().Release(Bar);
    EXPECT_EQ(Reports, (std::vector<int>{GetParam().Pressed, GetParam().Pressed + MovedOn}));
}

std::function<void(TTrackBar&)> Key(Qt::Key Key, bool Press)
{
    return [Key, Press](TTrackBar& B) { Press ? QTest::keyPress(&B, Key) : QTest::keyRelease(&B, Key); };
}
std::function<void(TTrackBar&)> Mouse(QEvent::Type Type, QPoint At)
{
    return [Type, At](TTrackBar& B) { SendMouse(B, Type, At); };
}

INSTANTIATE_TEST_SUITE_P(TrackBar, TrackBarReleases,
    testing::Values(TReleaseCase{"Right", Key(Qt::Key_Right, true), Key(Qt::Key_Right, false), 51},
        TReleaseCase{"PageUp", Key(Qt::Key_PageUp, true), Key(Qt::Key_PageUp, false), 48},
        TReleaseCase{"Home", Key(Qt::Key_Home, true), Key(Qt::Key_Home, false), 0},
        TReleaseCase{"ChannelClick", Mouse(QEvent::MouseButtonPress, {140, 8}),
            Mouse(QEvent::MouseButtonRelease, {140, 8}), 52},
        TReleaseCase{"ThumbDrag",
            [](TTrackBar& B) {
                SendMouse(B, QEvent::MouseButtonPress, {57, 10});
                SendMouse(B, QEvent::MouseMove, {77, 10});
            },
            Mouse(QEvent::MouseButtonRelease, {77, 10}), 70}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Held in the channel, the bar pages again and again until the thumb stands under the mouse.
TEST(TrackBar, HeldChannelClickRepeatsUntilTheThumbReachesTheMouse)
{
    TTrackBar Bar;
    PlayerSized(Bar, 10, 0);
    TReports Reports(Bar);
    SendMouse(Bar, QEvent::MouseButtonPress, {141, 8});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Bar.Position() == 10; }, 10000));
    QTest::qWait(350);
    SendMouse(Bar, QEvent::MouseButtonRelease, {141, 8});
    EXPECT_EQ(Reports.Positions, (std::vector<int>{2, 4, 6, 8, 10, 10}));
}

// On 0..130 each pixel is one position. Every movement that moves the thumb is reported, and the
// release once more; the thumb follows the grab point and stops at the end.
TEST(TrackBar, DragReportsEachMovementAndTheRelease)
{
    TTrackBar Bar;
    PlayerSized(Bar, 130, 0);
    TReports Reports(Bar);
    SendMouse(Bar, QEvent::MouseButtonPress, {9, 10}); // grabbed 2 pixels right of its centre
    SendMouse(Bar, QEvent::MouseMove, {14, 10});
    SendMouse(Bar, QEvent::MouseMove, {19, 14});
    SendMouse(Bar, QEvent::MouseMove, {19, 3}); // no move of the thumb, no report
    SendMouse(Bar, QEvent::MouseMove, {400, 10});
    SendMouse(Bar, QEvent::MouseButtonRelease, {400, 10});
    EXPECT_EQ(Reports.Positions, (std::vector<int>{5, 10, 130, 130}));
}

// A handler that fails (its error then shows in a modal box that takes the release) must not leave
// the channel repeating behind it, and the bar keeps the position the user chose.
TEST(TrackBar, FailingHandlerLeavesNoRepeatRunning)
{
    TTrackBar Bar;
    PlayerSized(Bar, 100, 50);
    int Reports = 0;
    Bar.OnChange = [&](TObject*) {
        ++Reports;
        throw std::runtime_error("No MCI device open");
    };
    EXPECT_THROW(SendMouse(Bar, QEvent::MouseButtonPress, {140, 8}), std::runtime_error);
    QTest::qWait(800);
    EXPECT_EQ(Reports, 1);
    EXPECT_EQ(Bar.Position(), 52);
    EXPECT_THROW(QTest::keyPress(&Bar, Qt::Key_Right), std::runtime_error);
    EXPECT_EQ(Bar.Position(), 53);
}

struct TTickCase {
    const char* Name;
    int Max, Frequency;
    int Columns; // pixel columns that carry a tick
};
void PrintTo(const TTickCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TrackBarTicks : public testing::TestWithParam<TTickCase> {};

// Ticks every Frequency positions and at both ends, below the thumb, at most one per pixel column:
// 100,000 positions on 130 pixels make one unbroken row of tick columns.
TEST_P(TrackBarTicks, AreDrawnBelowTheThumbOncePerColumn)
{
    TTrackBar Bar;
    PlayerSized(Bar, GetParam().Max, 0);
    Bar.SetFrequency(GetParam().Frequency);
    QPalette Colours = Bar.palette();
    const QColor Tick(255, 0, 0);
    Colours.setColor(QPalette::WindowText, Tick);
    Bar.setPalette(Colours);
    QImage Image(Bar.size(), QImage::Format_RGB32);
    Bar.render(&Image);

    std::set<int> Columns;
    bool TickAboveTheThumbsPoint = false;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X)
            if (Image.pixelColor(X, Y) == Tick) {
                Columns.insert(X);
                TickAboveTheThumbsPoint |= Y <= Bar.ThumbLength();
            }
    EXPECT_FALSE(TickAboveTheThumbsPoint);
    ASSERT_EQ(int(Columns.size()), GetParam().Columns);
    std::vector<int> Gaps;
    for (auto It = std::next(Columns.begin()); It != Columns.end(); ++It)
        Gaps.push_back(*It - *std::prev(It));
    if (GetParam().Frequency == 1) { // evenly spaced, to the pixel
        EXPECT_LE(*std::max_element(Gaps.begin(), Gaps.end()) - *std::min_element(Gaps.begin(), Gaps.end()), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(TrackBar, TrackBarTicks,
    testing::Values(TTickCase{"EveryPosition", 4, 1, 5}, TTickCase{"EverySecond", 4, 2, 3},
        TTickCase{"EveryThirdAndTheEnd", 10, 3, 5}, TTickCase{"OnlyTheEnds", 10, 0, 2},
        TTickCase{"HundredThousandPositions", 99999, 1, 131}));

// The poll assigns positions up to 100 times a second; only a move of the thumb by a pixel may
// repaint, and only the old and the new thumb's place. Sweeping 0..99999 in 2,000 steps crosses the
// 130 pixels of travel once each.
TEST(TrackBar, RepaintsOnlyTheThumbsPlacesWhenItMovesByAPixel)
{
    TTrackBar Bar;
    PlayerSized(Bar, 99999, 0);
    Bar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar));
    QApplication::processEvents();
    const TPaints Paints = CountPaints(Bar, [&] {
        for (int Position = 0; Position <= 99999; Position += 50) {
            Bar.SetPosition(Position);
            QApplication::processEvents();
        }
    });
    EXPECT_GE(Paints.Count, 100);
    EXPECT_LE(Paints.Count, 131);
    EXPECT_LE(Paints.Widest, 11 + 1) << "the thumb's width and the pixel it moved";
    EXPECT_EQ(CountPaints(Bar, [&] { Bar.SetPosition(99999); QApplication::processEvents(); }).Count, 0);
}

struct TRedrawCase {
    const char* Name;
    void (*Change)(TTrackBar& Bar);
};
void PrintTo(const TRedrawCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TrackBarRedraws : public testing::TestWithParam<TRedrawCase> {};

QImage Rendered(TTrackBar& Bar)
{
    QImage Image(Bar.size(), QImage::Format_RGB32);
    Bar.render(&Image);
    return Image;
}

// The bar keeps pictures of its face and thumb between paints: a bar drawn, then changed, looks as a
// bar made with the change from the start, and the change shows.
TEST_P(TrackBarRedraws, AChangedBarLooksAsOneMadeThatWay)
{
    TTrackBar Drawn, Fresh;
    for (TTrackBar* Bar : {&Drawn, &Fresh}) {
        PlayerSized(*Bar, 100, 30);
        Bar->SetFrequency(10);
    }
    const QImage Before = Rendered(Drawn);
    GetParam().Change(Drawn);
    GetParam().Change(Fresh);
    const QImage After = Rendered(Drawn);
    EXPECT_NE(After, Before);
    EXPECT_EQ(After, Rendered(Fresh));
}

INSTANTIATE_TEST_SUITE_P(TrackBar, TrackBarRedraws,
    testing::Values(TRedrawCase{"Selection", [](TTrackBar& Bar) { Bar.SetSelStart(20); Bar.SetSelEnd(60); }},
        TRedrawCase{"Frequency", [](TTrackBar& Bar) { Bar.SetFrequency(25); }},
        TRedrawCase{"Range", [](TTrackBar& Bar) { Bar.SetMax(40); }},
        TRedrawCase{"Size", [](TTrackBar& Bar) { Bar.resize(200, 25); }},
        TRedrawCase{"ThumbLength", [](TTrackBar& Bar) { Bar.SetThumbLength(14); }},
        TRedrawCase{"Position", [](TTrackBar& Bar) { Bar.SetPosition(80); }},
        TRedrawCase{"Colours", [](TTrackBar& Bar) {
            QPalette Colours = Bar.palette();
            Colours.setColor(QPalette::Button, QColor(0, 0, 255));
            Colours.setColor(QPalette::WindowText, QColor(255, 0, 0));
            Bar.setPalette(Colours);
        }}));
