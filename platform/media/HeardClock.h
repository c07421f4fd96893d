#pragma once

// The frame the listener hears now, read by status queries from any thread without waiting: a
// sequence lock over a few atomics. It takes one writer at a time: the device publishes under its
// own lock only.

#include <atomic>
#include <chrono>
#include <cstdint>

class HeardClock {
public:
    using Clock = std::chrono::steady_clock;

    explicit HeardClock(long Rate) : FRate(Rate) {}

    // Standing still at Frame.
    void Hold(int64_t Frame);
    // Heard was heard at At, and hearing goes on at the rate, never past Limit (what the device got).
    void Run(int64_t Heard, int64_t Limit, Clock::time_point At);
    int64_t Heard(Clock::time_point Now) const;
    // Hearing may go on up to Limit, if it goes on: the device is giving the output that much, as of
    // Now. It goes on from what is heard at Now, so the time an output spent dry at the old limit (a
    // read that stalled) is not counted as heard. Only for the owner of the moment, as it reads what
    // it published.
    void Allow(int64_t Limit, Clock::time_point Now);

private:
    void Publish(int64_t Base, int64_t Limit, int64_t AtNs, bool Running);

    const long FRate;
    std::atomic<uint32_t> FSequence = 0;
    std::atomic<int64_t> FBase = 0;
    std::atomic<int64_t> FLimit = 0;
    std::atomic<int64_t> FAtNs = 0;
    std::atomic<bool> FRunning = false;
};
