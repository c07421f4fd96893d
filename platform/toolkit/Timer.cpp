#include "Timer.h"

#include "Exceptions.h"

#include <chrono>

TTimer::TTimer(TComponent* Owner) : TComponent(Owner)
{
    Update(FEnabled, FInterval);
}

TTimer::~TTimer()
{
    if (FScheduler)
        FScheduler->Leave(*this);
}

void TTimer::SetEnabled(bool Value)
{
    if (Value != FEnabled)
        Update(Value, FInterval);
}

void TTimer::SetInterval(unsigned Value)
{
    if (Value != FInterval)
        Update(FEnabled, Value);
}

// The handler is not part of the condition: it is a plain member, read at every tick instead. The
// scheduler is the application's, on its thread only: elsewhere the system grants no timer.
void TTimer::Update(bool Enabled, unsigned Interval)
{
    if (FScheduler)
        FScheduler->Leave(*this);
    FScheduler = nullptr;
    FEnabled = Enabled;
    FInterval = Interval;
    if (!Enabled || Interval == 0)
        return;
    FScheduler = TScheduler::OfApplication();
    if (!FScheduler) {
        FEnabled = false; // a refused timer is off, so switching it on again tries anew
        throw EOutOfResources("Not enough timers available");
    }
    FAt = {FScheduler->Now(), std::chrono::floor<std::chrono::seconds>(FScheduler->Sources().Wall())};
    FDue = FAt.At + std::chrono::milliseconds(Interval);
    FScheduler->Join(*this, EveryTick());
}

// An interval shorter than the fast pace is due on every tick, however soon one follows another.
// A longer one counts from the tick that serves it, so ticks never pile up; it is set before the
// handler runs, as the handler may restart or destroy this timer. A tick a hair before the due time
// serves it: a whole second's moment on the steady clock is read off two clocks, a hair apart.
void TTimer::Tick(const TScheduler::TTick& Tick)
{
    if (!EveryTick()) {
        if (Tick.At + TScheduler::Early < FDue)
            return;
        FDue = Tick.At + std::chrono::milliseconds(FInterval);
    }
    FAt = Tick;
    if (OnTimer)
        OnTimer(this);
}
