#include "WallClockSteps.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

TWallClockSteps::TWallClockSteps(QObject* Parent, std::function<void()> OnStep)
    : QObject(Parent), FOnStep(std::move(OnStep)), FTimer(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (FTimer < 0 || !Watch())
        return;
    FNotifier = new QSocketNotifier(FTimer, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TWallClockSteps::Stepped);
}

TWallClockSteps::~TWallClockSteps()
{
    delete FNotifier; // before its descriptor closes
    if (FTimer >= 0)
        close(FTimer);
}

// Armed for the farthest moment there is, so it never expires; a set of the clock cancels it.
bool TWallClockSteps::Watch()
{
    itimerspec Never{};
    Never.it_value.tv_sec = INT32_MAX;
    return timerfd_settime(FTimer, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &Never, nullptr) == 0;
}

// The read fails with ECANCELED after a step; the timer is armed again for the next one.
void TWallClockSteps::Stepped()
{
    uint64_t Expiries = 0;
    (void)!read(FTimer, &Expiries, sizeof Expiries);
    Watch();
    FOnStep();
}
