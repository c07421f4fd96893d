// The scheduler on clocks the test moves (what it arms for, the second each tick stands for, how often
// it wakes in each state), then the application's on the real clocks and windows.
#include "Scheduler.h"

#include "TickProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace TickProbe;
using std::chrono::floor;
using std::chrono::seconds;

namespace {

// A steady clock that stands still until the test moves it; the wall clock reads 400 ms past a whole
// second at Start and runs with it, off by WallOffset.
class Simulated : public testing::Test {
protected:
    Clock::time_point Now = Clock::time_point(std::chrono::hours(1));
    const Clock::time_point Start = Now;
    WallClock::duration WallOffset{};
    bool InSight = true;
    TScheduler Scheduler{nullptr, {[this] { return Now; }, [this] { return WallAt(Now); }, [this] { return InSight; }}};

    WallClock::time_point WallAt(Clock::time_point Moment) const
    {
        return Noon + 400ms + std::chrono::duration_cast<WallClock::duration>(Moment - Start) + WallOffset;
    }

    // The armed moment comes, the event loop a little late, and the tick is served.
    bool TickNext(Clock::duration Late = 200us)
    {
        const std::optional<Clock::time_point> Armed = Scheduler.Armed();
        if (!Armed)
            return false;
        Now = std::max(Now, *Armed) + Late;
        Scheduler.Tick();
        return true;
    }
};

// The clock's handler: the second each tick shows, and the wall time it came at.
class ClockFace : private TScheduler::TClient {
public:
    explicit ClockFace(TScheduler& S) : FScheduler(S) { FScheduler.Join(*this, false); }
    ~ClockFace() { FScheduler.Leave(*this); }
    std::vector<WallClock::time_point> Shown, Came;

private:
    void Tick(const TScheduler::TTick& Tick) override
    {
        Shown.push_back(Tick.Second);
        Came.push_back(FScheduler.Sources().Wall());
    }
    TScheduler& FScheduler;
};

// A thumb that moves a pixel every Pixel from From: on each tick it moves as far as the time allows,
// notes how late its first pixel since the last tick came, and asks for a tick at its next one.
class Thumb : private TScheduler::TClient {
public:
    Thumb(TScheduler& S, Clock::time_point From, Clock::duration Pixel)
        : FScheduler(S), FNextMove(&S), FNext(From + Pixel), FPixel(Pixel)
    {
        FScheduler.Join(*this, false);
        FNextMove.At(FNext);
    }
    ~Thumb() { FScheduler.Leave(*this); }
    Clock::duration Trail{};

private:
    void Tick(const TScheduler::TTick&) override
    {
        const Clock::time_point Now = FScheduler.Now();
        if (FNext <= Now)
            Trail = std::max(Trail, Now - FNext);
        while (FNext <= Now)
            FNext += FPixel;
        FNextMove.At(FNext);
    }
    TScheduler& FScheduler;
    TScheduler::TRequest FNextMove;
    Clock::time_point FNext;
    Clock::duration FPixel;
};

struct TCapCase {
    const char* Name;
    bool Claimed, Stirred, InSight;
    double SongSeconds; // 0: nothing asks for ticks
    double AtLeast, AtMost; // wake-ups a second over 10 s
    Clock::duration ThumbFrom = -37ms; // where the thumb's course starts, from Start
};
void PrintTo(const TCapCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SchedulerCap : public Simulated, public testing::WithParamInterface<TCapCase> {};

// However the clock, the motion and the thumb's requests fall, no wall-clock second holds more than
// eight wake-ups; the clock shows every second once, at the second; a thumb whose pixels lie a fast
// period apart or more (a song of 19.5 s and longer) moves when it reaches each, or a frame later at
// most, with the whole second's tick.
TEST_P(SchedulerCap, WakesAtMostEightTimesASecondInEveryState)
{
    const TCapCase& Case = GetParam();
    InSight = Case.InSight;
    ClockFace Face(Scheduler);
    std::optional<TScheduler::TClaim> Claim;
    if (Case.Claimed)
        Claim.emplace(&Scheduler);
    if (Case.Stirred)
        Scheduler.Stir();
    std::optional<Thumb> Moving;
    if (Case.SongSeconds > 0)
        Moving.emplace(Scheduler, Start + Case.ThumbFrom, std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(Case.SongSeconds / 130)));
    while (Scheduler.Armed() < Start + 10s)
        ASSERT_TRUE(TickNext());

    std::map<WallClock::time_point, int> PerSecond;
    for (const WallClock::time_point Came : Face.Came)
        ++PerSecond[floor<seconds>(Came)];
    for (const auto& [Second, Count] : PerSecond)
        EXPECT_LE(Count, 8) << "in the second " << MsIntoSecond(Second);
    const double Rate = double(Face.Came.size()) / 10;
    EXPECT_GE(Rate, Case.AtLeast);
    EXPECT_LE(Rate, Case.AtMost);

    std::vector<WallClock::time_point> Seconds = Face.Shown;
    Seconds.erase(std::unique(Seconds.begin(), Seconds.end()), Seconds.end());
    std::erase(Seconds, floor<seconds>(Noon)); // the one the test starts in
    ASSERT_EQ(Seconds.size(), 10u);
    for (size_t I = 0; I < Seconds.size(); ++I) {
        EXPECT_EQ(Seconds[I], floor<seconds>(Noon) + seconds(I + 1)) << "shown " << I;
        const auto First = std::find(Face.Shown.begin(), Face.Shown.end(), Seconds[I]) - Face.Shown.begin();
        const WallClock::duration Off = Face.Came[First] - Seconds[I];
        EXPECT_TRUE(Off >= -TScheduler::Early && Off < 1ms) << "second " << I << " shown " << Off.count() << " ns off";
    }
    if (Case.SongSeconds >= 19.5 && Case.InSight)
        EXPECT_LE(Moving->Trail, TickRule::Frame + 1ms);
}

INSTANTIATE_TEST_SUITE_P(Scheduler, SchedulerCap,
    testing::Values(TCapCase{"Idle", false, false, true, 0, 1, 1},
        TCapCase{"ClaimedNothingAsked", true, false, true, 0, 7.3, 8},
        TCapCase{"Stirred", false, true, true, 0, 1.6, 1.9},
        TCapCase{"Song10s", true, false, true, 10, 7.3, 8},
        TCapCase{"Song17s", true, false, true, 17, 7.3, 8},
        TCapCase{"Song20s", true, false, true, 20, 7, 7.6},
        // Every other second, a pixel 12 ms before the second: it comes with the second's tick.
        TCapCase{"Song20sPixelsJustBeforeSeconds", true, false, true, 20, 6.9, 7.1, -27ms},
        TCapCase{"Song60s", true, false, true, 60, 2.9, 3.2},
        TCapCase{"Song3min", true, false, true, 180, 1.5, 1.8},
        TCapCase{"Song20sHidden", true, false, false, 20, 1, 1}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A moment asked for within a frame before a whole second (a thumb's pixel 11 ms before it) comes with
// that second's tick: one tick, at the second, showing it; the request is served and lapses, and the
// next tick is the next whole second's.
TEST_F(Simulated, ARequestJustBeforeASecondComesWithIt)
{
    ClockFace Face(Scheduler);
    TScheduler::TClaim Claim(&Scheduler);
    TScheduler::TRequest Soon(&Scheduler), Later(&Scheduler);
    Soon.At(Start + 600ms - 11ms);
    Later.At(Start + 10s); // motion is foreseen: no fast pace meanwhile
    ASSERT_TRUE(TickNext(0ms));
    EXPECT_EQ(Face.Came, std::vector{Noon + 1s});
    EXPECT_EQ(Face.Shown, std::vector{Noon + 1s});
    EXPECT_EQ(Scheduler.Requested(), Start + 10s);
    ASSERT_TRUE(TickNext(0ms));
    EXPECT_EQ(Face.Came.back(), Noon + 2s);
}

// A tick armed for a whole second that comes while the wall clock reads a hair before it (that clock
// ran slow against the steady one meanwhile) shows that second, and the next comes a second later.
TEST_F(Simulated, AnEarlyTickOfASecondShowsThatSecond)
{
    ClockFace Face(Scheduler);
    WallOffset = -400us;
    ASSERT_TRUE(TickNext(100us));
    EXPECT_EQ(Face.Shown, std::vector{Noon + 1s});
    const std::optional<Clock::time_point> Armed = Scheduler.Armed();
    ASSERT_TRUE(Armed);
    EXPECT_NEAR(std::chrono::duration<double>(*Armed - Now).count(), 1.0, 0.001);
}

struct TStepCase {
    const char* Name;
    WallClock::duration Step;
    long ComesAtMs; // past the new clock's second
};
void PrintTo(const TStepCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SchedulerWallStep : public Simulated, public testing::WithParamInterface<TStepCase> {};

// A step of the wall clock re-arms the scheduler for the new clock's next whole second, or at once
// when the step passed a second not yet shown; the tick shows the new clock's time.
TEST_P(SchedulerWallStep, ReArmsForTheNewClocksSecond)
{
    ClockFace Face(Scheduler);
    ASSERT_TRUE(TickNext());
    WallOffset += GetParam().Step;
    Scheduler.Rearm();
    ASSERT_TRUE(TickNext(0ms));
    EXPECT_EQ(MsIntoSecond(WallAt(Now)), GetParam().ComesAtMs);
    EXPECT_EQ(Face.Shown.back(), floor<seconds>(WallAt(Now)));
}

INSTANTIATE_TEST_SUITE_P(Scheduler, SchedulerWallStep,
    testing::Values(TStepCase{"Forward", 500ms, 0}, TStepCase{"ForwardPastASecond", 1500ms, 500},
        TStepCase{"Back", -500ms, 0}, TStepCase{"BackAnHour", -1h + 300ms, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Where a thumb that starts moving reaches its next pixels is known only once its motion has been
// seen: for a while after the last tick at the fast pace, moments asked for are served as asked,
// sooner than a fast period after the last tick; after that, a fast period apart.
TEST_F(Simulated, MomentsAskedSoonAfterTheFastPaceAreServedAsAsked)
{
    ClockFace Face(Scheduler);
    TScheduler::TClaim Claim(&Scheduler);
    TScheduler::TRequest Request(&Scheduler);
    ASSERT_TRUE(TickNext(0ms)); // at the fast pace: nothing is asked for yet
    for (int Ask = 0; Ask < 2; ++Ask) {
        Request.At(Now + 20ms);
        EXPECT_EQ(Scheduler.Armed(), Now + 20ms) << Ask;
        ASSERT_TRUE(TickNext(0ms));
    }
    Request.At(Start + 10s); // the motion is foreseen from here on: no tick at the fast pace
    Now = Start + TScheduler::StirTime;
    ASSERT_TRUE(TickNext(0ms)); // the whole second that passed meanwhile
    Request.At(Now + 20ms);
    ASSERT_TRUE(TickNext(0ms));
    Request.At(Now + 20ms);
    ASSERT_TRUE(Scheduler.Armed());
    EXPECT_EQ(*Scheduler.Armed() - Now, TScheduler::FastPeriod);
}

// However soon the moments are asked for, no second holds more than seven ticks besides its own.
TEST_F(Simulated, SevenTicksInASecondHoldTheNextMomentAskedBack)
{
    WallOffset = 450ms; // the whole second comes 150 ms after Start, well clear of the seven
    ClockFace Face(Scheduler);
    TScheduler::TClaim Claim(&Scheduler);
    TScheduler::TRequest Request(&Scheduler);
    ASSERT_TRUE(TickNext(0ms)); // at the fast pace, at Start
    while (Now < Start + 120ms) {
        Request.At(Now + 20ms);
        ASSERT_TRUE(TickNext(0ms));
    }
    ASSERT_EQ(Face.Shown.size(), 7u) << "seven asked for or at the pace";
    ASSERT_TRUE(TickNext(0ms)); // the whole second's, which the cap never holds back
    EXPECT_EQ(Face.Came.back(), Noon + 1s);
    Request.At(Now + 20ms);
    EXPECT_EQ(Scheduler.Armed(), Start + 1s);
}

// A thread busy for seconds gets one tick once free, and the next is armed from then on.
TEST_F(Simulated, ABusyThreadGetsOneTick)
{
    ClockFace Face(Scheduler);
    TScheduler::TClaim Claim(&Scheduler);
    ASSERT_TRUE(TickNext(5s));
    EXPECT_EQ(Face.Shown.size(), 1u);
    EXPECT_EQ(Face.Shown.back(), floor<seconds>(WallAt(Now)));
    const std::optional<Clock::time_point> Armed = Scheduler.Armed();
    ASSERT_TRUE(Armed);
    EXPECT_GE(*Armed, Now);
}

TEST_F(Simulated, ArmsNothingWithoutAClient)
{
    TScheduler::TClaim Claim(&Scheduler);
    EXPECT_FALSE(Scheduler.Armed());
    {
        ClockFace Face(Scheduler);
        EXPECT_TRUE(Scheduler.Armed());
    }
    EXPECT_FALSE(Scheduler.Armed());
}

struct TRequestCase {
    const char* Name;
    bool Claimed, InSight;
    Clock::duration Armed; // from Start
};
void PrintTo(const TRequestCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SchedulerRequest : public Simulated, public testing::WithParamInterface<TRequestCase> {};

// A request brings the tick forward only while motion is claimed in sight; it lapses once served.
TEST_P(SchedulerRequest, IsServedOnlyWhileMotionIsInSight)
{
    InSight = GetParam().InSight;
    ClockFace Face(Scheduler);
    std::optional<TScheduler::TClaim> Claim;
    if (GetParam().Claimed)
        Claim.emplace(&Scheduler);
    TScheduler::TRequest Request(&Scheduler);
    Request.At(Start + 300ms);
    ASSERT_TRUE(Scheduler.Armed());
    EXPECT_EQ(*Scheduler.Armed() - Start, GetParam().Armed);
    ASSERT_TRUE(TickNext());
    EXPECT_FALSE(Scheduler.Requested());
}

INSTANTIATE_TEST_SUITE_P(Scheduler, SchedulerRequest,
    testing::Values(TRequestCase{"Claimed", true, true, 300ms}, TRequestCase{"Unclaimed", false, true, 600ms},
        TRequestCase{"ClaimedHidden", true, false, 600ms}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// How late a tick may arrive after its moment on a machine loaded by other builds.
constexpr Clock::duration Late = 90ms;

// On the real clocks, the application's scheduler comes at the wall clock's whole seconds, never before.
TEST(ApplicationScheduler, TicksComeAtTheWallClocksWholeSeconds)
{
    FakeWall Wall;
    Wall.Set(Noon + 400ms);
    TickLog Log;
    ASSERT_TRUE(Log.WaitFor(2));
    for (const Served& T : Log.Ticks) {
        EXPECT_EQ(MsIntoSecond(Wall.At(T.At)), 0);
        EXPECT_GE(T.Arrived, T.At);
        EXPECT_LT(T.Arrived - T.At, Late);
    }
    EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(Log.Ticks[1].At - Log.Ticks[0].At), 1s);
}

struct TPaceCase {
    const char* Name;
    std::function<void(Window& W, std::optional<TScheduler::TClaim>& Claim)> Arrange;
    Clock::duration Pace;
};
void PrintTo(const TPaceCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ApplicationSchedulerPace : public testing::TestWithParam<TPaceCase> {};

// Fast only while a window is in sight and something moves by itself (a claim, or a stir a moment ago).
TEST_P(ApplicationSchedulerPace, IsFastOnlyWhileMotionIsInSight)
{
    Window W;
    std::optional<TScheduler::TClaim> Claim;
    GetParam().Arrange(W, Claim);
    EXPECT_EQ(PaceNow(), GetParam().Pace);
}

TScheduler* App() { return &Scheduler(); }

INSTANTIATE_TEST_SUITE_P(ApplicationScheduler, ApplicationSchedulerPace,
    testing::Values(TPaceCase{"InSightNothingMoves", [](auto&, auto&) {}, 1s},
        TPaceCase{"InSightClaimed", [](auto&, auto& C) { C.emplace(App()); }, TScheduler::FastPeriod},
        TPaceCase{"HiddenClaimed", [](auto& W, auto& C) { W.Hide(); C.emplace(App()); }, 1s},
        TPaceCase{"MinimisedClaimed", [](auto& W, auto& C) { W.Minimise(); C.emplace(App()); }, 1s},
        TPaceCase{"ShownAgainClaimed", [](auto& W, auto& C) { W.Hide(); W.Show(); C.emplace(App()); },
            TScheduler::FastPeriod},
        TPaceCase{"ClaimReleased", [](auto&, auto& C) { C.emplace(App()); C.reset(); }, 1s},
        TPaceCase{"InSightStirred", [](auto&, auto&) { App()->Stir(); }, TScheduler::FastPeriod},
        TPaceCase{"HiddenStirred", [](auto& W, auto&) { W.Hide(); App()->Stir(); }, 1s},
        TPaceCase{"StirSettled", [](auto&, auto&) { App()->Stir(); RunFor(TScheduler::StirTime + 50ms); }, 1s}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
