#include "Timer.h"

#include "Exceptions.h"
#include "SystemTick.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

// The hidden receiver of the system's ticks. Intervals shorter than a tick are served every tick, and
// the first of them at once (the next pass of the event loop), not at the next grid point: a timer of
// 1 ms is due as soon as it is switched on.
class TTimerWindow : public QObject {
public:
    explicit TTimerWindow(TTimer& Timer) : FTimer(Timer) {}

    // False when the system grants no timer (no event loop on this thread).
    bool Start(unsigned Interval)
    {
        FInterval = std::chrono::milliseconds(Interval);
        FDue = SystemTick::Now() + FInterval;
        FTicks = SystemTick::Subscription::Join(*this);
        FFirstAtOnce = FTicks && FInterval < SystemTick::FastPeriod;
        if (FFirstAtOnce) {
            FDue = SystemTick::Now();
            QCoreApplication::postEvent(this, new QEvent(FirstTick()));
        }
        return FTicks != nullptr;
    }
    void Stop()
    {
        FTicks.reset();
        FFirstAtOnce = false;
    }

protected:
    bool event(QEvent* Event) override
    {
        if (Event->type() == SystemTick::Event::Kind())
            Serve(static_cast<SystemTick::Event*>(Event)->Now);
        else if (Event->type() != FirstTick())
            return QObject::event(Event);
        else if (FFirstAtOnce)
            Serve(SystemTick::Now());
        return true;
    }

private:
    static QEvent::Type FirstTick()
    {
        static const auto Registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return Registered;
    }

    // Counted from the tick that serves it, so ticks never pile up (a grid tick that comes before the
    // first one at once takes its place); set first, as the handler may restart or destroy this timer.
    // An interval shorter than a tick is due again at the next tick, however soon that comes (an
    // asked-for tick may follow a grid point closely). A handler still running (it runs a modal loop)
    // gets no tick of this timer meanwhile.
    void Serve(SystemTick::Clock::time_point Now)
    {
        if (FTicking || Now < FDue)
            return;
        FFirstAtOnce = false;
        FDue = Now + (FInterval < SystemTick::FastPeriod ? SystemTick::Clock::duration(1) : FInterval);
        // Cleared however the handler ends, a failure included, unless it destroyed this timer.
        struct TTicking {
            QPointer<TTimerWindow> Window;
            ~TTicking()
            {
                if (Window)
                    Window->FTicking = false;
            }
        } Ticking{this};
        FTicking = true;
        FTimer.Tick();
    }

    TTimer& FTimer;
    SystemTick::Clock::duration FInterval{};
    SystemTick::Clock::time_point FDue{};
    bool FFirstAtOnce = false; // its first tick is on its way, ahead of the grid
    bool FTicking = false;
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
