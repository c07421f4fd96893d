#include "Timer.h"

#include "Exceptions.h"
#include "SystemTick.h"

#include <QObject>

// The hidden receiver of the system's ticks. Intervals shorter than a tick are served every tick.
class TTimerWindow : public QObject {
public:
    explicit TTimerWindow(TTimer& Timer) : FTimer(Timer) {}

    // False when the system grants no timer (no event loop on this thread).
    bool Start(unsigned Interval)
    {
        FInterval = std::chrono::milliseconds(Interval);
        FDue = SystemTick::Clock::now() + FInterval;
        FTicks = SystemTick::Subscription::Join(*this);
        return FTicks != nullptr;
    }
    void Stop() { FTicks.reset(); }

protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() != SystemTick::Event::Kind())
            return QObject::event(Event);
        const auto Now = static_cast<SystemTick::Event*>(Event)->Now;
        if (Now >= FDue) {
            // Counted from the tick that serves it, so ticks never pile up; set first, as the handler
            // may restart or destroy this timer.
            FDue = Now + FInterval;
            FTimer.Tick();
        }
        return true;
    }

private:
    TTimer& FTimer;
    SystemTick::Clock::duration FInterval{};
    SystemTick::Clock::time_point FDue{};
    std::unique_ptr<SystemTick::Subscription> FTicks;
};

TTimer::TTimer(TComponent* Owner) : TComponent(Owner), FWindow(std::make_unique<TTimerWindow>(*this))
{
    Update(FEnabled, FInterval);
}

TTimer::~TTimer() = default;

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

// The handler is not part of the condition: it is a plain member, read at every tick instead.
void TTimer::Update(bool Enabled, unsigned Interval)
{
    FWindow->Stop();
    FEnabled = Enabled;
    FInterval = Interval;
    if (Enabled && Interval != 0 && !FWindow->Start(Interval)) {
        FEnabled = false; // a refused timer is off, so switching it on again tries anew
        throw EOutOfResources("Not enough timers available");
    }
}

void TTimer::Tick()
{
    if (OnTimer)
        OnTimer(this);
}
