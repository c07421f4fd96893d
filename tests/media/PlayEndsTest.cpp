// How a play ends when the song's storage fails it or the song ends short of its length: a read that
// fails, in a seek or in the play, ends the play with the failed notice and keeps the length; an
// early end is the song's new length, told to the length sink once.
#include "AudioOutput.h"
#include "Commands.h"
#include "Fixtures.h"
#include "SongFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <unistd.h>

namespace {

using namespace media_test;

// Fails every read of a song while on, as storage that gives errors does.
struct FailingReads {
    static ssize_t Read(ssize_t Got) { return On ? -1 : Got; }
    static inline std::atomic<bool> On = false;
};

// Counts what the open's sink hears of the length.
class LengthSink final : public MciNotifySink {
public:
    void Notify(MCIDEVICEID, uint32_t) override {}
    void LengthChanged(MCIDEVICEID) override { ++Changes; }
    std::atomic<int> Changes = 0;
};

class PlayEndsTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Files = new FixtureDir;
        Song = Files->Encode("song.mp3", {20, 44100, 2, 440, "-b 128"});
    }
    static void TearDownTestSuite() { delete Files; }

    void SetUp() override
    {
        Previous = SetAudioOutputFactory([] { return MakeNullOutput(true); });
        SetSongReadHold(&FailingReads::Read);
    }
    void TearDown() override
    {
        FailingReads::On = false;
        if (Id != 0)
            Close(Id);
        SetSongReadHold(nullptr);
        SetAudioOutputFactory(Previous);
    }

    void OpenWithSink(const std::string& File)
    {
        MCI_OPEN_PARMS Open{};
        Open.lpstrElementName = File.c_str();
        Open.dwCallback = reinterpret_cast<DWORD_PTR>(&Lengths);
        ASSERT_EQ(mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &Open), 0u);
        Id = Open.wDeviceID;
        ASSERT_EQ(SetFormat(Id, MCI_FORMAT_MILLISECONDS), 0u);
    }

    static inline FixtureDir* Files;
    static inline std::string Song;
    LengthSink Lengths;
    MCIDEVICEID Id = 0;
    AudioOutputFactory Previous;
};

std::vector<std::pair<MCIDEVICEID, uint32_t>> One(MCIDEVICEID Id, uint32_t Code)
{
    return {{Id, Code}};
}

// A far seek reads the file; its reads fail. The command answers at once, and the play it moves
// (or the next one) ends with the failed notice. Once the storage answers again, Play plays from there.
TEST_F(PlayEndsTest, ASeekWhoseReadsFailEndsThePlayAsFailedAndTheNextPlayGoesOnFromThere)
{
    for (const bool WhilePlaying : {true, false}) {
        OpenWithSink(Song);
        const uint32_t Length = media_test::Length(Id);
        Notices Ends;
        if (WhilePlaying) {
            ASSERT_EQ(Play(Id, Ends), 0u);
            std::this_thread::sleep_for(300ms);
        }
        FailingReads::On = true;
        ASSERT_EQ(SeekTo(Id, 15000), 0u);
        if (!WhilePlaying)
            ASSERT_EQ(Play(Id, Ends), 0u);
        EXPECT_EQ(Ends.WaitFor(1), One(Id, MCI_NOTIFY_FAILURE)) << "while playing: " << WhilePlaying;
        EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_STOP);
        EXPECT_EQ(Position(Id), 15000u);
        EXPECT_EQ(media_test::Length(Id), Length);

        FailingReads::On = false;
        Notices Later;
        const auto Played = std::chrono::steady_clock::now();
        ASSERT_EQ(Play(Id, Later), 0u);
        bool Passed = false;
        while (!Passed && std::chrono::steady_clock::now() < Played + 5s) {
            std::this_thread::sleep_for(20ms);
            Passed = Position(Id) > 15200;
        }
        EXPECT_TRUE(Passed) << "while playing: " << WhilePlaying;
        const auto Since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Played);
        EXPECT_LE(Position(Id), 15000 + Since.count()) << "it plays on from where the seek went";
        EXPECT_EQ(Lengths.Changes, 0);
        ASSERT_EQ(Close(Id), 0u);
        Id = 0;
    }
}

TEST_F(PlayEndsTest, AReadThatFailsMidSongEndsThePlayAsFailedTheLengthAsItWas)
{
    OpenWithSink(Song);
    const uint32_t Length = media_test::Length(Id);
    Notices Ends;
    ASSERT_EQ(SeekTo(Id, 10000), 0u);
    ASSERT_EQ(Play(Id, Ends), 0u);
    std::this_thread::sleep_for(300ms);
    FailingReads::On = true;
    // The reads in hand play out first: a few seconds of the song.
    EXPECT_EQ(Ends.WaitFor(1, 10s), One(Id, MCI_NOTIFY_FAILURE));
    EXPECT_EQ(media_test::Length(Id), Length);
    EXPECT_LT(Position(Id), Length);
    EXPECT_EQ(Lengths.Changes, 0);
}

// The file is cut after the open (a copy still being written, a share's file replaced): the play
// ends where the song does, which is its length from then on, told once however often it ends there.
TEST_F(PlayEndsTest, AnEarlyEndIsTheNewLengthToldOnce)
{
    const std::string Cut = Files->Write("cut.mp3", Files->Read(Song));
    OpenWithSink(Cut);
    ASSERT_EQ(media_test::Length(Id), 20000u);
    ASSERT_EQ(truncate(Cut.c_str(), static_cast<off_t>(Files->Read(Song).size() / 2)), 0);
    for (int Time = 1; Time <= 2; ++Time) {
        Notices Ended;
        ASSERT_EQ(SeekTo(Id, 9000), 0u);
        ASSERT_EQ(Play(Id, Ended), 0u);
        EXPECT_EQ(Ended.WaitFor(1, 10s), One(Id, MCI_NOTIFY_SUCCESSFUL)) << "play " << Time;
        EXPECT_NEAR(media_test::Length(Id), 10000, 100) << "play " << Time;
        EXPECT_EQ(Position(Id), media_test::Length(Id)) << "play " << Time;
        EXPECT_EQ(Lengths.Changes, 1) << "play " << Time;
    }
}

} // namespace
