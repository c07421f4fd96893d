#include "Timer.h"

#include "Exceptions.h"
#include "TickProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using TickProbe::RunFor;

namespace {

struct TickCounter {
    explicit TickCounter(TTimer& Timer)
    {
        Timer.OnTimer = [this, &Timer](TObject* Sender) {
            EXPECT_EQ(Sender, &Timer);
            ++Ticks;
        };
    }
    int Ticks = 0;
};

void Sleep(int Milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds)); }

// The scheduler at its fast pace, as while a song plays in sight, so these cases need not wait for seconds.
struct FastPace {
    TickProbe::Window InSight;
    TScheduler::TClaim Motion{TScheduler::OfApplication()};
};

// Longer than a tick of the fast pace, so at least one tick falls due meanwhile.
constexpr int BeyondATick = 200;
// An interval whose first tick waits for the scheduler (a shorter one's comes at once).
constexpr unsigned LongerThanATick = 200;

// Lets the thread stay busy past several due times, then gives the event loop one pass.
int TicksAfterBusyThread(TTimer& Timer, int BusyMilliseconds)
{
    TickCounter Counter(Timer);
    Sleep(BusyMilliseconds);
    QCoreApplication::processEvents();
    return Counter.Ticks;
}

// Silences Qt's warnings while the failure path is exercised on purpose.
struct QuietQt {
    QuietQt() : FPrevious(qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {})) {}
    ~QuietQt() { qInstallMessageHandler(FPrevious); }
    QtMessageHandler FPrevious;
};

} // namespace

TEST(Timer, StartsEnabledWithASecondInterval)
{
    TTimer Timer(nullptr);
    EXPECT_TRUE(Timer.Enabled());
    EXPECT_EQ(Timer.Interval(), 1000u);
}

struct TRunCase {
    const char* Name;
    bool Enabled;
    unsigned Interval;
    int Ticks; // in one event-loop pass after a busy thread
};
void PrintTo(const TRunCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TimerRuns : public testing::TestWithParam<TRunCase> {};

// However many due times passed while the thread was busy, one tick is delivered when it is free.
TEST_P(TimerRuns, DeliversOneTickOnceTheThreadIsFree)
{
    const TRunCase& Case = GetParam();
    FastPace Pace;
    TTimer Timer(nullptr);
    Timer.SetInterval(Case.Interval);
    Timer.SetEnabled(Case.Enabled);
    EXPECT_EQ(TicksAfterBusyThread(Timer, BeyondATick), Case.Ticks);
}

INSTANTIATE_TEST_SUITE_P(Timer, TimerRuns,
    testing::Values(TRunCase{"Running", true, 10, 1}, TRunCase{"BelowTheFloor", true, 1, 1},
        TRunCase{"Disabled", false, 10, 0}, TRunCase{"ZeroInterval", true, 0, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TResetCase {
    const char* Name;
    void (*Assign)(TTimer& Timer);
    int Ticks; // right after the assignment, once the first tick fell due
};
void PrintTo(const TResetCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TimerAssignments : public testing::TestWithParam<TResetCase> {};

// Only a change restarts the count; assigning the current value leaves the due tick alone.
TEST_P(TimerAssignments, RestartTheCountOnlyWhenTheValueChanges)
{
    const TResetCase& Case = GetParam();
    FastPace Pace;
    TTimer Timer(nullptr);
    Timer.SetInterval(LongerThanATick);
    Sleep(LongerThanATick + BeyondATick);
    Case.Assign(Timer);
    EXPECT_EQ(TicksAfterBusyThread(Timer, 0), Case.Ticks);
}

INSTANTIATE_TEST_SUITE_P(Timer, TimerAssignments,
    testing::Values(TResetCase{"EnabledAgain", [](TTimer& T) { T.SetEnabled(true); }, 1},
        TResetCase{"SameInterval", [](TTimer& T) { T.SetInterval(LongerThanATick); }, 1},
        TResetCase{"NewInterval", [](TTimer& T) { T.SetInterval(5000); }, 0},
        TResetCase{"OffAndOn", [](TTimer& T) { T.SetEnabled(false); T.SetEnabled(true); }, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

struct TFirstCase {
    const char* Name;
    unsigned Interval;
    bool AtOnce;
};
void PrintTo(const TFirstCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TimerFirstTick : public testing::TestWithParam<TFirstCase> {};

// Switched on at 400 ms past a second, nothing moving: a timer shorter than the fast pace ticks on the
// event loop's next pass, then at the next whole second; a longer one waits for that second.
TEST_P(TimerFirstTick, ComesAtOnceOnlyForIntervalsShorterThanATick)
{
    const TFirstCase& Case = GetParam();
    TickProbe::FakeWall Wall;
    Wall.Set(TickProbe::Noon + 400ms);
    TTimer Timer(nullptr);
    Timer.SetInterval(Case.Interval);
    std::vector<TScheduler::Clock::time_point> Ticks;
    Timer.OnTimer = [&](TObject*) { Ticks.push_back(TScheduler::Clock::now()); };
    QCoreApplication::processEvents();
    EXPECT_EQ(Ticks.size(), Case.AtOnce ? 1u : 0u);
    RunFor(800ms);
    ASSERT_EQ(Ticks.size(), Case.AtOnce ? 2u : 1u);
    EXPECT_LT(TickProbe::MsIntoSecond(Wall.At(Ticks.back())), 90) << "the tick came off the whole second";
}

INSTANTIATE_TEST_SUITE_P(Timer, TimerFirstTick,
    testing::Values(TFirstCase{"OneMillisecond", 1, true}, TFirstCase{"JustUnderTheFastPace", 149, true},
        TFirstCase{"TheFastPace", 150, false}, TFirstCase{"HalfASecond", 500, false}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A failing handler ends its tick, not its timer: the application shows the failure, and the next
// tick calls the handler again.
TEST(Timer, AFailingHandlerKeepsItsTicks)
{
    FastPace Pace;
    TTimer Timer(nullptr);
    Timer.SetInterval(1);
    int Calls = 0;
    Timer.OnTimer = [&](TObject*) {
        if (++Calls == 1)
            throw Exception("Failed");
    };
    EXPECT_THROW(QCoreApplication::processEvents(), Exception);
    RunFor(400ms);
    EXPECT_GE(Calls, 2);
}

// A 1 ms timer left to the event loop ticks no faster than the scheduler, after its first at once:
// the fast pace, and the whole seconds between.
TEST(Timer, ShortIntervalsTickAtMostOnEveryTickOfTheScheduler)
{
    FastPace Pace;
    TTimer Timer(nullptr);
    Timer.SetInterval(1);
    TickCounter Counter(Timer);
    QElapsedTimer Clock;
    Clock.start();
    RunFor(600ms);
    const auto Elapsed = std::chrono::nanoseconds(Clock.nsecsElapsed());
    EXPECT_GE(Counter.Ticks, 1);
    EXPECT_LE(Counter.Ticks, Elapsed / TScheduler::FastPeriod + Elapsed / 1s + 3) << "over " << Elapsed.count() << " ns";
}

// With nothing moving a timer of whole seconds ticks on every second it falls due, not on every other
// one: the seconds serving it lie exactly a second apart, however late each tick arrives.
TEST(Timer, WholeSecondIntervalsTickEverySecondWhileNothingMoves)
{
    TickProbe::FakeWall Wall;
    Wall.Set(TickProbe::Noon + 900ms);
    TTimer Timer(nullptr); // 1000 ms: due at 1.900, served at 2.000, 3.000 and 4.000
    TickCounter Counter(Timer);
    RunFor(3400ms);
    EXPECT_EQ(Counter.Ticks, 3);
}

// Timers started at different moments are served on the same tick, so the thread wakes once for all.
TEST(Timer, TimersShareTheSchedulersTicks)
{
    FastPace Pace;
    QElapsedTimer Clock;
    Clock.start();
    std::vector<qint64> First, Second;
    TTimer A(nullptr), B(nullptr);
    A.SetInterval(1);
    A.OnTimer = [&](TObject*) { First.push_back(Clock.nsecsElapsed()); };
    Sleep(5);
    B.SetInterval(1);
    B.OnTimer = [&](TObject*) { Second.push_back(Clock.nsecsElapsed()); };
    RunFor(500ms);
    ASSERT_FALSE(Second.empty());
    for (const qint64 At : Second) {
        const auto Before = std::upper_bound(First.begin(), First.end(), At);
        ASSERT_NE(Before, First.begin()) << "B ticked at " << At << " ns with no tick of A before it";
        EXPECT_LT(At - *std::prev(Before), 1000000) << "B's tick at " << At << " ns came apart from A's";
    }
}

// A handler that runs a loop of its own (an error box) gets no tick of its own timer meanwhile, while
// the other timers go on; a handler in that loop may stop every timer, the looping one included.
TEST(Timer, HandlersMayNestLoopsAndStopTimers)
{
    FastPace Pace;
    TTimer Modal(nullptr), Other(nullptr);
    Modal.SetInterval(1);
    Other.SetInterval(1);
    int ModalTicks = 0, OtherTicks = 0;
    Modal.OnTimer = [&](TObject*) {
        ++ModalTicks;
        RunFor(600ms); // the other timer's third tick falls within
    };
    Other.OnTimer = [&](TObject*) {
        if (++OtherTicks == 3) {
            Modal.SetEnabled(false);
            Other.SetEnabled(false);
        }
    };
    RunFor(1200ms);
    EXPECT_EQ(ModalTicks, 1);
    EXPECT_EQ(OtherTicks, 3) << "a stopped timer went on ticking";
    Other.SetEnabled(true);
    EXPECT_EQ(TicksAfterBusyThread(Other, BeyondATick), 1);
}

// A timer that the system cannot grant (here: asked for from a thread that has no event loop for
// it) raises the toolkit's failure and stays off, so switching it on later tries again.
TEST(Timer, NoSystemTimerRaisesAndLeavesTheTimerOff)
{
    FastPace Pace;
    TTimer Timer(nullptr);
    Timer.SetEnabled(false);
    Timer.SetInterval(10);
    std::string Message;
    {
        QuietQt Quiet;
        std::thread([&] {
            try {
                Timer.SetEnabled(true);
            } catch (const EOutOfResources& Error) {
                Message = Error.Message();
            }
        }).join();
    }
    EXPECT_EQ(Message, "Not enough timers available");
    EXPECT_FALSE(Timer.Enabled());
    Timer.SetEnabled(true);
    EXPECT_EQ(TicksAfterBusyThread(Timer, BeyondATick), 1);
}

// The same failure from a timer created where no event loop can serve it: its owner's creation fails.
TEST(Timer, CreatingATimerWithoutAnEventLoopRaises)
{
    std::string Message;
    QuietQt Quiet;
    std::thread([&] {
        try {
            TTimer Timer(nullptr);
        } catch (const EOutOfResources& Error) {
            Message = Error.Message();
        }
    }).join();
    EXPECT_EQ(Message, "Not enough timers available");
}
