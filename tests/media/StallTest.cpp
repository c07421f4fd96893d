// Storage that stops answering: every read of the song can be held, as a network share or other
// mount whose reads stop coming back holds them. No command waits on it past the limit, the position
// stands where it was heard, the output falls silent at once, and once the storage answers again Play
// plays on from the held position. An open on it gives up with a text of its own.
#include "AudioOutput.h"
#include "Commands.h"
#include "Fixtures.h"
#include "Mci.h"
#include "MediaLimits.h"
#include "SongFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using namespace media_test;
using Clock = std::chrono::steady_clock;

// A limit on each command's answer: the device's own, with room for a slow machine.
constexpr auto Answer = CommandLimit + 500ms;

// Holds every read of a song while closed, and counts the reads it holds.
class ReadGate {
public:
    static ssize_t Hold(ssize_t Got)
    {
        std::unique_lock Lock(Mutex);
        ++Held;
        Changed.notify_all();
        Changed.wait(Lock, [] { return !Closed; });
        --Held;
        return Got;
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
    // Until a read is held; false when none is within Timeout.
    static bool AwaitHeldRead(std::chrono::milliseconds Timeout = 10000ms)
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

// Storage that answers each read Pace late, and after Answering reads answers no more (the gate holds
// the rest); it notes when it last answered.
class SlowStorage {
public:
    static void Set(std::chrono::milliseconds Every, int Answering)
    {
        Pace = Every;
        Left = Answering;
    }
    static ssize_t Read(ssize_t Got)
    {
        std::this_thread::sleep_for(Pace.load());
        if (Left-- <= 0)
            return ReadGate::Hold(Got);
        LastAnswer = Clock::now().time_since_epoch().count();
        return Got;
    }
    static Clock::time_point LastAnswered() { return Clock::time_point(Clock::duration(LastAnswer.load())); }

private:
    static inline std::atomic<std::chrono::milliseconds> Pace{};
    static inline std::atomic<int> Left = 0;
    static inline std::atomic<Clock::rep> LastAnswer = 0;
};

// A paced null output that tells what it holds, for the silence after a command.
class WatchedOutput final : public AudioOutput {
public:
    // A buffer of 2 s: what a stop must silence is still there when it comes.
    explicit WatchedOutput(AudioOutput*& Watch) : FInner(MakeNullOutput(true, 2000)) { Watch = this; }
    bool Start(long Rate, int Channels, Clock::time_point Deadline) override { return FInner->Start(Rate, Channels, Deadline); }
    bool Write(const unsigned char* Data, size_t Bytes) override { return FInner->Write(Data, Bytes); }
    void Interrupt() override { FInner->Interrupt(); }
    int64_t Delay(Clock::time_point Now) override { return FInner->Delay(Now); }
    bool Hearing() const override { return true; }
    bool Drop(Clock::time_point Deadline) override { return FInner->Drop(Deadline); }
    void Close(Clock::time_point Deadline) override { FInner->Close(Deadline); }

private:
    std::unique_ptr<AudioOutput> FInner;
};

// The command's result, once it is seen to answer within Limit (the time it took is printed); one
// that does not is a failure, and the storage answers again so that it can.
template <typename Command>
MCIERROR Answers(const char* Name, Command Run, std::chrono::milliseconds Limit = Answer)
{
    const auto Began = Clock::now();
    auto Result = std::async(std::launch::async, Run);
    if (Result.wait_for(Limit) != std::future_status::ready) {
        ADD_FAILURE() << Name << " did not answer within " << Limit.count() << " ms";
        ReadGate::Open();
    }
    const MCIERROR Code = Result.get();
    std::printf("%s answered %u in %.1f ms\n", Name, Code,
                std::chrono::duration<double, std::milli>(Clock::now() - Began).count());
    return Code;
}

bool PositionPasses(MCIDEVICEID Id, uint32_t Ms, std::chrono::milliseconds Timeout = 10000ms)
{
    for (const auto End = Clock::now() + Timeout; Clock::now() < End; std::this_thread::sleep_for(20ms))
        if (Position(Id) > Ms)
            return true;
    return false;
}

class StallTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Files = new FixtureDir;
        Song = Files->Encode("song.mp3", {20, 44100, 2, 440, "-b 128"});
    }
    static void TearDownTestSuite() { delete Files; }

    void SetUp() override
    {
        Previous = SetAudioOutputFactory([this] { return std::make_unique<WatchedOutput>(Output); });
        SetSongReadHold(&ReadGate::Hold);
    }
    // The storage answers again before anything goes, so no thread stays held.
    void TearDown() override
    {
        ReadGate::Open();
        if (Id != 0)
            Close(Id);
        SetSongReadHold(nullptr);
        SetAudioOutputFactory(Previous);
    }

    void OpenSong()
    {
        ASSERT_EQ(OpenFile(Song, Id), 0u);
        ASSERT_EQ(SetFormat(Id, MCI_FORMAT_MILLISECONDS), 0u);
    }

    // Plays until the thread is held in a read of the song.
    void PlayIntoAStall()
    {
        ASSERT_EQ(Play(Id, Sink), 0u);
        ASSERT_TRUE(PositionPasses(Id, 300)) << "the song does not play";
        ReadGate::Close();
        ASSERT_TRUE(ReadGate::AwaitHeldRead()) << "no read of the song came";
    }

    static inline FixtureDir* Files;
    static inline std::string Song;
    AudioOutputFactory Previous;
    AudioOutput* Output = nullptr; // the device's, while it is open
    Notices Sink;                  // outlives the device
    MCIDEVICEID Id = 0;
};

TEST_F(StallTest, CommandsAnswerWithinTheLimitAndPlayGoesOnFromTheHeldPositionOnceTheStorageAnswers)
{
    OpenSong();
    PlayIntoAStall();
    EXPECT_EQ(Answers("a seek while playing", [this] { return SeekTo(Id, 5000); }), 0u);
    EXPECT_EQ(Output->Delay(Clock::now()), 0) << "still sounding after the seek";
    EXPECT_EQ(Position(Id), 5000u);
    EXPECT_EQ(Answers("Stop", [this] { return Stop(Id); }), 0u);
    EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Position(Id), 5000u);
    EXPECT_EQ(Answers("the rewind", [this] {
                  MCI_SEEK_PARMS Seek{};
                  return mciSendCommand(Id, MCI_SEEK, MCI_WAIT | MCI_SEEK_TO_START, &Seek);
              }),
              0u);
    EXPECT_EQ(Position(Id), 0u);
    EXPECT_EQ(Answers("a seek while stopped", [this] { return SeekTo(Id, 7000); }), 0u);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Position(Id), 7000u) << "the position moved while the storage was stuck";
    EXPECT_EQ(Sink.WaitFor(1, 0ms).size(), 1u) << "one notice, for the play that Stop ended";

    EXPECT_EQ(Answers("Play", [this] { return Play(Id, Sink); }), 0u);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Position(Id), 7000u) << "nothing can be heard while the storage is stuck";
    ReadGate::Open();
    ASSERT_TRUE(PositionPasses(Id, 7200)) << "no play once the storage answers again";
    EXPECT_LT(Position(Id), 12000u) << "not played on from the held position";
}

TEST_F(StallTest, CloseAnswersWithinTheLimitAndLeavesTheHeldReadBehind)
{
    OpenSong();
    PlayIntoAStall();
    EXPECT_EQ(Answers("the close", [this] { return Close(Id); }), 0u);
    EXPECT_EQ(Stop(Id), MCIERR_INVALID_DEVICE_ID) << "closed";
    Id = 0;
    EXPECT_EQ(Sink.WaitFor(1, 0ms).size(), 1u) << "the play the close ended is told once";
    // The thread left in the read ends once it returns, touching nothing of the closed device's
    // but its own share; a second device on the same song plays meanwhile.
    ReadGate::Open();
    OpenSong();
    Notices Second;
    ASSERT_EQ(Play(Id, Second), 0u);
    EXPECT_TRUE(PositionPasses(Id, 300));
    EXPECT_EQ(Sink.WaitFor(2, 300ms).size(), 1u) << "a notice came from the closed device";
    EXPECT_EQ(Close(std::exchange(Id, 0)), 0u); // before its sink goes
}

TEST_F(StallTest, AnOpenOnStorageThatDoesNotAnswerGivesUpWithItsOwnText)
{
    ReadGate::Close();
    const auto Began = Clock::now();
    const MCIERROR Result = Answers("the open", [this] { return OpenFile(Song, Id); }, StorageSilenceLimit + 3s);
    EXPECT_EQ(Result, MCIERR_STORAGE_NO_ANSWER);
    EXPECT_EQ(Id, 0u) << "no device for a failed open";
    EXPECT_GE(Clock::now() - Began, StorageSilenceLimit - 500ms) << "gave up before the storage had its time";
    char Text[128];
    ASSERT_TRUE(mciGetErrorString(Result, Text, sizeof Text));
    EXPECT_STREQ(Text, "The file cannot be read: its storage does not answer.");
    // The open left behind finishes alone once the storage answers; the next open plays.
    ReadGate::Open();
    OpenSong();
    EXPECT_EQ(Length(Id), 20000u);
}

// The limit counts silence: a storage that answers every read, however late, is waited for, and one
// that falls silent in the middle of the open is given up on the limit after its last answer.
TEST_F(StallTest, AnOpenWaitsForSlowStorageThatAnswersAndGivesUpTheLimitAfterItsLastAnswer)
{
    SetSongReadHold(&SlowStorage::Read);
    // The open of this song makes two reads (the stream's start, the tags at the end).
    SlowStorage::Set(3000ms, 1000);
    auto Began = Clock::now();
    EXPECT_EQ(Answers("the open on slow storage", [this] { return OpenFile(Song, Id); }, 60000ms), 0u);
    EXPECT_GT(Clock::now() - Began, StorageSilenceLimit) << "slow enough that the open's whole time passes the limit";
    EXPECT_EQ(Close(std::exchange(Id, 0)), 0u);

    ReadGate::Close();
    SlowStorage::Set(1500ms, 1);
    Began = Clock::now();
    EXPECT_EQ(Answers("the open that falls silent", [this] { return OpenFile(Song, Id); }, StorageSilenceLimit + 10s),
              MCIERR_STORAGE_NO_ANSWER);
    const auto Silence = Clock::now() - SlowStorage::LastAnswered();
    EXPECT_GT(SlowStorage::LastAnswered() - Began, 1000ms) << "the reads before the silence took their time";
    EXPECT_GE(Silence, StorageSilenceLimit - 100ms);
    EXPECT_LT(Silence, StorageSilenceLimit + 600ms) << "the limit runs from the last answer";
}

} // namespace
