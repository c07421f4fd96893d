#pragma once

// Playing a file to its end without a sound card: an output that takes everything at once and
// counts what it is given, and a sink that waits for the end. For the media tests, the fuzz target
// and the benchmarks alike.
#include "AudioOutput.h"
#include "Mci.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace media_test {

// What reached the output: frames, the loudest sample, the rate it was opened at.
struct Heard {
    int64_t Frames = 0;
    int Peak = 0;
    long Rate = 1;

    int64_t Ms() const { return Frames * 1000 / Rate; }
};

class CountingOutput final : public AudioOutput {
public:
    explicit CountingOutput(Heard& Into) : FInto(Into) {}
    bool Start(long Rate, int Channels, Clock::time_point) override
    {
        FInto.Rate = Rate;
        FFrameBytes = static_cast<size_t>(Channels) * 2;
        return true;
    }
    bool Write(const unsigned char* Data, size_t Bytes) override
    {
        for (size_t I = 0; I + 1 < Bytes; I += 2)
            FInto.Peak = std::max(FInto.Peak, std::abs(int(int16_t(Data[I] | Data[I + 1] << 8))));
        FInto.Frames += static_cast<int64_t>(Bytes / FFrameBytes);
        return true;
    }
    void Interrupt() override {}
    int64_t Delay(Clock::time_point) override { return 0; }
    bool Hearing() const override { return true; }
    bool Drop(Clock::time_point) override { return true; }
    void Close(Clock::time_point) override {}

private:
    Heard& FInto;
    size_t FFrameBytes = 4;
};

// Waits for a play's notice, whatever it says.
class EndNotice final : public MciNotifySink {
public:
    void Notify(MCIDEVICEID, uint32_t) override
    {
        std::lock_guard Lock(FMutex);
        FEnded = true;
        FChanged.notify_all();
    }
    void Wait()
    {
        std::unique_lock Lock(FMutex);
        FChanged.wait(Lock, [this] { return FEnded; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FEnded = false;
};

} // namespace media_test
