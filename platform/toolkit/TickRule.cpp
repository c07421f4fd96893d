#include "TickRule.h"

#include <algorithm>

namespace TickRule {

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The whole second is read afresh from the wall clock each time, so a step of that clock moves it; a
// second not yet shown (the thread was busy, or the clock stepped forward) is due at once.
Clock::time_point SecondMoment(const TInputs& In)
{
    const WallClock::time_point Current = floor<seconds>(In.Wall + Early);
    if (Current > In.Recent.ShownSecond)
        return In.Now;
    return In.Now + duration_cast<Clock::duration>(Current + 1s - In.Wall);
}

// While motion is in sight: the moment asked for, or the blind pace while none is; a fast period after
// the last such tick at the soonest, but for the exception, and a second after the seventh last.
std::optional<Clock::time_point> PacedMoment(const TInputs& In)
{
    if (!In.Moving)
        return std::nullopt;
    const TRecent& Recent = In.Recent;
    const Clock::time_point SevenASecond = Recent.Paced.front() + 1s;
    if (!In.Asked)
        return std::max(Recent.Paced.back() + FastPeriod, SevenASecond);
    const bool JustSeen = In.Now < Recent.Blind + StirTime;
    return std::max({*In.Asked, JustSeen ? Recent.Paced.back() : Recent.Paced.back() + FastPeriod, SevenASecond});
}

} // namespace

TDue Next(const TInputs& In)
{
    const Clock::time_point Second = SecondMoment(In);
    const std::optional<Clock::time_point> Paced = PacedMoment(In);
    if (Paced && *Paced < Second - Frame)
        return {*Paced, false, true};
    return {Second, true, Paced && *Paced <= Second};
}

TTick Came(const TDue& Due, Clock::time_point Now, WallClock::time_point Wall)
{
    const bool OnTime = Now >= Due.At && Now - Due.At < FastPeriod;
    return {OnTime ? Due.At : Now, floor<seconds>(Wall + Early)};
}

TRecent Served(TRecent Recent, const TDue& Due, Clock::time_point Now, const TTick& Tick, bool Asked)
{
    if (Due.ForPace) {
        std::shift_left(Recent.Paced.begin(), Recent.Paced.end(), 1);
        Recent.Paced.back() = Now;
        if (!Asked)
            Recent.Blind = Now;
    }
    Recent.ShownSecond = Tick.Second;
    return Recent;
}

} // namespace TickRule
