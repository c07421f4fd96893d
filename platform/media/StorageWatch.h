#pragma once

// Whether the storage behind a song still answers: how long a request of it (an open, a stat, a
// read) has gone unanswered, so a limit counts silence, never slowness. Shared by every thread
// that asks the song's storage and by the command that waits for them. A watch given up on fails
// every request from then on, and one underway once it returns: a thread left behind reads no
// further than its next answered read. A request the kernel holds cannot be stopped: it ends when
// the storage answers, or never.

#include <chrono>
#include <mutex>

class StorageWatch {
public:
    using Clock = std::chrono::steady_clock;

    // Marks a request underway for as long as it lives.
    class Request {
    public:
        explicit Request(StorageWatch& Watch);
        ~Request();
        Request(const Request&) = delete;
        Request& operator=(const Request&) = delete;

    private:
        StorageWatch& FWatch;
    };

    // How long the storage has been silent: 0 while no request is underway, else the time since it
    // last answered, or since the oldest request underway began when it answered none since.
    Clock::duration Silence(Clock::time_point Now) const;
    void GiveUp();
    bool GivenUp() const;

private:
    mutable std::mutex FMutex;
    int FUnderway = 0;
    Clock::time_point FHeard; // the last answer, or the start of a request when none was underway
    bool FGivenUp = false;
};
