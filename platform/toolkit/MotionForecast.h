#pragma once

// When a value that code assigns as time goes on (a position the poll follows) will reach a value
// ahead, from the pace of its assignments: the first that moved since the value last jumped or stood
// still, and the latest, make the pace once they lie MinSpan apart; the last few tell where the
// motion stands. The value it set off from never makes the pace: it may have stood a while before the
// motion began (a song's position held at its start until the sound device plays), or after it, and
// then caught up at once; either would make the pace wrong, too slow or too fast.

#include "Scheduler.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class TMotionForecast {
public:
    using Clock = TScheduler::Clock;

    // The position follows what is heard to a millisecond or two, so values this far apart make a pace
    // true to a few percent; a look this soon after the motion is first seen makes it before the thumb's
    // first pixels after a start or a seek.
    static constexpr Clock::duration MinSpan = std::chrono::milliseconds(40);

    // A value off the course the earlier ones set (a seek), or not ahead of the last (a stop, a step
    // back), starts afresh from itself.
    void Assigned(int64_t Value, Clock::time_point At);

    // When a look would make the pace, the motion having just been seen to set off; none otherwise.
    std::optional<Clock::time_point> PaceKnownBy() const;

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
