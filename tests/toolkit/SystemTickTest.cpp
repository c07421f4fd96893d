// The shared tick's grid and pace, watched with a wall clock of known phase.
#include "SystemTick.h"

#include "TickProbe.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

using namespace TickProbe;

namespace {

// How late a tick may arrive after its grid point on a machine loaded by other builds; far below the
// misalignments the tests tell apart (100 ms and more).
constexpr Clock::duration Late = 90ms;

struct TGridCase {
    const char* Name;
    bool Moving;
    long FirstMs;        // past the second, of the first tick with the wall clock at 400 ms
    Clock::duration Gap; // between the first two
};
void PrintTo(const TGridCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SystemTickGrid : public testing::TestWithParam<TGridCase> {};

// Grid points lie on the wall clock's whole seconds and every period after one; each tick arrives at
// its point (never before) and the next one a period later.
TEST_P(SystemTickGrid, TicksFallOnGridPointsOfTheWallClock)
{
    const TGridCase& Case = GetParam();
    Window InSight;
    std::optional<SystemTick::MotionClaim> Claim;
    if (Case.Moving)
        Claim.emplace();
    FakeWall Wall;
    Wall.Set(Noon + 400ms);
    TickLog Log;
    ASSERT_TRUE(Log.WaitFor(2));
    EXPECT_EQ(MsIntoSecond(Wall.At(Log.Ticks[0].Served)), Case.FirstMs);
    EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(Log.Ticks[1].Served - Log.Ticks[0].Served), Case.Gap);
    for (const Tick& T : Log.Ticks) {
        EXPECT_GE(T.Arrived, T.Served);
        EXPECT_LT(T.Arrived - T.Served, Late);
    }
}

INSTANTIATE_TEST_SUITE_P(SystemTick, SystemTickGrid,
    testing::Values(TGridCase{"Slow", false, 0, SystemTick::SlowPeriod}, TGridCase{"Fast", true, 500, SystemTick::FastPeriod}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TPaceCase {
    const char* Name;
    std::function<void(Window& W, std::optional<SystemTick::MotionClaim>& Claim)> Arrange;
    Clock::duration Pace;
};
void PrintTo(const TPaceCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SystemTickPace : public testing::TestWithParam<TPaceCase> {};

// Fast only while a window is in sight and something moves by itself (a claim, or a stir a moment ago).
TEST_P(SystemTickPace, IsFastOnlyWhileMotionIsInSight)
{
    Window W;
    std::optional<SystemTick::MotionClaim> Claim;
    GetParam().Arrange(W, Claim);
    EXPECT_EQ(PaceNow(), GetParam().Pace);
}

INSTANTIATE_TEST_SUITE_P(SystemTick, SystemTickPace,
    testing::Values(TPaceCase{"InSightNothingMoves", [](auto&, auto&) {}, SystemTick::SlowPeriod},
        TPaceCase{"InSightClaimed", [](auto&, auto& C) { C.emplace(); }, SystemTick::FastPeriod},
        TPaceCase{"HiddenClaimed", [](auto& W, auto& C) { W.Hide(); C.emplace(); }, SystemTick::SlowPeriod},
        TPaceCase{"MinimisedClaimed", [](auto& W, auto& C) { W.Minimise(); C.emplace(); }, SystemTick::SlowPeriod},
        TPaceCase{"ShownAgainClaimed", [](auto& W, auto& C) { W.Hide(); W.Show(); C.emplace(); }, SystemTick::FastPeriod},
        TPaceCase{"ClaimReleased", [](auto&, auto& C) { C.emplace(); C.reset(); }, SystemTick::SlowPeriod},
        TPaceCase{"InSightStirred", [](auto&, auto&) { SystemTick::Stir(); }, SystemTick::FastPeriod},
        TPaceCase{"HiddenStirred", [](auto& W, auto&) { W.Hide(); SystemTick::Stir(); }, SystemTick::SlowPeriod},
        TPaceCase{"StirSettled", [](auto&, auto&) { SystemTick::Stir(); RunFor(SystemTick::StirTime + 50ms); },
            SystemTick::SlowPeriod}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A running tick takes a new pace at once, not at its next grid point of the old one.
TEST(SystemTick, FollowsAPaceChangeAtOnce)
{
    Window W;
    FakeWall Wall;
    Wall.Set(Noon + 400ms);
    {
        TickLog Log; // slow: due at the next whole second
        RunFor(30ms);
        SystemTick::MotionClaim Claim;
        ASSERT_TRUE(Log.WaitFor(1));
        EXPECT_EQ(MsIntoSecond(Wall.At(Log.Ticks[0].Served)), 500);
        W.Hide(); // fast: the next point would be 625
        ASSERT_TRUE(Log.WaitFor(2));
        EXPECT_EQ(MsIntoSecond(Wall.At(Log.Ticks[1].Served)), 0);
    }
}

struct TStepCase {
    const char* Name;
    WallClock::duration Step;
};
void PrintTo(const TStepCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SystemTickWallStep : public testing::TestWithParam<TStepCase> {};

// A step of the wall clock (date set, time sync, resume) moves the grid with it within one tick: the
// tick armed before the step comes at the old time; the next one is on the new clock's whole second.
TEST_P(SystemTickWallStep, ReAlignsTheGridWithinOneTick)
{
    FakeWall Wall;
    Wall.Set(Noon + 400ms);
    TickLog Log;
    ASSERT_TRUE(Log.WaitFor(1));
    Wall.Step(GetParam().Step);
    ASSERT_TRUE(Log.WaitFor(3));
    const Tick& Aligned = Log.Ticks[2];
    EXPECT_EQ(MsIntoSecond(Wall.At(Aligned.Served)), 0);
    EXPECT_LT(Aligned.Arrived - Aligned.Served, Late);
    EXPECT_LT(Log.Ticks[1].Served, Aligned.Served); // ticks go forward on the steady clock all the same
}

INSTANTIATE_TEST_SUITE_P(SystemTick, SystemTickWallStep,
    testing::Values(TStepCase{"Forward", 500ms}, TStepCase{"Back", -500ms}, TStepCase{"BackAnHour", -1h + 500ms}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// While motion is claimed in sight, the tick comes at the moments asked for, earliest first, between
// the grid's whole seconds; one asked for too soon after the last served waits a fast period from it.
// The wall clock stands at 400 ms past a second at From, so the next whole second is From + 600 ms.
TEST(SystemTickRequests, ComeBetweenTheWholeSecondsAndNeverFasterThanTheFastPace)
{
    Window InSight;
    FakeWall Wall;
    Wall.Set(Noon + 400ms);
    const Clock::time_point From = Clock::now();
    SystemTick::TickRequest Requests[4];
    for (const auto& [Index, Moment] : {std::pair{0, 700ms}, {1, 320ms}, {2, 100ms}, {3, 300ms}})
        Requests[Index].At(From + Moment);
    SystemTick::MotionClaim Claim;
    TickLog Log;
    ASSERT_TRUE(Log.WaitFor(5));
    const Clock::duration Expected[] = {100ms, 300ms, 300ms + SystemTick::FastPeriod, 600ms, 700ms};
    for (size_t I = 0; I < std::size(Expected); ++I) {
        const Tick& T = Log.Ticks[I];
        EXPECT_EQ(std::chrono::round<std::chrono::milliseconds>(T.Served - From), Expected[I]) << "tick " << I;
        EXPECT_GE(T.Arrived, T.Served);
        EXPECT_LT(T.Arrived - T.Served, Late);
    }
    EXPECT_EQ(MsIntoSecond(Wall.At(Log.Ticks[3].Served)), 0) << "the whole second is kept";
    EXPECT_FALSE(SystemTick::Requested()) << "every request served";
}

struct TRequestCase {
    const char* Name;
    std::function<void(Window& W, std::optional<SystemTick::MotionClaim>& Claim)> Arrange;
    bool Served; // the request brings the tick forward; else it comes on the slow grid
};
void PrintTo(const TRequestCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SystemTickRequest : public testing::TestWithParam<TRequestCase> {};

// A request is served only while motion is claimed and in sight.
TEST_P(SystemTickRequest, IsServedOnlyWhileMotionIsInSight)
{
    Window W;
    FakeWall Wall;
    Wall.Set(Noon + 400ms);
    std::optional<SystemTick::MotionClaim> Claim;
    SystemTick::TickRequest Request;
    const Clock::time_point Asked = Clock::now() + 300ms;
    Request.At(Asked);
    GetParam().Arrange(W, Claim);
    TickLog Log;
    ASSERT_TRUE(Log.WaitFor(1));
    if (GetParam().Served)
        EXPECT_EQ(Log.Ticks[0].Served, Asked);
    else
        EXPECT_EQ(MsIntoSecond(Wall.At(Log.Ticks[0].Served)), 0);
}

INSTANTIATE_TEST_SUITE_P(SystemTick, SystemTickRequest,
    testing::Values(TRequestCase{"Claimed", [](auto&, auto& C) { C.emplace(); }, true},
        TRequestCase{"Unclaimed", [](auto&, auto&) {}, false},
        TRequestCase{"ClaimedHidden", [](auto& W, auto& C) { W.Hide(); C.emplace(); }, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(SystemTickRequest, LapsesWhenMotionEnds)
{
    SystemTick::TickRequest Request;
    {
        SystemTick::MotionClaim Claim;
        Request.At(Clock::now() + 1h);
        EXPECT_TRUE(SystemTick::Requested());
    }
    EXPECT_FALSE(Request.Moment());
    EXPECT_FALSE(SystemTick::Requested());
}

} // namespace
