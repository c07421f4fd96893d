// An output that ran dry while the storage was stalled, and says it is hearing all the same (as the
// null output, ALSA's estimate and a sound server's sink after an underflow do): once the read
// returns, the position goes on from where hearing stopped, never leaping ahead of the sound and
// then back.
#include "AudioOutput.h"
#include "Fixtures.h"
#include "MpegDevice.h"
#include "SongFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Holds the reads of the song while closed; it counts those it holds.
class Storage {
public:
    static ssize_t Hold(ssize_t Bytes)
    {
        std::unique_lock Lock(Mutex);
        ++Held;
        Changed.notify_all();
        Changed.wait(Lock, [] { return !Closed; });
        --Held;
        return Bytes;
    }
    static void Close()
    {
        std::lock_guard Lock(Mutex);
        Closed = true;
    }
    static void Open()
    {
        std::lock_guard Lock(Mutex);
        Closed = false;
        Changed.notify_all();
    }
    static bool AwaitHeld(std::chrono::milliseconds Timeout)
    {
        std::unique_lock Lock(Mutex);
        return Changed.wait_for(Lock, Timeout, [] { return Held > 0; });
    }

private:
    static inline std::mutex Mutex;
    static inline std::condition_variable Changed;
    static inline bool Closed = false;
    static inline int Held = 0;
};

class Silent final : public MciNotifySink {
public:
    void Notify(MCIDEVICEID, uint32_t) override {}
};

TEST(DryOutput, AfterAStalledReadThePositionGoesOnFromWhereHearingStopped)
{
    FixtureDir Files;
    const std::string Song = Files.Encode("song.mp3", {10, 44100, 2, 440, "-b 128"});
    const AudioOutputFactory Previous = SetAudioOutputFactory([] { return MakeNullOutput(true, 100); });
    SetSongReadHold(&Storage::Hold);
    std::shared_ptr<MpegDevice> Device;
    ASSERT_EQ(MpegDevice::Open(1, Song, nullptr, Device), 0u);
    Silent Sink;
    ASSERT_EQ(Device->Play(&Sink), 0u);
    while (Device->Position() < Device->Rate() / 2)
        std::this_thread::sleep_for(5ms);
    Storage::Close();
    ASSERT_TRUE(Storage::AwaitHeld(5000ms)) << "no read came";
    // The output's tenth of a second drains, and it stays dry for the rest of the stall.
    constexpr auto Stall = 700ms;
    std::this_thread::sleep_for(Stall);
    Storage::Open();

    // No command meanwhile: the position moves on no faster than time does, and never back, give or
    // take the 50 ms it may be off what is heard.
    const int64_t Slack = Device->Rate() / 20;
    auto LastBefore = Clock::now();
    int64_t Last = Device->Position(), MostAhead = 0, MostBack = 0;
    for (const auto End = LastBefore + 1500ms; Clock::now() < End;) {
        std::this_thread::sleep_for(2ms);
        const auto Before = Clock::now();
        const int64_t At = Device->Position();
        // The most time that can have passed between the two readings.
        const auto Passed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - LastBefore);
        MostAhead = std::max(MostAhead, At - Last - Passed.count() * Device->Rate() / 1000000);
        MostBack = std::max(MostBack, Last - At);
        Last = At;
        LastBefore = Before;
    }
    EXPECT_LT(MostAhead, Slack) << "the position leapt ahead of the time by " << MostAhead << " frames";
    EXPECT_LT(MostBack, Slack) << "the position went back by " << MostBack << " frames";
    EXPECT_EQ(Device->Close(), 0u);
    SetSongReadHold(nullptr);
    SetAudioOutputFactory(Previous);
}

} // namespace
