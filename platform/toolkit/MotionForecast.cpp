#include "MotionForecast.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using namespace std::chrono_literals;

// How far a value may stray from the course and still be on it, as time at the pace, and in units:
// a position that follows what is heard is corrected now and then by a few milliseconds.
constexpr auto Leeway = 40ms;
constexpr int64_t LeewayUnits = 2;
// After the latest moment the value can reach its target, so a tick asked for then never comes a hair
// before it.
constexpr auto Lateness = 2ms;

double Seconds(TMotionForecast::Clock::duration Span) { return std::chrono::duration<double>(Span).count(); }

} // namespace

void TMotionForecast::Assigned(int64_t Value, Clock::time_point At)
{
    const TSample Next{Value, At};
    if (!FFirst || !OnCourse(Next)) {
        FFirst = Next;
        FRecentCount = 0;
    }
    FLast = Next;
    FRecent[FRecentCount++ % FRecent.size()] = Next;
}

// Two values make the pace: a span too short, or a single step, is not yet one.
bool TMotionForecast::PaceKnown() const
{
    return FFirst && FLast->At - FFirst->At >= MinSpan && FLast->Value - FFirst->Value >= 2;
}

bool TMotionForecast::OnCourse(const TSample& Next) const
{
    if (Next.Value <= FLast->Value || Next.At <= FLast->At)
        return false;
    if (!PaceKnown())
        return true;
    const double PerSecond = double(FLast->Value - FFirst->Value) / Seconds(FLast->At - FFirst->At);
    const double Expected = double(FLast->Value) + PerSecond * Seconds(Next.At - FLast->At);
    return std::abs(double(Next.Value) - Expected) <= PerSecond * Seconds(Leeway) + LeewayUnits;
}

// Each value may lie up to a unit short of where the motion was when it was read, so the slowest pace
// the first and the latest allow is a unit less over their span. At that pace from any recent value,
// the target is reached by a moment; the soonest of those is the latest it can be reached.
std::optional<TMotionForecast::Clock::time_point> TMotionForecast::Reaching(int64_t Target) const
{
    if (!PaceKnown() || Target <= FLast->Value)
        return std::nullopt;
    const double SlowestPerSecond = double(FLast->Value - FFirst->Value - 1) / Seconds(FLast->At - FFirst->At);
    std::optional<Clock::time_point> Soonest;
    for (size_t I = 0; I < std::min(FRecentCount, FRecent.size()); ++I) {
        const TSample& Sample = FRecent[I];
        const auto Ahead = std::chrono::duration<double>(double(Target - Sample.Value) / SlowestPerSecond);
        const Clock::time_point By = Sample.At + std::chrono::ceil<Clock::duration>(Ahead);
        if (!Soonest || By < *Soonest)
            Soonest = By;
    }
    return *Soonest + Lateness;
}
