#pragma once

// The desktop's clock tick: 64 times a second, the pace at which it serves message timers. Every
// timer of a thread is offered the same tick, so the thread wakes once a tick however many timers
// run, and not at all while none does.

#include <QEvent>

#include <chrono>
#include <memory>

class QObject;

namespace SystemTick {

using Clock = std::chrono::steady_clock;
constexpr Clock::duration Period = std::chrono::microseconds(15625);

// What a receiver gets on each tick, through the application's event delivery (so a failure in one
// receiver's handler reaches the error display and the other receivers still get the tick). A receiver
// whose handling of a tick is still under way (it runs a modal loop) is skipped until it returns.
class Event : public QEvent {
public:
    static Type Kind();
    explicit Event(Clock::time_point When) : QEvent(Kind()), Now(When) {}
    const Clock::time_point Now;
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

} // namespace SystemTick
