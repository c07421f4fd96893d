#include "DeviceOutputs.h"
#include "FillEstimate.h"
#include "Mci.h"
#include "SampleLevel.h"

#include <out123.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace {

// Only ALSA: PulseAudio has an output of its own, and other modules, JACK among them, can hang when
// their server is absent.
constexpr const char* Driver = "alsa";

// ALSA through libout123, which cannot say how much the device holds, so that is estimated from how
// the writes wait. ALSA's device has no volume of the stream's own, so the samples are scaled for it.
class Out123Output final : public DeviceOutput {
public:
    ~Out123Output() override { Release(); }

    // The deadlines go unused: see NoAnswer.
    bool Start(long Rate, int Channels, Clock::time_point) override
    {
        std::lock_guard Lock(FCallMutex);
        FHandle = out123_new();
        if (!FHandle)
            return false;
        out123_param_int(FHandle, OUT123_ADD_FLAGS, OUT123_QUIET);
        if (out123_open(FHandle, Driver, nullptr) != OUT123_OK ||
            out123_start(FHandle, Rate, Channels, MPG123_ENC_SIGNED_16) != OUT123_OK) {
            Release();
            return false;
        }
        FFrameBytes = static_cast<size_t>(Channels) * 2;
        FEstimate.Reset(Rate);
        FRate = Rate;
        return true;
    }

    // In pieces of a fiftieth of a second, so the first piece that waits shows the device's
    // capacity to within a piece.
    bool Write(const unsigned char* Data, size_t Bytes) override
    {
        const size_t Piece = static_cast<size_t>(FRate / 50) * FFrameBytes;
        for (size_t Done = 0; Done < Bytes && !FInterrupted; Done += Piece) {
            const size_t Size = std::min(Piece, Bytes - Done);
            const auto Began = Clock::now();
            // libout123 takes the buffer as writable (some modules swap bytes in place); ours is scratch.
            unsigned char* const Samples = const_cast<unsigned char*>(Data) + Done;
            if (const uint32_t Level = FVolume; Level != MCI_VOLUME_NORMAL)
                ScaleSamples(Samples, Size, Level);
            const size_t Played = out123_play(FHandle, Samples, Size);
            FEstimate.Wrote(static_cast<int64_t>(Played / FFrameBytes), Began, Clock::now());
            if (Played != Size && !FInterrupted)
                return false;
        }
        return true;
    }

    // The one call made beside the playback thread's waiting write: ALSA (the PCM's lock) lets a
    // drop end a write that waits for room.
    void Interrupt() override
    {
        FInterrupted = true;
        std::lock_guard Lock(FCallMutex);
        if (FHandle)
            out123_drop(FHandle);
    }

    int64_t Delay(Clock::time_point Now) override { return FEstimate.Level(Now); }
    bool Hearing() const override { return true; } // the estimate counts a stalled device as full

    // A card answers or fails at once: ALSA has no server to wait on.
    bool NoAnswer() const override { return false; }

    bool Drop(Clock::time_point) override
    {
        std::lock_guard Lock(FCallMutex);
        if (FHandle)
            out123_drop(FHandle);
        FEstimate.Reset(FRate);
        FInterrupted = false;
        return true;
    }

    void Close(Clock::time_point) override
    {
        std::lock_guard Lock(FCallMutex);
        Release();
    }

    void SetVolume(uint32_t Level) override { FVolume = Level; } // from the next piece on

private:
    // Dropping first keeps the close from waiting for queued audio to play out.
    void Release()
    {
        if (!FHandle)
            return;
        out123_drop(FHandle);
        out123_del(FHandle);
        FHandle = nullptr;
    }

    std::mutex FCallMutex; // keeps Interrupt's drop apart from the other calls
    out123_handle* FHandle = nullptr;
    std::atomic<bool> FInterrupted = false;
    std::atomic<uint32_t> FVolume = MCI_VOLUME_NORMAL;
    size_t FFrameBytes = 4;
    long FRate = 44100;
    FillEstimate FEstimate;
};

} // namespace

std::unique_ptr<DeviceOutput> MakeAlsaOutput()
{
    return std::make_unique<Out123Output>();
}
