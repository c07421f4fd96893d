#pragma once

// A sound server and a song's storage that a test scripts, for the engine's randomised sequences:
// the server hears what it is given at once, at the song's rate, or only as the test says; it can
// refuse a stream, go away and come back, answer late, or freeze. It counts what it heard, so a test can tell where the
// device should stand.
#include "AudioOutput.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <atomic>
#include <mutex>

namespace media_test {

class FakeServer {
public:
    using Clock = AudioOutput::Clock;

    enum class Pace {
        Instant, // hears each write as it comes, holding nothing
        Timed,   // holds up to its capacity, and hears it at the song's rate, as a card does
        Told,    // holds up to its capacity, heard only when the test says (Plays)
    };
    // SaysHearing: it says it is hearing even when it holds nothing, as outputs do that count a
    // device run dry as playing (a sound server's sink after an underflow, ALSA's estimate, the
    // null output); else only while a timed server holds something. A server paced by the test
    // never says so, so the position stands at what it last said was heard.
    FakeServer(Pace Paced, int64_t Capacity, bool SaysHearing = false)
        : FPace(Paced), FCapacity(Capacity), FSaysHearing(Paced != Pace::Told && SaysHearing)
    {
    }
    // Whether the device may follow it at the rate between its answers.
    bool MayHear() const { return FPace == Pace::Timed || FSaysHearing; }

    // The test's side.
    void Plays(int64_t Frames); // hears up to Frames of what it holds
    void Goes();                // every request fails until Returns, and the stream it had for good
    void Returns();
    void Refuses(bool Refusing); // Start fails while refusing
    void Stalls(std::chrono::milliseconds Each, int Requests); // the next requests answer Each late
    void Freezes(); // no request is answered, Interrupt or not, until Thaws or its own limit
    void Thaws();
    bool Frozen() const;
    // The storage stops answering the reads of the thread that plays to this server (once it has
    // written), for a span; the open and the scan read on. No command may wait for it.
    void StallsStorage(std::chrono::milliseconds Span);
    bool StorageStalled() const;

    struct Count {
        int64_t Heard = 0;       // frames heard since the server began
        int64_t HeardAtDrop = 0; // as of the last Drop, Close or Start
        int64_t Answers = 0;     // Delays answered
        int64_t HeardAtAnswer[2] = {}; // as of the last answer and the one before
    };
    Count Counted() const;

    // The output's side: the members of AudioOutput.
    bool Start(long Rate, int Channels, Clock::time_point Deadline);
    bool Write(size_t Bytes);
    void Interrupt();
    int64_t Delay(Clock::time_point Now);
    bool Hearing() const;
    bool Drop(Clock::time_point Deadline);
    void Close(Clock::time_point Deadline);

private:
    bool Answers(std::unique_lock<std::mutex>& Lock, Clock::time_point Deadline);
    void Forget();
    void Drain(Clock::time_point Now);

    const Pace FPace;
    const int64_t FCapacity;
    const bool FSaysHearing;
    mutable std::mutex FMutex;
    std::condition_variable FChanged;
    size_t FFrameBytes = 4;
    long FRate = 44100;
    int64_t FQueued = 0;
    Clock::time_point FDrainedAt{}; // a timed server has heard its queue up to here
    bool FHearing = false;          // as of the last Delay
    bool FInterrupted = false;
    bool FGone = false;
    bool FStreamLost = false; // the server went away since the stream started
    bool Failed() const { return FGone || FStreamLost; }
    bool FRefusing = false;
    bool FFrozen = false;
    std::chrono::milliseconds FStall{0};
    int FStalls = 0;
    Count FCount;
    std::atomic<Clock::rep> FStorageStalledUntil{0};
};

// The server the next device made on this thread plays to, through the output factory below.
inline thread_local std::shared_ptr<FakeServer> NextFakeServer;
std::unique_ptr<AudioOutput> MakeFakeOutput();

// Every read of a song goes by the storage stalls a server was told of.
void InstallFakeStorage();
void RemoveFakeStorage();

} // namespace media_test
