#include "Timer.h"

#include "Exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <thread>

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
    int Ticks; // in one event-loop pass after 200 ms of a busy thread
};
void PrintTo(const TRunCase& Case, std::ostream* Out) { *Out << Case.Name; }

class TimerRuns : public testing::TestWithParam<TRunCase> {};

// However many due times passed while the thread was busy, one tick is delivered when it is free.
TEST_P(TimerRuns, DeliversOneTickOnceTheThreadIsFree)
{
    const TRunCase& Case = GetParam();
    TTimer Timer(nullptr);
    Timer.SetInterval(Case.Interval);
    Timer.SetEnabled(Case.Enabled);
    EXPECT_EQ(TicksAfterBusyThread(Timer, 200), Case.Ticks);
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
    TTimer Timer(nullptr);
    Timer.SetInterval(10);
    Sleep(50);
    Case.Assign(Timer);
    EXPECT_EQ(TicksAfterBusyThread(Timer, 0), Case.Ticks);
}

INSTANTIATE_TEST_SUITE_P(Timer, TimerAssignments,
    testing::Values(TResetCase{"EnabledAgain", [](TTimer& T) { T.SetEnabled(true); }, 1},
        TResetCase{"SameInterval", [](TTimer& T) { T.SetInterval(10); }, 1},
        TResetCase{"NewInterval", [](TTimer& T) { T.SetInterval(5000); }, 0},
        TResetCase{"OffAndOn", [](TTimer& T) { T.SetEnabled(false); T.SetEnabled(true); }, 0}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A 1 ms timer left to the event loop must not tick faster than the 10 ms floor.
TEST(Timer, ShortIntervalsTickAtMostEvery10Milliseconds)
{
    TTimer Timer(nullptr);
    Timer.SetInterval(1);
    TickCounter Counter(Timer);
    QEventLoop Loop;
    QElapsedTimer Clock;
    Clock.start();
    QTimer::singleShot(300, &Loop, &QEventLoop::quit);
    Loop.exec();
    const qint64 Elapsed = Clock.elapsed();
    EXPECT_GE(Counter.Ticks, 1);
    EXPECT_LE(Counter.Ticks, Elapsed / 10 + 1) << "over " << Elapsed << " ms";
}

// A timer that the system cannot grant (here: asked for from a thread that has no event loop for
// it) raises the toolkit's failure and stays off, so switching it on later tries again.
TEST(Timer, NoSystemTimerRaisesAndLeavesTheTimerOff)
{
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
    EXPECT_EQ(TicksAfterBusyThread(Timer, 50), 1);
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
