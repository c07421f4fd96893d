#include "Timer.h"

#include "Exceptions.h"

#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <climits>

namespace {
// Shorter intervals are delivered at this pace, so a 1 ms poll costs almost nothing.
constexpr unsigned MinimumTick = 10;
} // namespace

// The hidden receiver of the system timer's messages.
class TTimerWindow : public QObject {
public:
    explicit TTimerWindow(TTimer& Timer) : FTimer(Timer) {}

    // False when the system grants no timer (no event loop on this thread).
    bool Start(unsigned Interval)
    {
        const unsigned Tick = std::clamp(Interval, MinimumTick, static_cast<unsigned>(INT_MAX));
        // Precise timers never fire early and, once late, fire once and start counting again.
        FId = startTimer(static_cast<int>(Tick), Qt::PreciseTimer);
        return FId != 0;
    }
    void Stop()
    {
        if (FId != 0)
            killTimer(FId);
        FId = 0;
    }

protected:
    void timerEvent(QTimerEvent* Event) override
    {
        if (Event->timerId() == FId)
            FTimer.Tick();
    }

private:
    TTimer& FTimer;
    int FId = 0;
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
