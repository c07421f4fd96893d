#pragma once

// When a value that code assigns as time goes on (a position the poll follows) will reach a value
// ahead, from the pace of its assignments: an early one since it last jumped or stood still, and the
// latest, make the pace once they lie MinSpan apart; the last few tell where the motion stands. The
// one it set off from is the anchor only until the next can be: a value that stood still may have
// stood a while after the motion began, and then caught up at once (a song's position held until the
// sound device says it plays), which would make the pace too fast for as long as that anchor held.

#include "Scheduler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class TMotionForecast {
public:
    using Clock = TScheduler::Clock;

    // Two assignments a fast tick apart (a tick may come a hair early) make the pace, so the thumb's
    // first pixels after a start or a seek are foreseen too.
    static constexpr Clock::duration MinSpan = TScheduler::FastPeriod * 4 / 5;

    // A value off the course the earlier ones set (a seek), or not ahead of the last (a stop, a step
    // back), starts afresh from itself.
    void Assigned(int64_t Value, Clock::time_point At);

    // The moment the value will have reached Target at the latest, or none while the pace is unknown
    // or Target is not ahead.
    std::optional<Clock::time_point> Reaching(int64_t Target) const;

private:
    struct TSample {
        int64_t Value;
        Clock::time_point At;
    };

    const TSample* Anchor() const;
    bool Spans(const TSample& From) const;
    double PerSecond(const TSample& From, int64_t Slack) const;
    bool OnCourse(const TSample& Next) const;

    std::optional<TSample> FFirst, FSecond, FLast; // the course's start, the one after it, the latest
    std::array<TSample, 8> FRecent{}; // the last few since the first, FLast among them
    size_t FRecentCount = 0;
};
