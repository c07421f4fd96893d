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
        FSecond.reset();
        FRecentCount = 0;
    } else if (!FSecond) {
        FSecond = Next;
        FRecentCount = 0; // where the value stood tells nothing of where the motion is
    }
    FLast = Next;
    FRecent[FRecentCount++ % FRecent.size()] = Next;
}

// A span too short, or a single step, is not yet a pace.
bool TMotionForecast::Spans(const TSample& From) const
{
    return FLast->At - From.At >= MinSpan && FLast->Value - From.Value >= 2;
}

const TMotionForecast::TSample* TMotionForecast::Anchor() const
{
    return FSecond && Spans(*FSecond) ? &*FSecond : nullptr;
}

std::optional<TMotionForecast::Clock::time_point> TMotionForecast::PaceKnownBy() const
{
    if (!FSecond || FLast->At >= FSecond->At + MinSpan)
        return std::nullopt;
    return FSecond->At + MinSpan;
}

double TMotionForecast::PerSecond(const TSample& From, int64_t Slack) const
{
    return double(FLast->Value - From.Value - Slack) / Seconds(FLast->At - From.At);
}

bool TMotionForecast::OnCourse(const TSample& Next) const
{
    if (Next.Value <= FLast->Value || Next.At <= FLast->At)
        return false;
    const TSample* From = Anchor();
    if (!From)
        return true;
    const double Pace = PerSecond(*From, 0);
    const double Expected = double(FLast->Value) + Pace * Seconds(Next.At - FLast->At);
    return std::abs(double(Next.Value) - Expected) <= Pace * Seconds(Leeway) + LeewayUnits;
}

// Each value may lie up to a unit short of where the motion was when it was read, so the slowest pace
// the anchor and the latest allow is a unit less over their span. At that pace from any recent value,
// the target is reached by a moment; the soonest of those is the latest it can be reached.
std::optional<TMotionForecast::Clock::time_point> TMotionForecast::Reaching(int64_t Target) const
{
    const TSample* From = Anchor();
    if (!From || Target <= FLast->Value)
        return std::nullopt;
    const double SlowestPerSecond = PerSecond(*From, 1);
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
