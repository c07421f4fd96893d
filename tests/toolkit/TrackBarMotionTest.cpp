// The track bar's forecast of its thumb's next pixel from the positions the poll assigns, read off the
// tick it asks the scheduler for, with a steady clock the test moves.
#include "Scheduler.h"
#include "TrackBar.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace std::chrono_literals;
using Clock = TScheduler::Clock;

TScheduler& Scheduler() { return *TScheduler::OfApplication(); }
std::optional<Clock::time_point> Requested() { return Scheduler().Requested(); }

// The application scheduler's steady clock, standing still until the test moves it.
class ManualClock {
public:
    ManualClock() : FPrevious(Scheduler().Sources())
    {
        TScheduler::TSources Sources = FPrevious;
        Sources.Steady = [this] { return FNow; };
        Scheduler().SetSources(std::move(Sources));
    }
    ~ManualClock() { Scheduler().SetSources(FPrevious); }
    void Set(Clock::time_point Moment) { FNow = Moment; }
    Clock::time_point Now() const { return FNow; }

private:
    Clock::time_point FNow = Clock::time_point(std::chrono::hours(1));
    TScheduler::TSources FPrevious;
};

// Counts the bar's paints, which come only when its thumb moves by a pixel.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& Watched) { Watched.installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        Paints += Event->type() == QEvent::Paint;
        return false;
    }
};

// A song playing at a steady pace through the player's bar (145 pixels, 130 of travel for 0..99999),
// its position read as the media reads it: whole units, rounded down.
class PlayingSong : public testing::Test {
protected:
    void SetUp() override
    {
        Bar.resize(145, 25);
        Bar.SetMax(99999);
        Bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Bar));
        Start = Clock.Now();
    }

    // 100,000 units over the song's length, from 0 at Start.
    int PositionAt(Clock::time_point Moment) const
    {
        return int(std::floor(std::chrono::duration<double>(Moment - Start).count() * 100000.0 / SongSeconds));
    }
    // The poll at Moment.
    void PollAt(Clock::time_point Moment)
    {
        Clock.Set(Moment);
        Bar.SetPosition(PositionAt(Moment));
    }
    // Polls for a while, at the fast pace as at the start of a play unless told otherwise.
    void PlayFor(Clock::duration Span, Clock::duration Every = TScheduler::FastPeriod)
    {
        const Clock::time_point From = Clock.Now();
        for (Clock::time_point At = From; At <= From + Span; At += Every)
            PollAt(At);
    }
    bool ThumbMovesWhenPolledAt(Clock::time_point Moment)
    {
        QApplication::processEvents();
        PaintCounter Counter(Bar);
        PollAt(Moment);
        QApplication::processEvents();
        return Counter.Paints > 0;
    }

    double SongSeconds = 180;
    ManualClock Clock;
    Clock::time_point Start;
    TTrackBar Bar;
};

// "Within a tick's rounding": the request lies after the moment the thumb can next move, and no
// further after it than this.
constexpr auto Rounding = 10ms;

struct TPaceCase {
    const char* Name;
    double SongSeconds;
    Clock::duration Played; // before the request is looked at
    Clock::duration Every;  // between polls meanwhile
};
void PrintTo(const TPaceCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TrackBarForecast : public PlayingSong, public testing::WithParamInterface<TPaceCase> {};

// At a steady pace the bar asks for a tick at its next pixel: polled then, the thumb moves; polled a
// rounding earlier, it does not. Short of the span the pace takes to know, nothing is asked.
TEST_P(TrackBarForecast, AsksForATickWhenTheThumbReachesItsNextPixel)
{
    SongSeconds = GetParam().SongSeconds;
    PollAt(Start);
    EXPECT_FALSE(Requested()) << "a single position has no pace";
    PlayFor(GetParam().Played, GetParam().Every);
    const std::optional<Clock::time_point> Asked = Requested();
    ASSERT_TRUE(Asked);
    ASSERT_GT(*Asked, Clock.Now());
    EXPECT_FALSE(ThumbMovesWhenPolledAt(*Asked - Rounding)) << "asked for too late";
    EXPECT_TRUE(ThumbMovesWhenPolledAt(*Asked)) << "asked for before the thumb can move";
    const std::optional<Clock::time_point> Next = Requested();
    ASSERT_TRUE(Next) << "the next pixel is asked for once the thumb has moved";
    EXPECT_GT(*Next, *Asked);
}

INSTANTIATE_TEST_SUITE_P(TrackBar, TrackBarForecast,
    testing::Values(TPaceCase{"SeventeenSecondsJustKnown", 17, 2 * TScheduler::FastPeriod, TScheduler::FastPeriod},
        TPaceCase{"ThreeMinutesAfterASecond", 180, 1s, TScheduler::FastPeriod},
        TPaceCase{"SeventeenSeconds", 17, 1s, TScheduler::FastPeriod},
        // Its pixels lie 28 s apart: the clock's whole seconds are the poll's ticks.
        TPaceCase{"AnHourAfterFiveMinutes", 3600, 300s, 1s}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The position stood at 0 for a while after the sound began, then caught up at once: the next pixel is
// still asked for when the thumb reaches it, not early (a pace taken from the held value ran fast).
TEST_F(PlayingSong, AValueHeldAfterTheMotionBeganDoesNotHurryTheRequest)
{
    const Clock::time_point Held = Start;
    Start -= 60ms;
    Clock.Set(Held);
    Bar.SetPosition(0);
    Clock.Set(Held + TScheduler::FastPeriod);
    PlayFor(1s);
    const std::optional<Clock::time_point> Asked = Requested();
    ASSERT_TRUE(Asked);
    EXPECT_TRUE(ThumbMovesWhenPolledAt(*Asked)) << "asked for before the thumb can move";
}

// The position stood at 0 before the sound began: the first value that moves sets the course off,
// and a look a span later makes the pace (taken from the held value, it ran far too slow, and the
// next pixel was asked for seconds late).
TEST_F(PlayingSong, AValueHeldBeforeTheMotionBeganMakesNoPaceTheLookAfterTheFirstMoveDoes)
{
    SongSeconds = 40;
    Clock.Set(Start - TScheduler::FastPeriod + 10ms);
    Bar.SetPosition(0);
    PollAt(Start + 10ms);
    const std::optional<Clock::time_point> Look = Requested();
    ASSERT_TRUE(Look);
    EXPECT_EQ(*Look, Start + 10ms + TMotionForecast::MinSpan);
    EXPECT_FALSE(ThumbMovesWhenPolledAt(*Look - Rounding)) << "no pace before the span that makes it";
    EXPECT_EQ(Requested(), Look) << "still the look";
    PollAt(*Look);
    const std::optional<Clock::time_point> Asked = Requested();
    ASSERT_TRUE(Asked);
    EXPECT_FALSE(ThumbMovesWhenPolledAt(*Asked - Rounding)) << "asked for too late";
    EXPECT_TRUE(ThumbMovesWhenPolledAt(*Asked)) << "asked for before the thumb can move";
}

struct TBreakCase {
    const char* Name;
    int (*Next)(int Position, int LastRead); // what the poll reads next, from where the song would be
};
void PrintTo(const TBreakCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TrackBarForecastBreaks : public PlayingSong, public testing::WithParamInterface<TBreakCase> {};

// A seek or a stop drops the request; a steady pace from there brings a new one once it is known.
TEST_P(TrackBarForecastBreaks, DropTheRequestUntilThePaceIsKnownAgain)
{
    PollAt(Start);
    PlayFor(1s);
    ASSERT_TRUE(Requested());
    const Clock::time_point At = Clock.Now() + TScheduler::FastPeriod;
    const int Read = GetParam().Next(PositionAt(At), Bar.Position());
    Clock.Set(At);
    Bar.SetPosition(Read);
    EXPECT_FALSE(Requested());

    // The song plays on from there.
    Start = At - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(Read * SongSeconds / 100000.0));
    PlayFor(TMotionForecast::MinSpan + TScheduler::FastPeriod);
    EXPECT_TRUE(Requested()) << "the pace is known again";
}

INSTANTIATE_TEST_SUITE_P(TrackBar, TrackBarForecastBreaks,
    testing::Values(TBreakCase{"SeekForward", [](int Position, int) { return Position + 20000; }},
        TBreakCase{"SeekBack", [](int Position, int) { return Position / 2; }},
        TBreakCase{"Stopped", [](int, int LastRead) { return LastRead; }}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
