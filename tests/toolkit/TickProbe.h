#pragma once

// Tools for watching the application's scheduler: a wall clock of known phase, a client that logs each
// tick, a window in sight, and the pace of the moment read off the moment the scheduler is armed for.

#include "Scheduler.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace TickProbe {

using namespace std::chrono_literals;
using Clock = TScheduler::Clock;
using WallClock = TScheduler::WallClock;

inline TScheduler& Scheduler() { return *TScheduler::OfApplication(); }

// 2026-03-10 12:00:00 UTC: any whole second serves.
inline const WallClock::time_point Noon{std::chrono::seconds(1773144000)};

// A wall clock that runs with the steady one from a reading the test sets, so the seconds' phase is known.
class FakeWall {
public:
    FakeWall() : FPrevious(Scheduler().Sources())
    {
        TScheduler::TSources Sources = FPrevious;
        Sources.Wall = [this] { return At(Clock::now()); };
        Scheduler().SetSources(std::move(Sources));
    }
    ~FakeWall() { Scheduler().SetSources(FPrevious); }

    void Set(WallClock::time_point Reading)
    {
        FFrom = Clock::now();
        FBase = Reading;
        Scheduler().Rearm();
    }
    WallClock::time_point At(Clock::time_point Moment) const
    {
        return FBase + std::chrono::duration_cast<WallClock::duration>(Moment - FFrom);
    }

private:
    Clock::time_point FFrom = Clock::now();
    WallClock::time_point FBase = Noon;
    TScheduler::TSources FPrevious;
};

// Milliseconds of a reading past its whole second.
inline long MsIntoSecond(WallClock::time_point Reading)
{
    const auto Ms = std::chrono::round<std::chrono::milliseconds>(Reading.time_since_epoch()).count();
    return ((Ms % 1000) + 1000) % 1000;
}

struct Served {
    Clock::time_point At;      // the moment the tick stands for
    Clock::time_point Arrived; // when its client got it
};

class TickLog : private TScheduler::TClient {
public:
    explicit TickLog(TScheduler& S = Scheduler()) : FScheduler(S) { FScheduler.Join(*this, false); }
    ~TickLog() { FScheduler.Leave(*this); }
    std::vector<Served> Ticks;

    bool WaitFor(size_t Count, int TimeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return Ticks.size() >= Count; }, TimeoutMs);
    }

private:
    void Tick(const TScheduler::TTick& Tick) override { Ticks.push_back({Tick.At, Clock::now()}); }
    TScheduler& FScheduler;
};

inline void RunFor(Clock::duration Span)
{
    QEventLoop Loop;
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(Span), &Loop, &QEventLoop::quit);
    Loop.exec();
}

// A top-level window of the program, shown offscreen and exposed; the test fails if it never is, as a
// pace for a window out of sight means nothing unless the window was in sight first.
class Window : public QWidget {
public:
    Window()
    {
        resize(100, 50);
        Show();
    }
    void Show()
    {
        showNormal();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this)) << "the window never came in sight";
        Settle();
    }
    void Hide()
    {
        hide();
        Settle();
    }
    void Minimise()
    {
        showMinimized();
        Settle();
    }

private:
    static void Settle() { RunFor(20ms); }
};

// The pace of the moment: with the wall clock at 400 ms past a second and a client joined, the
// scheduler is armed within a fast period while motion is in sight, else for the whole second 600 ms on.
inline Clock::duration PaceNow()
{
    FakeWall Wall;
    Wall.Set(Noon + 400ms);
    TickLog Log;
    const std::optional<Clock::time_point> Armed = Scheduler().Armed();
    if (!Armed)
        return {};
    const Clock::duration Ahead = *Armed - Clock::now();
    if (Ahead <= TScheduler::FastPeriod)
        return TScheduler::FastPeriod;
    return Ahead > 500ms && Ahead <= 600ms ? 1s : Clock::duration{};
}

} // namespace TickProbe
