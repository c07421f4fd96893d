#pragma once

// The desktop's clock tick, the pace at which it serves message timers. Every timer of a thread is
// offered the same tick, so the thread wakes once a tick however many timers run, and not at all while
// none does. The ticks fall on a grid aligned to the wall clock's whole seconds, at one of two paces:
// fast while something in sight moves by itself and nobody knows when it will next show, otherwise once
// a second, on the second, which is all a clock needs. While motion is in sight, a control that knows
// when it will next change on screen asks for a tick at that moment, between the grid's.

#include <QEvent>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace SystemTick {

using Clock = std::chrono::steady_clock;
using WallClock = std::chrono::system_clock;

// Fast: a window of the program is in sight and something was stirred a moment ago, or claims motion
// while no tick is asked for. Asked-for ticks come no closer together than the fast pace either.
constexpr Clock::duration FastPeriod = std::chrono::milliseconds(125);
constexpr Clock::duration SlowPeriod = std::chrono::seconds(1);
// How long a stir keeps the fast pace: enough for what it started to settle on screen.
constexpr Clock::duration StirTime = std::chrono::seconds(1);

// What a receiver gets on each tick, through the application's event delivery (so a failure in one
// receiver's handler reaches the error display and the other receivers still get the tick). A receiver
// whose handling of a tick is still under way (it runs a modal loop) is skipped until it returns.
class Event : public QEvent {
public:
    static Type Kind();
    explicit Event(Clock::time_point When) : QEvent(Kind()), Now(When) {}
    const Clock::time_point Now; // the grid point or asked-for moment served, on the steady clock
};

class ThreadTick;

// Offers its receiver every tick of the thread that joined, for as long as it lives.
class Subscription {
public:
    // None when the calling thread has no event loop or the system grants no timer.
    static std::unique_ptr<Subscription> Join(QObject& Receiver);
    ~Subscription();
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;

private:
    Subscription(ThreadTick& Tick, QObject& Receiver) : FTick(Tick), FReceiver(Receiver) {}
    ThreadTick& FTick;
    QObject& FReceiver;
};

// Something on the calling thread's windows moves by itself for as long as a claim lives (several
// may be held at once).
class MotionClaim {
public:
    MotionClaim();
    ~MotionClaim();
    MotionClaim(const MotionClaim&) = delete;
    MotionClaim& operator=(const MotionClaim&) = delete;
};

// Something on the calling thread's windows just changed and may move for a moment: the fast pace for
// StirTime, while in sight.
void Stir();

struct RequestBook;

// A tick asked for at a moment of its owner's choosing, on the calling thread. While motion is claimed
// and in sight, the tick serves the earliest request, though never sooner than FastPeriod after it last
// served one; the grid goes on meanwhile. A request lapses once a tick at or after its moment is
// served, and when motion ends.
class TickRequest {
public:
    TickRequest();
    ~TickRequest();
    TickRequest(const TickRequest&) = delete;
    TickRequest& operator=(const TickRequest&) = delete;

    void At(Clock::time_point Moment); // replaces the moment asked for before
    void Drop();
    std::optional<Clock::time_point> Moment() const { return FMoment; }

private:
    friend struct RequestBook;
    std::optional<Clock::time_point> FMoment;
};

// The earliest moment asked for on the calling thread, if any.
std::optional<Clock::time_point> Requested();

// The steady clock that the tick and its requesters read (the system's by default); returns the one it
// replaces.
using SteadySource = std::function<Clock::time_point()>;
SteadySource SetSteadyClock(SteadySource Source);
Clock::time_point Now();

// The wall clock the grid is aligned to (the system's by default); returns the one it replaces.
using WallSource = std::function<WallClock::time_point()>;
WallSource SetWallClock(WallSource Source);

} // namespace SystemTick
