#include "FillEstimate.h"

#include <algorithm>

namespace {

// Shorter waits are the cost of the call itself, not a full device.
constexpr auto WaitThreshold = std::chrono::milliseconds(2);

} // namespace

void FillEstimate::Reset(long Rate)
{
    FRate = Rate;
    FLevel = 0;
    FAt = {};
    FCapacity = 0;
}

int64_t FillEstimate::Level(Clock::time_point Now) const
{
    if (FLevel == 0 || Now <= FAt)
        return FLevel;
    const int64_t Heard = std::chrono::duration_cast<std::chrono::nanoseconds>(Now - FAt).count() * FRate / 1000000000;
    return std::max<int64_t>(0, FLevel - Heard);
}

void FillEstimate::Wrote(int64_t Frames, Clock::time_point Began, Clock::time_point Ended)
{
    const int64_t Before = Level(Began);
    int64_t After = Level(Ended) + Frames;
    if (Ended - Began >= WaitThreshold) {
        if (FCapacity == 0)
            FCapacity = Before + Frames;
        const int64_t WaitFrames =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Ended - Began).count() * FRate / 1000000000;
        if (WaitFrames > Before)
            After = FCapacity;
    }
    FLevel = FCapacity > 0 ? std::min(After, FCapacity) : After;
    FAt = Ended;
}
