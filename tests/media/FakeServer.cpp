#include "FakeServer.h"

#include "MediaLimits.h"
#include "SongFile.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace media_test {

void FakeServer::Plays(int64_t Frames)
{
    std::lock_guard Lock(FMutex);
    if (FPace != Pace::Told)
        return;
    const int64_t Heard = std::min(Frames, FQueued);
    FQueued -= Heard;
    FCount.Heard += Heard;
    FChanged.notify_all();
}

void FakeServer::Goes()
{
    std::lock_guard Lock(FMutex);
    Drain(Clock::now());
    FQueued = 0; // what it held is not heard
    FGone = true;
    FStreamLost = true;
    FChanged.notify_all();
}

void FakeServer::Returns()
{
    std::lock_guard Lock(FMutex);
    FGone = false;
}

void FakeServer::Refuses(bool Refusing)
{
    std::lock_guard Lock(FMutex);
    FRefusing = Refusing;
}

void FakeServer::Stalls(std::chrono::milliseconds Each, int Requests)
{
    std::lock_guard Lock(FMutex);
    FStall = Each;
    FStalls = Requests;
}

void FakeServer::Freezes()
{
    std::lock_guard Lock(FMutex);
    FFrozen = true;
}

void FakeServer::Thaws()
{
    std::lock_guard Lock(FMutex);
    FFrozen = false;
    FChanged.notify_all();
}

bool FakeServer::Frozen() const
{
    std::lock_guard Lock(FMutex);
    return FFrozen;
}

namespace {
// The server this thread plays to: set by its writes, so only a playback thread has one.
thread_local const FakeServer* PlayingTo = nullptr;
} // namespace

void FakeServer::StallsStorage(std::chrono::milliseconds Span)
{
    FStorageStalledUntil = (Clock::now() + Span).time_since_epoch().count();
}

bool FakeServer::StorageStalled() const
{
    return Clock::now().time_since_epoch().count() < FStorageStalledUntil.load();
}

FakeServer::Count FakeServer::Counted() const
{
    std::lock_guard Lock(FMutex);
    const_cast<FakeServer*>(this)->Drain(Clock::now());
    return FCount;
}

// A timed server hears its queue at the rate since it last looked, unless it went away.
void FakeServer::Drain(Clock::time_point Now)
{
    if (FPace != Pace::Timed || Failed() || FQueued == 0 || Now <= FDrainedAt) {
        FDrainedAt = std::max(FDrainedAt, Now);
        return;
    }
    const auto Elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Now - FDrainedAt).count();
    const int64_t Heard = std::min(FQueued, Elapsed * FRate / 1000000000);
    FQueued -= Heard;
    FCount.Heard += Heard;
    FDrainedAt = FQueued == 0 ? Now : FDrainedAt + std::chrono::nanoseconds(Heard * 1000000000 / FRate);
}

bool FakeServer::Hearing() const
{
    std::lock_guard Lock(FMutex);
    return FSaysHearing || FHearing;
}

// Waits as a slow or frozen server makes its client wait; false when no answer came by Deadline.
bool FakeServer::Answers(std::unique_lock<std::mutex>& Lock, Clock::time_point Deadline)
{
    if (FStalls > 0) {
        --FStalls;
        const auto Until = std::min(Clock::now() + FStall, Deadline);
        FChanged.wait_until(Lock, Until, [&] { return Clock::now() >= Until; });
    }
    return FChanged.wait_until(Lock, Deadline, [&] { return !FFrozen; });
}

// What is queued is never heard.
void FakeServer::Forget()
{
    Drain(Clock::now());
    FQueued = 0;
    FInterrupted = false;
    FCount.HeardAtDrop = FCount.Heard;
}

bool FakeServer::Start(long Rate, int Channels, Clock::time_point Deadline)
{
    std::unique_lock Lock(FMutex);
    const bool Answered = Answers(Lock, Deadline);
    Forget();
    FRate = Rate;
    FFrameBytes = static_cast<size_t>(Channels) * 2;
    const bool Started = Answered && !FGone && !FRefusing;
    if (Started)
        FStreamLost = false;
    return Started;
}

// A frozen server does not take the write, whatever Interrupt says; once it answers, an interrupted
// write loses what it had not queued.
bool FakeServer::Write(size_t Bytes)
{
    std::unique_lock Lock(FMutex);
    PlayingTo = this;
    if (!Answers(Lock, Clock::now() + AnswerLimit) || Failed())
        return false;
    int64_t Left = static_cast<int64_t>(Bytes / FFrameBytes);
    if (FPace == Pace::Instant) {
        if (!FInterrupted)
            FCount.Heard += Left;
        return true;
    }
    while (Left > 0 && !FInterrupted && !Failed()) {
        Drain(Clock::now());
        const int64_t Taken = std::min(Left, FCapacity - FQueued);
        FQueued += Taken;
        Left -= Taken;
        if (Left == 0)
            break;
        if (FPace == Pace::Told)
            FChanged.wait(Lock);
        else // until a tenth of what it holds has been heard
            FChanged.wait_for(Lock, std::chrono::microseconds(FCapacity * 100000 / FRate + 1));
    }
    return !Failed();
}

void FakeServer::Interrupt()
{
    std::lock_guard Lock(FMutex);
    FInterrupted = true;
    FChanged.notify_all();
}

int64_t FakeServer::Delay(Clock::time_point Now)
{
    std::unique_lock Lock(FMutex);
    if (!Answers(Lock, Clock::now() + AnswerLimit) || Failed())
        return -1;
    // As of the time asked about, unless it answered late.
    Drain(std::max(Now, FDrainedAt));
    FHearing = FPace == Pace::Timed && FQueued > 0;
    ++FCount.Answers;
    FCount.HeardAtAnswer[1] = FCount.HeardAtAnswer[0];
    FCount.HeardAtAnswer[0] = FCount.Heard;
    return FQueued;
}

bool FakeServer::Drop(Clock::time_point Deadline)
{
    std::unique_lock Lock(FMutex);
    const bool Answered = Answers(Lock, Deadline);
    Forget();
    return Answered && !Failed();
}

void FakeServer::Close(Clock::time_point Deadline)
{
    std::unique_lock Lock(FMutex);
    Answers(Lock, Deadline);
    Forget();
}

namespace {

class FakeOutput final : public AudioOutput {
public:
    explicit FakeOutput(std::shared_ptr<FakeServer> Server) : FServer(std::move(Server)) {}
    bool Start(long Rate, int Channels, Clock::time_point Deadline) override { return FServer->Start(Rate, Channels, Deadline); }
    bool Write(const unsigned char*, size_t Bytes) override { return FServer->Write(Bytes); }
    void Interrupt() override { FServer->Interrupt(); }
    int64_t Delay(Clock::time_point Now) override { return FServer->Delay(Now); }
    bool Hearing() const override { return FServer->Hearing(); }
    bool Drop(Clock::time_point Deadline) override { return FServer->Drop(Deadline); }
    void Close(Clock::time_point Deadline) override { FServer->Close(Deadline); }

private:
    const std::shared_ptr<FakeServer> FServer;
};

ssize_t HoldWhileStalled(ssize_t Bytes)
{
    while (PlayingTo && PlayingTo->StorageStalled())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Bytes;
}

} // namespace

std::unique_ptr<AudioOutput> MakeFakeOutput()
{
    return std::make_unique<FakeOutput>(NextFakeServer);
}

void InstallFakeStorage()
{
    SetSongReadHold(&HoldWhileStalled);
}

void RemoveFakeStorage()
{
    SetSongReadHold(nullptr);
}

} // namespace media_test
