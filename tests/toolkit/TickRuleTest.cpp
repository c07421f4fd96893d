// The tick rule as a table: for what the scheduler knows at a moment, the next tick's moment and what
// it serves; then what a tick stands for when it comes, and what it leaves of the recent ticks.
#include "TickRule.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

using namespace TickRule;
using namespace std::chrono;
using namespace std::chrono_literals;

namespace {

const Clock::time_point Now = Clock::time_point(hours(1));
const Clock::time_point LongAgo = Now - hours(1); // as good as no tick lately
// 2026-03-10 12:00:00 UTC: any whole second serves.
const WallClock::time_point Noon{seconds(1773144000)};

struct TNextCase {
    const char* Name;
    microseconds Wall;       // the wall clock past Noon at Now
    bool Shown;              // the whole second the wall clock shows was shown; else the one before
    bool Moving;
    std::optional<milliseconds> Asked; // from Now
    milliseconds LastPaced;  // before Now; 0: none lately
    milliseconds PacedApart; // the seven last lie this far apart; 0: only the last lies near
    milliseconds LastBlind;  // before Now; 0: none lately
    microseconds Due;        // from Now
    bool ForSecond, ForPace;
};
void PrintTo(const TNextCase& Case, std::ostream* Out) { *Out << Case.Name; }

TInputs InputsOf(const TNextCase& Case)
{
    const WallClock::time_point Wall = Noon + Case.Wall;
    TRecent Recent;
    Recent.Paced.fill(LongAgo);
    if (Case.LastPaced > 0ms)
        for (size_t I = 0; I < Recent.Paced.size(); ++I) {
            const size_t Later = Recent.Paced.size() - 1 - I; // ticks after this one
            if (Case.PacedApart > 0ms || Later == 0)
                Recent.Paced[I] = Now - Case.LastPaced - Later * Case.PacedApart;
        }
    Recent.Blind = Case.LastBlind > 0ms ? Now - Case.LastBlind : LongAgo;
    Recent.ShownSecond = floor<seconds>(Wall) - (Case.Shown ? 0s : 1s);
    std::optional<Clock::time_point> Asked;
    if (Case.Asked)
        Asked = Now + *Case.Asked;
    return {Now, Wall, Case.Moving, Asked, Recent};
}

class TickRuleNext : public testing::TestWithParam<TNextCase> {};

TEST_P(TickRuleNext, GivesTheMomentAndWhatItServes)
{
    const TNextCase& Case = GetParam();
    const TDue Due = Next(InputsOf(Case));
    EXPECT_EQ(duration_cast<microseconds>(Due.At - Now).count(), Case.Due.count());
    EXPECT_EQ(Due.ForSecond, Case.ForSecond);
    EXPECT_EQ(Due.ForPace, Case.ForPace);
}

// The wall clock reads 400 ms past a second unless a case says otherwise, so the next whole second is
// 600 ms away.
INSTANTIATE_TEST_SUITE_P(TickRule, TickRuleNext,
    testing::Values(
        // The whole second.
        TNextCase{"NothingMoves", 400ms, true, false, {}, 0ms, 0ms, 0ms, 600ms, true, false},
        TNextCase{"ASecondNotShownIsDueAtOnce", 400ms, false, false, {}, 0ms, 0ms, 0ms, 0ms, true, false},
        TNextCase{"AHairBeforeASecondStandsForIt", 999'500us, true, false, {}, 0ms, 0ms, 0ms, 0ms, true, false},
        TNextCase{"AskedButNothingMoves", 400ms, true, false, 20ms, 0ms, 0ms, 0ms, 600ms, true, false},
        // The pace.
        TNextCase{"BlindPace", 400ms, true, true, {}, 100ms, 0ms, 100ms, 50ms, false, true},
        TNextCase{"AskedLaterThanAFastPeriod", 400ms, true, true, 200ms, 100ms, 0ms, 0ms, 200ms, false, true},
        TNextCase{"AskedTooSoonWaitsAFastPeriod", 400ms, true, true, 20ms, 100ms, 0ms, 0ms, 50ms, false, true},
        TNextCase{"SevenInASecondHoldTheNextBack", 400ms, true, true, 20ms, 10ms, 100ms, 0ms, 390ms, false, true},
        TNextCase{"BlindPaceHeldBySevenInASecond", 400ms, true, true, {}, 10ms, 120ms, 10ms, 270ms, false, true},
        // The exception: a moment asked for just after the blind pace is served as asked.
        TNextCase{"AskedSoonAfterABlindTick", 400ms, true, true, 20ms, 100ms, 0ms, 100ms, 20ms, false, true},
        TNextCase{"AskedSoonAStirTimeAfterABlindTick", 400ms, true, true, 20ms, 100ms, 0ms, 1000ms, 50ms, false, true},
        TNextCase{"AskedSoonButSevenInASecond", 400ms, true, true, 20ms, 10ms, 100ms, 10ms, 390ms, false, true},
        // Joining the whole second.
        TNextCase{"AskedJustBeforeTheSecondComesWithIt", 400ms, true, true, 589ms, 100ms, 0ms, 0ms, 600ms, true, true},
        TNextCase{"AskedAFrameBeforeTheSecondComesWithIt", 400ms, true, true, 584ms, 100ms, 0ms, 0ms, 600ms, true, true},
        TNextCase{"AskedMoreThanAFrameBeforeComesAlone", 400ms, true, true, 583ms, 100ms, 0ms, 0ms, 583ms, false, true},
        TNextCase{"AskedJustAfterTheSecondComesAfterIt", 400ms, true, true, 605ms, 100ms, 0ms, 0ms, 600ms, true, false},
        TNextCase{"BlindPaceJustBeforeTheSecond", 990ms, true, true, {}, 145ms, 0ms, 145ms, 10ms, true, true},
        TNextCase{"AskedAndDueWhileASecondIsNotShown", 400ms, false, true, -5ms, 200ms, 0ms, 0ms, 0ms, true, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TCameCase {
    const char* Name;
    microseconds Came;   // after the moment armed for
    microseconds Wall;   // the wall clock past Noon when it came
    bool StandsForArmed; // else for the moment it came
    seconds Second;      // past Noon
};
void PrintTo(const TCameCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TickRuleCame : public testing::TestWithParam<TCameCase> {};

// A tick stands for the moment armed for unless it came a fast period late or more, or before it (the
// deliverer was told of a tick that was not armed); and for the second the wall clock shows, a hair
// early counting as that second.
TEST_P(TickRuleCame, StandsForItsMomentAndTheWallClocksSecond)
{
    const TCameCase& Case = GetParam();
    const TTick Tick = Came({Now, true, false}, Now + Case.Came, Noon + Case.Wall);
    EXPECT_EQ(Tick.At, Case.StandsForArmed ? Now : Now + Case.Came);
    EXPECT_EQ(Tick.Second, Noon + Case.Second);
}

INSTANTIATE_TEST_SUITE_P(TickRule, TickRuleCame,
    testing::Values(TCameCase{"OnTime", 200us, 1'000'200us, true, 1s},
        TCameCase{"LateUnderAFastPeriod", 149ms, 1'149ms, true, 1s},
        TCameCase{"LateAFastPeriod", 150ms, 1'150ms, false, 1s},
        TCameCase{"BeforeItsMoment", -5ms, 995ms, false, 0s},
        TCameCase{"AHairBeforeTheSecond", 0us, 999'500us, true, 1s},
        TCameCase{"MoreThanAHairBeforeTheSecond", 0us, 998'500us, true, 0s}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// Only a tick that served the pace counts toward it; one served with nothing asked for is the blind
// pace's; every tick shows its second.
TEST(TickRule, ServedCountsWhatServedThePace)
{
    TRecent Before;
    Before.Paced.fill(LongAgo);
    Before.Paced.back() = Now - 100ms;
    const TTick Tick{Now, Noon + 1s};
    const Clock::time_point Came = Now + 1ms;

    const TRecent SecondOnly = Served(Before, {Now, true, false}, Came, Tick, false);
    EXPECT_EQ(SecondOnly.Paced, Before.Paced);
    EXPECT_EQ(SecondOnly.Blind, Before.Blind);
    EXPECT_EQ(SecondOnly.ShownSecond, Noon + 1s);

    const TRecent Asked = Served(Before, {Now, true, true}, Came, Tick, true);
    EXPECT_EQ(Asked.Paced.back(), Came);
    EXPECT_EQ(Asked.Paced[Asked.Paced.size() - 2], Now - 100ms);
    EXPECT_EQ(Asked.Blind, Before.Blind);

    const TRecent Blind = Served(Before, {Now, false, true}, Came, Tick, false);
    EXPECT_EQ(Blind.Paced.back(), Came);
    EXPECT_EQ(Blind.Blind, Came);
    EXPECT_EQ(Blind.ShownSecond, Noon + 1s);
}

} // namespace
