#include "AudioOutput.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

// A sound card that needs no hardware: it hears its queue at the real rate from the moment the first
// frame arrives, holds at most a buffer's worth, and makes writers wait for room.
class NullOutput final : public AudioOutput {
public:
    NullOutput(bool Paced, int BufferMs) : FPaced(Paced), FBufferMs(BufferMs) {}

    bool Start(long Rate, int Channels, Clock::time_point) override
    {
        std::lock_guard Lock(FMutex);
        FRate = Rate;
        FFrameBytes = static_cast<size_t>(Channels) * 2;
        FQueued = 0;
        return true;
    }

    // A write larger than the buffer goes in as room is made, half a buffer at a time.
    bool Write(const unsigned char*, size_t Bytes) override
    {
        std::unique_lock Lock(FMutex);
        int64_t Left = static_cast<int64_t>(Bytes / FFrameBytes);
        if (!FPaced)
            return true;
        const int64_t Capacity = std::max<int64_t>(2, FRate * FBufferMs / 1000);
        while (Left > 0 && !FInterrupted) {
            Drain(Clock::now());
            const int64_t Taken = std::min(Left, Capacity - FQueued);
            if (Taken > 0) {
                FQueued += Taken;
                Left -= Taken;
                continue;
            }
            const int64_t Need = std::min(Left, Capacity / 2);
            FWake.wait_for(Lock, std::chrono::microseconds((FQueued + Need - Capacity) * 1000000 / FRate + 1));
        }
        return true;
    }

    void Interrupt() override
    {
        std::lock_guard Lock(FMutex);
        FInterrupted = true;
        FWake.notify_all();
    }

    int64_t Delay(Clock::time_point Now) override
    {
        std::lock_guard Lock(FMutex);
        Drain(Now);
        return FQueued;
    }

    bool Hearing() const override { return true; } // from the first frame on

    bool Drop(Clock::time_point) override
    {
        std::lock_guard Lock(FMutex);
        FQueued = 0;
        FInterrupted = false;
        return true;
    }

    void Close(Clock::time_point Deadline) override { Drop(Deadline); }

private:
    // The card hears its queue at the rate since the last look.
    void Drain(Clock::time_point Now)
    {
        if (FQueued == 0 || Now <= FHeardAt) {
            FHeardAt = std::max(FHeardAt, Now);
            return;
        }
        const auto Elapsed = std::chrono::duration_cast<std::chrono::nanoseconds>(Now - FHeardAt).count();
        const int64_t Heard = Elapsed * FRate / 1000000000;
        if (Heard == 0)
            return;
        FQueued = std::max<int64_t>(0, FQueued - Heard);
        FHeardAt += std::chrono::nanoseconds(Heard * 1000000000 / FRate);
    }

    const bool FPaced;
    const int FBufferMs;
    std::mutex FMutex;
    std::condition_variable FWake;
    long FRate = 44100;
    size_t FFrameBytes = 4;
    int64_t FQueued = 0;
    Clock::time_point FHeardAt{};
    bool FInterrupted = false;
};

} // namespace

std::unique_ptr<AudioOutput> MakeNullOutput(bool Paced, int BufferMs)
{
    return std::make_unique<NullOutput>(Paced, BufferMs);
}
