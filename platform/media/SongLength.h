#pragma once

// A song's length in frames, shared by its decoder and the background scan, which may learn a truer
// one after the decoder has gone. Read from any thread; one listener hears of what the scan learns.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

class SongLength {
public:
    int64_t Frames() const { return FFrames; }
    // What playing found, or the open's first word; no one is told.
    void Set(int64_t Frames) { FFrames = Frames; }
    // What the scan found: stored, and the listener told on the scan's thread when it differs.
    void Learn(int64_t Frames);
    // From now on Listener hears; an empty one stops the hearing, and no call is under way once
    // this returns. The listener must not call back here.
    void Listen(std::function<void()> Listener);

private:
    std::atomic<int64_t> FFrames = 0;
    std::mutex FMutex; // the listener's
    std::function<void()> FListener;
};
