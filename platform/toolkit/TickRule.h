#pragma once

// When the user-interface thread's next tick is due, and what it stands for: plain functions of what
// the scheduler knows (the steady and the wall clock's readings, whether motion is in sight, the
// earliest moment asked for, the ticks lately served). The scheduler (Scheduler.h) arms the timer for
// the moment they give and serves the clients; it decides nothing about time itself.
//
// The moments: the wall clock's next whole second (a clock); while motion is in sight, the earliest
// moment a widget asked for (a moving thumb's next pixel) or, with none asked, the blind pace of one
// tick a fast period. The whole second's tick comes on time. A tick due within a frame before it
// waits for it and comes with it: it would be one more wake-up for a change the eye cannot tell from
// the second's. One due just after the second comes on its own, as a thumb served before its pixel
// would not move.
//
// The pace has one rule and one exception. The rule: a tick besides the whole second's comes at least
// a fast period after the last such tick, and no second holds more than seven of them, so no second
// holds more than eight ticks in all. The exception: a moment asked for within StirTime of the last
// blind tick is served as asked, however soon after the last tick (the seven still hold): where a
// thumb that has just set off reaches its next pixels is known only once its motion has been seen, and
// the look that learns it must come before its first pixels. Nothing else comes sooner; a client's
// first tick at once, as it joins, is the deliverer's and stands outside the pace.

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>

namespace TickRule {

using Clock = std::chrono::steady_clock;
using WallClock = std::chrono::system_clock;

// Under seven a second; with the whole second's, under eight.
inline constexpr Clock::duration FastPeriod = std::chrono::milliseconds(150);
inline constexpr size_t MostPacedASecond = 7;
// How long a stir (a command, a song's end) claims motion: enough for its outcome to settle on screen;
// also how long after a blind tick a moment asked for is served as asked.
inline constexpr Clock::duration StirTime = std::chrono::seconds(1);
// A tick this little before a whole second stands for that second: the wall clock runs a hair behind
// the steady one.
inline constexpr WallClock::duration Early = std::chrono::milliseconds(1);
// A frame of the screen: a tick due this little before the whole second's comes with it.
inline constexpr Clock::duration Frame = std::chrono::milliseconds(16);

// What a client's tick stands for: the moment on the steady clock, and the wall clock's whole second.
struct TTick {
    Clock::time_point At;
    WallClock::time_point Second;
};

// The ticks lately served, as the pace counts them.
struct TRecent {
    std::array<Clock::time_point, MostPacedASecond> Paced{}; // the last that served the pace, oldest first
    Clock::time_point Blind{};           // the last that served the blind pace, nothing being asked for
    WallClock::time_point ShownSecond{}; // the whole second the last tick stood for
};

struct TInputs {
    Clock::time_point Now;
    WallClock::time_point Wall; // the wall clock's reading at Now
    bool Moving;                // motion is claimed, or stirred, and a window is in sight
    std::optional<Clock::time_point> Asked; // the earliest moment asked for
    TRecent Recent;
};

// The next tick: when, and what it serves (both, when the pace joins the whole second).
struct TDue {
    Clock::time_point At;
    bool ForSecond; // the whole second's; at once when a second is not yet shown
    bool ForPace;   // a moment asked for, or the blind pace
};

TDue Next(const TInputs& In);

// What a tick armed as Due stands for when it comes at Now: its moment, unless it came more than a
// fast period late (the thread was busy), so the timers it serves count from when it came; and the
// whole second the wall clock shows, read afresh, as a step of that clock moves it.
TTick Came(const TDue& Due, Clock::time_point Now, WallClock::time_point Wall);

// The recent ticks once a tick armed as Due came at Now and stood for Tick; Asked: whether a moment
// was asked for when it came.
TRecent Served(TRecent Recent, const TDue& Due, Clock::time_point Now, const TTick& Tick, bool Asked);

} // namespace TickRule
