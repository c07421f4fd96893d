#include "SystemTimer.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>

TSystemTimer::TSystemTimer(QObject* Parent, std::function<void()> OnExpiry)
    : QObject(Parent), FOnExpiry(std::move(OnExpiry)), FTimer(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC))
{
    if (FTimer < 0)
        return;
    FNotifier = new QSocketNotifier(FTimer, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TSystemTimer::Expired);
}

TSystemTimer::~TSystemTimer()
{
    delete FNotifier; // before its descriptor closes
    if (FTimer >= 0)
        close(FTimer);
}

// A zero setting disarms the kernel's timer, so the shortest wait is a nanosecond.
void TSystemTimer::Arm(std::chrono::nanoseconds In)
{
    if (FTimer < 0)
        return;
    const auto Wait = std::max(In, std::chrono::nanoseconds(1));
    itimerspec Setting{};
    Setting.it_value.tv_sec = static_cast<time_t>(Wait.count() / 1'000'000'000);
    Setting.it_value.tv_nsec = static_cast<long>(Wait.count() % 1'000'000'000);
    timerfd_settime(FTimer, 0, &Setting, nullptr);
}

void TSystemTimer::Disarm()
{
    if (FTimer < 0)
        return;
    const itimerspec Off{};
    timerfd_settime(FTimer, 0, &Off, nullptr);
}

// The expiry is read, so the descriptor is quiet again until the timer is armed anew.
void TSystemTimer::Expired()
{
    uint64_t Expiries = 0;
    if (read(FTimer, &Expiries, sizeof Expiries) == sizeof Expiries)
        FOnExpiry();
}
