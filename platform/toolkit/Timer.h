#pragma once

// The message timer: calls OnTimer on the user-interface thread every Interval milliseconds while it
// is Enabled. Ticks come on the application's scheduler (once a second, on the second, and more often
// while something in sight moves), however short the interval asked for; the first tick of an
// interval shorter than the fast pace comes at once, on the event loop's next pass. A tick that falls
// due while the thread is busy is delivered once when it is free; ticks never pile up.

#include "Component.h"
#include "Scheduler.h"

#include <functional>

class TTimer : public TComponent, private TScheduler::TClient {
public:
    explicit TTimer(TComponent* Owner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    // Switching on when the system grants no timer raises EOutOfResources "Not enough timers
    // available" and leaves the timer off, so a later switch-on tries again.
    void SetEnabled(bool Value);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned Value); // milliseconds; 0 holds no timer; a new value restarts the count

    // Read at every tick, so it may be assigned before or after the timer is switched on.
    std::function<void(TObject* Sender)> OnTimer;
    // What the tick OnTimer runs for stands for: its moment and the wall clock's whole second (a tick
    // may come a hair before that second). Before the first, the moment the timer was switched on.
    const TScheduler::TTick& At() const { return FAt; }

private:
    void Update(bool Enabled, unsigned Interval);
    void Tick(const TScheduler::TTick& Tick) override;
    bool EveryTick() const { return std::chrono::milliseconds(FInterval) < TScheduler::FastPeriod; }

    bool FEnabled = true;
    unsigned FInterval = 1000;
    QPointer<TScheduler> FScheduler; // joined while the timer runs
    TScheduler::Clock::time_point FDue{};
    TScheduler::TTick FAt{};
};
