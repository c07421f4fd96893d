#pragma once

// How much audio a sound server holds that has not been heard yet, for outputs that cannot say.
// The device is a bucket that empties at the sample rate: each write fills it, and a write that had
// to wait shows the bucket was full. A wait longer than a full bucket lasts shows the device had
// stalled (a sound server's sink waking up), so the bucket is still full when the wait ends.

#include <chrono>
#include <cstdint>

class FillEstimate {
public:
    using Clock = std::chrono::steady_clock;

    // Empty bucket, capacity not known yet.
    void Reset(long Rate);
    // A write of Frames that began at Began and returned at Ended.
    void Wrote(int64_t Frames, Clock::time_point Began, Clock::time_point Ended);
    // Frames held as of Now.
    int64_t Level(Clock::time_point Now) const;

private:
    long FRate = 44100;
    int64_t FLevel = 0; // as of FAt
    Clock::time_point FAt{};
    int64_t FCapacity = 0; // learnt at the first write that waits
};
