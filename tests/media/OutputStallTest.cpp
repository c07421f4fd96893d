// A sound server that stops answering while the playback thread is inside a write to it: a command
// gives up waiting for the thread, sets the position itself, and what it set stands when the thread
// comes out of the output late. A command's wait for the thread and for the server's flush end by one
// deadline.
#include "AudioOutput.h"
#include "Commands.h"
#include "Fixtures.h"
#include "Mci.h"
#include "MediaLimits.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using namespace media_test;
using Clock = std::chrono::steady_clock;

// Where the output can hold the playback thread: inside a write, and in the close that follows once
// a command has given up on it; and where it can hold a command: in a flush, which a server that
// stopped answers by the caller's deadline with a failure.
enum class Held { InWrite, InClose, InFlush };

class OutputGate {
public:
    void Close(Held Where)
    {
        std::lock_guard Lock(FMutex);
        FClosed[Index(Where)] = true;
    }
    void Open(Held Where)
    {
        std::lock_guard Lock(FMutex);
        FClosed[Index(Where)] = false;
        FChanged.notify_all();
    }
    // The output's side: waits while the gate is closed, whatever Interrupt says, as a server that
    // stopped answering does.
    void Pass(Held Where)
    {
        std::unique_lock Lock(FMutex);
        ++FHolding[Index(Where)];
        FChanged.notify_all();
        FChanged.wait(Lock, [&] { return !FClosed[Index(Where)]; });
        --FHolding[Index(Where)];
    }
    // As Pass, giving up at Deadline; false then.
    bool PassBy(Held Where, Clock::time_point Deadline)
    {
        std::unique_lock Lock(FMutex);
        ++FHolding[Index(Where)];
        FChanged.notify_all();
        const bool Passed = FChanged.wait_until(Lock, Deadline, [&] { return !FClosed[Index(Where)]; });
        --FHolding[Index(Where)];
        return Passed;
    }
    // Until the thread is held there; false when it is not within Timeout.
    bool AwaitHeld(Held Where, std::chrono::milliseconds Timeout = 5000ms)
    {
        std::unique_lock Lock(FMutex);
        return FChanged.wait_for(Lock, Timeout, [&] { return FHolding[Index(Where)] > 0; });
    }

private:
    static int Index(Held Where) { return static_cast<int>(Where); }
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FClosed[3] = {};
    int FHolding[3] = {};
};

class GatedOutput final : public AudioOutput {
public:
    explicit GatedOutput(OutputGate& Gate) : FGate(Gate), FInner(MakeNullOutput(true)) {}
    bool Start(long Rate, int Channels, Clock::time_point Deadline) override { return FInner->Start(Rate, Channels, Deadline); }
    bool Write(const unsigned char* Data, size_t Bytes) override
    {
        FGate.Pass(Held::InWrite);
        return FInner->Write(Data, Bytes);
    }
    void Interrupt() override { FInner->Interrupt(); }
    int64_t Delay(Clock::time_point Now) override { return FInner->Delay(Now); }
    bool Hearing() const override { return true; }
    bool Drop(Clock::time_point Deadline) override
    {
        const bool Answered = FGate.PassBy(Held::InFlush, Deadline);
        return FInner->Drop(Deadline) && Answered;
    }
    void Close(Clock::time_point Deadline) override
    {
        FGate.Pass(Held::InClose);
        FGate.PassBy(Held::InFlush, Deadline);
        FInner->Close(Deadline);
    }

private:
    OutputGate& FGate;
    std::unique_ptr<AudioOutput> FInner;
};

class OutputStall : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Files = new FixtureDir;
        Song = Files->Encode("song.mp3", {10, 44100, 2, 440, "-b 128"});
    }
    static void TearDownTestSuite() { delete Files; }

    void SetUp() override
    {
        Previous = SetAudioOutputFactory([this] { return std::make_unique<GatedOutput>(Gate); });
    }
    // The server answers again before anything goes, so no thread stays held.
    void TearDown() override
    {
        Gate.Open(Held::InWrite);
        Gate.Open(Held::InClose);
        Gate.Open(Held::InFlush);
        SetAudioOutputFactory(Previous);
    }

    static inline FixtureDir* Files;
    static inline std::string Song;
    OutputGate Gate;
    AudioOutputFactory Previous;
    Notices Sink; // outlives the devices
};

TEST_F(OutputStall, WhatACommandSetAfterGivingUpStandsWhenThePlaybackThreadComesOutLate)
{
    const struct {
        const char* Command;
        std::function<MCIERROR(MCIDEVICEID)> Send;
        std::optional<uint32_t> Sets; // none: where it was heard
    } Cases[] = {
        {"stop", [](MCIDEVICEID Id) { return Stop(Id); }, std::nullopt},
        {"seek", [](MCIDEVICEID Id) { return SeekTo(Id, 7000); }, 7000},
    };
    for (const auto& C : Cases) {
        MCIDEVICEID Id = 0;
        ASSERT_EQ(OpenFile(Song, Id), 0u) << C.Command;
        ASSERT_EQ(SetFormat(Id, MCI_FORMAT_MILLISECONDS), 0u);
        ASSERT_EQ(Play(Id, Sink), 0u) << C.Command;
        while (Position(Id) < 300)
            std::this_thread::sleep_for(10ms);
        Gate.Close(Held::InWrite);
        Gate.Close(Held::InClose);
        ASSERT_TRUE(Gate.AwaitHeld(Held::InWrite)) << C.Command << ": no write came";

        EXPECT_EQ(C.Send(Id), MCIERR_NO_AUDIO_OUTPUT) << C.Command << ": it gives up on the output";
        const uint32_t Set = Position(Id);
        EXPECT_NEAR(Set, C.Sets.value_or(1000), C.Sets ? 0 : 700) << C.Command;

        // Out of the write, the thread tells what the output holds, then closes the output it lost.
        Gate.Open(Held::InWrite);
        ASSERT_TRUE(Gate.AwaitHeld(Held::InClose)) << C.Command << ": the thread did not come out";
        EXPECT_EQ(Position(Id), Set) << C.Command << ": the thread's late word undid it";
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(Position(Id), Set) << C.Command << ": and it stands still";
        Gate.Open(Held::InClose);
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(Position(Id), Set) << C.Command;
        EXPECT_EQ(Close(Id), 0u) << C.Command;
    }
}

// The thread comes out of the write late, most of the command's time gone, and the server then does
// not answer the flush: the command answers by the one deadline all the same, the flush's wait cut
// to what the wait for the thread left.
TEST_F(OutputStall, StopAndCloseAnswerWithinTheCommandLimitWhenTheThreadComesOutLateAndTheFlushGoesUnanswered)
{
    const struct {
        const char* Command;
        MCIERROR (*Send)(MCIDEVICEID);
        MCIERROR Answer;
    } Cases[] = {
        {"stop", [](MCIDEVICEID Id) { return Stop(Id); }, MCIERR_NO_AUDIO_OUTPUT},
        {"close", [](MCIDEVICEID Id) { return Close(Id); }, 0},
    };
    for (const auto& C : Cases) {
        MCIDEVICEID Id = 0;
        ASSERT_EQ(OpenFile(Song, Id), 0u) << C.Command;
        ASSERT_EQ(Play(Id, Sink), 0u) << C.Command;
        Gate.Close(Held::InWrite);
        Gate.Close(Held::InFlush);
        ASSERT_TRUE(Gate.AwaitHeld(Held::InWrite)) << C.Command << ": no write came";

        const auto Began = Clock::now();
        auto Answer = std::async(std::launch::async, C.Send, Id);
        std::this_thread::sleep_for(CommandLimit * 6 / 10);
        Gate.Open(Held::InWrite);
        ASSERT_TRUE(Gate.AwaitHeld(Held::InFlush)) << C.Command << ": the flush was not asked for";
        EXPECT_EQ(Answer.get(), C.Answer) << C.Command;
        const auto Took = Clock::now() - Began;
        std::printf("%s answered in %.1f ms\n", C.Command, std::chrono::duration<double, std::milli>(Took).count());
        EXPECT_GE(Took, CommandLimit) << C.Command << ": the flush was not waited for to the deadline";
        EXPECT_LT(Took, CommandLimit + 100ms) << C.Command << ": the flush had a limit of its own";
        Gate.Open(Held::InFlush);
        if (C.Answer != 0) {
            EXPECT_EQ(Close(Id), 0u) << C.Command;
        }
    }
}

} // namespace
