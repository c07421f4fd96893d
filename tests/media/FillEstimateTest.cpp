// The estimate of what a sound server holds, from how the writes to it wait.
#include "FillEstimate.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = FillEstimate::Clock;

constexpr long Rate = 1000; // one frame a millisecond keeps the arithmetic readable

struct Write {
    int64_t StartMs, WaitMs, Frames;
};

struct Case {
    const char* Name;
    std::vector<Write> Writes;
    int64_t AtMs;     // when the level is asked for
    int64_t Expected; // frames held then
};

TEST(FillEstimate, FollowsTheServerThroughFillingWaitingStallsAndDraining)
{
    const Case Cases[] = {
        {"writes that don't wait add up", {{0, 0, 20}, {0, 0, 20}, {0, 0, 20}}, 0, 60},
        {"the server hears at the rate", {{0, 0, 60}}, 25, 35},
        {"and runs dry", {{0, 0, 60}}, 500, 0},
        // Full at 100 (80 held, the next 20 waited): later writes can't lift it above that.
        {"a wait shows the capacity", {{0, 0, 80}, {0, 10, 20}, {10, 0, 20}, {10, 0, 20}}, 10, 100},
        // Waiting 10 while 80 was held is a running server: it heard 10 meanwhile.
        {"an ordinary wait keeps the pace", {{0, 0, 80}, {0, 10, 20}}, 10, 90},
        // A wait far longer than the 80 held would last: the server did not play meanwhile.
        {"a stalled server is still full", {{0, 0, 80}, {0, 10, 20}, {10, 1500, 20}}, 1510, 100},
    };
    for (const Case& C : Cases) {
        FillEstimate Estimate;
        Estimate.Reset(Rate);
        const Clock::time_point Zero = Clock::now();
        for (const Write& W : C.Writes) {
            const auto Began = Zero + std::chrono::milliseconds(W.StartMs);
            Estimate.Wrote(W.Frames, Began, Began + std::chrono::milliseconds(W.WaitMs));
        }
        EXPECT_EQ(Estimate.Level(Zero + std::chrono::milliseconds(C.AtMs)), C.Expected) << C.Name;
    }
}

TEST(FillEstimate, ResetForgetsTheLevelAndTheCapacity)
{
    FillEstimate Estimate;
    Estimate.Reset(Rate);
    const Clock::time_point Zero = Clock::now();
    Estimate.Wrote(80, Zero, Zero);
    Estimate.Wrote(20, Zero, Zero + 10ms);
    Estimate.Reset(Rate);
    EXPECT_EQ(Estimate.Level(Zero + 10ms), 0);
    Estimate.Wrote(150, Zero + 10ms, Zero + 10ms);
    EXPECT_EQ(Estimate.Level(Zero + 10ms), 150) << "no capacity known after a reset";
}

} // namespace
