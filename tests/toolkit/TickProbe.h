#pragma once

// Tools for watching the shared tick: a wall clock of known phase, a receiver that logs each tick, a
// window in sight, and the pace of the moment read off a fresh tick.

#include "SystemTick.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <vector>

namespace TickProbe {

using namespace std::chrono_literals;
using SystemTick::Clock;
using SystemTick::WallClock;

// 2026-03-10 12:00:00 UTC: any whole second serves.
inline const WallClock::time_point Noon{std::chrono::seconds(1773144000)};

// A wall clock that runs with the steady one from a reading the test sets, so the grid's phase is known.
class FakeWall {
public:
    FakeWall() : FPrevious(SystemTick::SetWallClock([this] { return At(Clock::now()); })) {}
    ~FakeWall() { SystemTick::SetWallClock(FPrevious); }

    void Set(WallClock::time_point Reading)
    {
        FFrom = Clock::now();
        FBase = Reading;
    }
    void Step(WallClock::duration By) { FBase += By; }
    WallClock::time_point At(Clock::time_point Moment) const
    {
        return FBase + std::chrono::duration_cast<WallClock::duration>(Moment - FFrom);
    }

private:
    SystemTick::WallSource FPrevious;
    Clock::time_point FFrom = Clock::now();
    WallClock::time_point FBase = Noon;
};

// Milliseconds of a reading past its whole second.
inline long MsIntoSecond(WallClock::time_point Reading)
{
    const auto Ms = std::chrono::round<std::chrono::milliseconds>(Reading.time_since_epoch()).count();
    return Ms % 1000;
}

struct Tick {
    Clock::time_point Served;  // the grid point the tick stands for
    Clock::time_point Arrived; // when its receiver got it
};

class TickLog : public QObject {
public:
    TickLog() : FSubscription(SystemTick::Subscription::Join(*this)) {}
    std::vector<Tick> Ticks;

    bool WaitFor(size_t Count, int TimeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return Ticks.size() >= Count; }, TimeoutMs);
    }

protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() != SystemTick::Event::Kind())
            return QObject::event(Event);
        Ticks.push_back({static_cast<SystemTick::Event*>(Event)->Now, Clock::now()});
        return true;
    }

private:
    std::unique_ptr<SystemTick::Subscription> FSubscription;
};

inline void RunFor(Clock::duration Span)
{
    QEventLoop Loop;
    QTimer::singleShot(std::chrono::duration_cast<std::chrono::milliseconds>(Span), &Loop, &QEventLoop::quit);
    Loop.exec();
}

// A top-level window of the program, shown offscreen and exposed.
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
        (void)QTest::qWaitForWindowExposed(this);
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

// The pace of the moment, read off the first tick of a fresh tick: with the wall clock at 400 ms past a
// second, that tick falls 100 ms later on the fast pace and at the next whole second on the slow one.
// Nothing else on the thread may hold the tick meanwhile.
inline Clock::duration PaceNow()
{
    FakeWall Wall;
    Wall.Set(Noon + 400ms);
    TickLog Log;
    if (!Log.WaitFor(1))
        return {};
    switch (MsIntoSecond(Wall.At(Log.Ticks[0].Served))) {
    case 500: return SystemTick::FastPeriod;
    case 0: return SystemTick::SlowPeriod;
    default: return {};
    }
}

} // namespace TickProbe
