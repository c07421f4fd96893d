#include "HeardClock.h"

#include <algorithm>

void HeardClock::Hold(int64_t Frame)
{
    Publish(Frame, Frame, 0, false);
}

void HeardClock::Run(int64_t Heard, int64_t Limit, Clock::time_point At)
{
    Publish(Heard, Limit, std::chrono::duration_cast<std::chrono::nanoseconds>(At.time_since_epoch()).count(), true);
}

void HeardClock::Allow(int64_t Limit, Clock::time_point Now)
{
    if (!FRunning.load(std::memory_order_relaxed)) {
        Publish(FBase.load(std::memory_order_relaxed), Limit, 0, false);
        return;
    }
    Run(Heard(Now), Limit, Now);
}

void HeardClock::Publish(int64_t Base, int64_t Limit, int64_t AtNs, bool Running)
{
    const uint32_t Sequence = FSequence.load(std::memory_order_relaxed);
    FSequence.store(Sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    FBase.store(Base, std::memory_order_relaxed);
    FLimit.store(Limit, std::memory_order_relaxed);
    FAtNs.store(AtNs, std::memory_order_relaxed);
    FRunning.store(Running, std::memory_order_relaxed);
    FSequence.store(Sequence + 2, std::memory_order_release);
}

int64_t HeardClock::Heard(Clock::time_point Now) const
{
    int64_t Base, Limit, AtNs;
    bool Running;
    uint32_t Before, After;
    do {
        Before = FSequence.load(std::memory_order_acquire);
        Base = FBase.load(std::memory_order_relaxed);
        Limit = FLimit.load(std::memory_order_relaxed);
        AtNs = FAtNs.load(std::memory_order_relaxed);
        Running = FRunning.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        After = FSequence.load(std::memory_order_relaxed);
    } while (Before != After || (Before & 1) != 0);
    if (!Running)
        return Base;
    const int64_t NowNs = std::chrono::duration_cast<std::chrono::nanoseconds>(Now.time_since_epoch()).count();
    const int64_t Elapsed = std::max<int64_t>(0, NowNs - AtNs);
    return std::min(Limit, Base + Elapsed * FRate / 1000000000);
}
