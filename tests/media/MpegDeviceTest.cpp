// The MPEG audio device through the command entry, on generated files, playing into an output that
// paces like a sound card.
#include "AudioOutput.h"
#include "Commands.h"
#include "Fixtures.h"
#include "Mci.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using namespace media_test;
using Clock = std::chrono::steady_clock;

// A paced null output that can refuse to start, fail after some writes, fail to silence (a sound
// server that stopped answering) or hold its queue unheard (a sink that starts late), counting its
// starts.
struct OutputScript {
    std::atomic<bool> StartFails = false;
    std::atomic<bool> DropFails = false;
    std::atomic<bool> NotHearing = false;
    std::atomic<int> WritesBeforeFailure = -1; // -1: never fails
    std::atomic<int> Starts = 0;
};

class ScriptedOutput final : public AudioOutput {
public:
    explicit ScriptedOutput(OutputScript& Script) : FScript(Script), FInner(MakeNullOutput(true)) {}
    bool Start(long Rate, int Channels, Clock::time_point Deadline) override
    {
        ++FScript.Starts;
        return !FScript.StartFails && FInner->Start(Rate, Channels, Deadline);
    }
    bool Write(const unsigned char* Data, size_t Bytes) override
    {
        if (FScript.WritesBeforeFailure == 0)
            return false;
        if (FScript.WritesBeforeFailure > 0)
            --FScript.WritesBeforeFailure;
        if (FScript.NotHearing)
            FUnheard += static_cast<int64_t>(Bytes / 4); // 16-bit stereo, as the songs played here
        return FInner->Write(Data, Bytes);
    }
    void Interrupt() override { FInner->Interrupt(); }
    int64_t Delay(Clock::time_point Now) override { return FScript.NotHearing ? FUnheard.load() : FInner->Delay(Now); }
    bool Hearing() const override { return !FScript.NotHearing; }
    bool Drop(Clock::time_point Deadline) override { return FInner->Drop(Deadline) && !FScript.DropFails; }
    void Close(Clock::time_point Deadline) override { FInner->Close(Deadline); }

private:
    OutputScript& FScript;
    std::unique_ptr<AudioOutput> FInner;
    std::atomic<int64_t> FUnheard = 0; // frames written while nothing is heard
};


class MpegDeviceTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Files = new FixtureDir;
        Cbr44 = Files->Encode("cbr44.mp3", {});
        Vbr48Mono = Files->Encode("vbr48.mp3", {2, 48000, 1, 440, "-V 4"});
        Cbr32 = Files->Encode("cbr32.mp3", {1.5, 32000, 2, 440, "-b 96"});
        NoInfo = Files->Encode("noinfo.mp3", {1, 44100, 2, 440, "-b 128 -t"});
        Id3v2 = Files->Encode("id3v2.mp3", {1, 44100, 2, 440, "-b 128 --id3v2-only --pad-id3v2-size 5000 --tt Song"});
        Short = Files->Encode("short.mp3", {0.6, 44100, 2, 440, "-b 128"});
    }
    static void TearDownTestSuite() { delete Files; }

    void SetUp() override
    {
        Previous = SetAudioOutputFactory([this] { return std::make_unique<ScriptedOutput>(Script); });
    }
    void TearDown() override
    {
        for (MCIDEVICEID Id : Opened)
            Close(Id);
        SetAudioOutputFactory(Previous);
    }

    // Most cases count milliseconds, a unit that doesn't depend on the song.
    MCIDEVICEID MustOpen(const std::string& Name, uint32_t Format = MCI_FORMAT_MILLISECONDS)
    {
        MCIDEVICEID Id = 0;
        EXPECT_EQ(OpenFile(Name, Id), 0u) << Name;
        EXPECT_EQ(SetFormat(Id, Format), 0u);
        Opened.push_back(Id);
        return Id;
    }

    Notices Sink; // outlives the devices, which TearDown closes
    static inline FixtureDir* Files;
    static inline std::string Cbr44, Vbr48Mono, Cbr32, NoInfo, Id3v2, Short;
    OutputScript Script;
    AudioOutputFactory Previous;
    std::vector<MCIDEVICEID> Opened;
};

TEST_F(MpegDeviceTest, LengthIsTheExactDurationInMilliseconds)
{
    struct Case {
        const std::string* File;
        uint32_t Low, High;
    };
    // Without an Info header the encoder's delay and padding are part of the stream: up to two
    // frames more than the tone.
    const Case Cases[] = {{&Cbr44, 3000, 3000}, {&Vbr48Mono, 2000, 2000}, {&Cbr32, 1500, 1500},
                          {&Id3v2, 1000, 1000}, {&NoInfo, 1001, 1060}};
    for (const Case& C : Cases) {
        const MCIDEVICEID Id = MustOpen(*C.File);
        EXPECT_GE(Length(Id), C.Low) << *C.File;
        EXPECT_LE(Length(Id), C.High) << *C.File;
        EXPECT_EQ(Position(Id), 0u);
        EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_STOP);
    }
}

TEST_F(MpegDeviceTest, DeviceIsChosenByExtensionWhateverItsCase)
{
    const std::string Bytes = Files->Read(Short);
    for (const char* Name : {"a.MP3", "b.Mp2", "c.mp1", "d.MPA", "e.mpga"}) {
        const MCIDEVICEID Id = MustOpen(Files->Write(Name, Bytes));
        EXPECT_EQ(Length(Id), 600u) << Name;
    }
    const std::string Missing = Files->Path() + "/missing.wav";
    MCIDEVICEID Id = 0;
    EXPECT_EQ(OpenFile(Files->Write("tone.wav", Bytes), Id), MCIERR_EXTENSION_NOT_FOUND);
    EXPECT_EQ(OpenFile(Missing, Id), MCIERR_EXTENSION_NOT_FOUND) << "decided before the file is touched";
    EXPECT_EQ(OpenFile(Files->Write("noextension", Bytes), Id), MCIERR_EXTENSION_NOT_FOUND);
}

TEST_F(MpegDeviceTest, FilesThatCannotBePlayedAreRefusedAndLeaveNothingOpen)
{
    mkdir((Files->Path() + "/folder.mp3").c_str(), 0700);
    struct Case {
        std::string File;
        MCIERROR Error;
    };
    const Case Cases[] = {
        {Files->Path() + "/missing.mp3", MCIERR_FILE_NOT_FOUND},
        {Files->Path() + "/nofolder/song.mp3", MCIERR_FILE_NOT_FOUND},
        {Files->Write("text.mp3", std::string(4000, 'x') + "This is plain text, not audio.\n"), MCIERR_NOT_MPEG_AUDIO},
        {Files->Write("empty.mp3", ""), MCIERR_NOT_MPEG_AUDIO},
        {Files->Path() + "/folder.mp3", MCIERR_INVALID_FILE},
    };
    for (const Case& C : Cases) {
        MCIDEVICEID Id = 12345;
        EXPECT_EQ(OpenFile(C.File, Id), C.Error) << C.File;
        EXPECT_EQ(Id, 0u) << "no device ID for a failed open";
    }
    MCI_OPEN_PARMS NoName{};
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_WAIT, &NoName), MCIERR_FILENAME_REQUIRED);
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, nullptr), MCIERR_NULL_PARAMETER_BLOCK);
}

TEST_F(MpegDeviceTest, EachOpenGivesANewIdAndAClosedIdStaysInvalid)
{
    const MCIDEVICEID First = MustOpen(Short);
    const MCIDEVICEID Second = MustOpen(Short);
    EXPECT_NE(First, Second);
    EXPECT_EQ(Close(First), 0u);
    const MCIDEVICEID Third = MustOpen(Short);
    EXPECT_NE(Third, First);
    MCI_STATUS_PARMS Query{};
    Query.dwItem = MCI_STATUS_POSITION;
    EXPECT_EQ(mciSendCommand(First, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, &Query), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Close(First), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Stop(0), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(Length(Second), 600u);
}

TEST_F(MpegDeviceTest, StatusAndSeekRefuseMalformedCommands)
{
    const MCIDEVICEID Id = MustOpen(Short);
    struct Case {
        uint32_t Command, Flags, Item;
        MCIERROR Error;
    };
    const Case Cases[] = {
        {MCI_STATUS, MCI_WAIT, MCI_STATUS_POSITION, MCIERR_MISSING_PARAMETER},
        {MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, 99, MCIERR_BAD_CONSTANT},
        {MCI_SEEK, MCI_WAIT, 0, MCIERR_MISSING_PARAMETER},
        {MCI_SEEK, MCI_WAIT | MCI_TO | MCI_SEEK_TO_START, 0, MCIERR_FLAGS_NOT_COMPATIBLE},
        {MCI_PLAY, MCI_WAIT, 0, MCIERR_UNSUPPORTED_FUNCTION},
        {0x0899, MCI_WAIT, 0, MCIERR_UNRECOGNIZED_COMMAND},
    };
    for (const Case& C : Cases) {
        MCI_STATUS_PARMS Params{};
        Params.dwItem = C.Item;
        EXPECT_EQ(mciSendCommand(Id, C.Command, C.Flags, &Params), C.Error) << std::hex << C.Command << " " << C.Flags;
    }
    EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_STOP);
}

TEST_F(MpegDeviceTest, TimeFormatOpensAsSongFractionsAndCanBeSetEitherWayAtAnyTime)
{
    MCIDEVICEID Id = 0;
    ASSERT_EQ(OpenFile(Short, Id), 0u);
    Opened.push_back(Id);
    EXPECT_EQ(Status(Id, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_SONG_FRACTION);
    EXPECT_EQ(Length(Id), 100000u);
    EXPECT_EQ(SetFormat(Id, MCI_FORMAT_MILLISECONDS), 0u);
    EXPECT_EQ(Status(Id, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MILLISECONDS);
    EXPECT_EQ(Length(Id), 600u);
    EXPECT_EQ(SetFormat(Id, 77), MCIERR_BAD_TIME_FORMAT);
    EXPECT_EQ(SetFormat(Id, MCI_FORMAT_SONG_FRACTION, MCI_WAIT), MCIERR_MISSING_PARAMETER);
    EXPECT_EQ(mciSendCommand(Id, MCI_SET, MCI_WAIT | MCI_SET_TIME_FORMAT, nullptr), MCIERR_NULL_PARAMETER_BLOCK);
    EXPECT_EQ(Status(Id, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_MILLISECONDS) << "a refused set changes nothing";
    // While playing, as a caller does that switches to milliseconds around a query of its own.
    ASSERT_EQ(Play(Id, Sink), 0u);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(SetFormat(Id, MCI_FORMAT_SONG_FRACTION), 0u);
    EXPECT_EQ(Length(Id), 100000u);
    const uint32_t Fraction = Position(Id);
    EXPECT_EQ(SetFormat(Id, MCI_FORMAT_MILLISECONDS), 0u);
    const uint32_t Ms = Position(Id);
    EXPECT_GE(Ms, Fraction * 600 / 100000);
    EXPECT_LE(Ms, Fraction * 600 / 100000 + 100);
}

TEST_F(MpegDeviceTest, SeekIsExactInMillisecondsAndRefusesPastTheEnd)
{
    for (const std::string* File : {&Cbr44, &Vbr48Mono, &Cbr32}) {
        const MCIDEVICEID Id = MustOpen(*File);
        const uint32_t End = Length(Id);
        for (uint32_t Ms : {1u, 999u, 1234u, End - 1, End, 0u}) {
            EXPECT_EQ(SeekTo(Id, Ms), 0u);
            EXPECT_EQ(Position(Id), Ms) << *File;
        }
        EXPECT_EQ(SeekTo(Id, 777), 0u);
        EXPECT_EQ(SeekTo(Id, End + 1), MCIERR_OUTOFRANGE);
        EXPECT_EQ(SeekTo(Id, 0xFFFFFFFFu), MCIERR_OUTOFRANGE);
        EXPECT_EQ(Position(Id), 777u) << "a refused seek changes nothing";
        MCI_SEEK_PARMS ToStart{};
        EXPECT_EQ(mciSendCommand(Id, MCI_SEEK, MCI_WAIT | MCI_SEEK_TO_START, &ToStart), 0u);
        EXPECT_EQ(Position(Id), 0u);
    }
}

// The output hears in real time; the position follows within the scheduling slack of a busy machine.
void ExpectPositionNear(MCIDEVICEID Id, Clock::time_point Since, uint32_t From)
{
    const auto Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - Since).count();
    const uint32_t Now = Position(Id);
    EXPECT_LE(Now, From + Elapsed + 5);
    EXPECT_GE(Now + 100, From + Elapsed);
}

TEST_F(MpegDeviceTest, PositionFollowsWhatIsHeard)
{
    const MCIDEVICEID Id = MustOpen(Cbr44);
    const auto Started = Clock::now();
    ASSERT_EQ(Play(Id, Sink), 0u);
    EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_PLAY);
    for (int I = 0; I < 3; ++I) {
        std::this_thread::sleep_for(250ms);
        ExpectPositionNear(Id, Started, 0);
    }
}

TEST_F(MpegDeviceTest, StopHoldsThePositionAndPlayGoesOnFromThere)
{
    const MCIDEVICEID Id = MustOpen(Cbr44);
    ASSERT_EQ(Play(Id, Sink), 0u);
    std::this_thread::sleep_for(400ms);
    ASSERT_EQ(Stop(Id), 0u);
    const uint32_t Held = Position(Id);
    EXPECT_GT(Held, 300u);
    EXPECT_EQ(Sink.WaitFor(1), (std::vector<std::pair<MCIDEVICEID, uint32_t>>{{Id, MCI_NOTIFY_ABORTED}}));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(Position(Id), Held);
    EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Stop(Id), 0u) << "stopping a stopped device is no error";

    const auto Resumed = Clock::now();
    ASSERT_EQ(Play(Id, Sink), 0u);
    std::this_thread::sleep_for(300ms);
    ExpectPositionNear(Id, Resumed, Held);
}

TEST_F(MpegDeviceTest, SeekWhilePlayingGoesOnPlayingFromThere)
{
    const MCIDEVICEID Id = MustOpen(Cbr44);
    ASSERT_EQ(Play(Id, Sink), 0u);
    std::this_thread::sleep_for(200ms);
    const auto Moved = Clock::now();
    ASSERT_EQ(SeekTo(Id, 2000), 0u);
    std::this_thread::sleep_for(300ms);
    ExpectPositionNear(Id, Moved, 2000);
    EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_PLAY);
    // It plays on to the end from there: one successful notice, nothing before it.
    EXPECT_EQ(Sink.WaitFor(1), (std::vector<std::pair<MCIDEVICEID, uint32_t>>{{Id, MCI_NOTIFY_SUCCESSFUL}}));
}

TEST_F(MpegDeviceTest, AtTheNaturalEndThePositionEqualsTheLength)
{
    std::string Truncated = Files->Truncate(Cbr44, "truncated.mp3", 0.4);
    for (const std::string* File : {&Short, &NoInfo, &Id3v2, &Truncated}) {
        const MCIDEVICEID Id = MustOpen(*File);
        Notices Ends;
        ASSERT_EQ(SeekTo(Id, Length(Id) > 1500 ? Length(Id) - 1500 : 0), 0u) << *File;
        ASSERT_EQ(Play(Id, Ends), 0u);
        EXPECT_EQ(Ends.WaitFor(1), (std::vector<std::pair<MCIDEVICEID, uint32_t>>{{Id, MCI_NOTIFY_SUCCESSFUL}}))
            << *File;
        EXPECT_EQ(Position(Id), Length(Id)) << *File;
        ASSERT_EQ(SetFormat(Id, MCI_FORMAT_SONG_FRACTION), 0u);
        EXPECT_EQ(Position(Id), 100000u) << "the end reads as the whole song: " << *File;
        EXPECT_EQ(Length(Id), 100000u);
        EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_STOP);
        // Playing again without a rewind ends at once, still at the end.
        ASSERT_EQ(Play(Id, Ends), 0u);
        EXPECT_EQ(Ends.WaitFor(2).size(), 2u);
        EXPECT_EQ(Position(Id), Length(Id));
        Close(Id);
    }
    const MCIDEVICEID Cut = MustOpen(Truncated);
    EXPECT_NEAR(Length(Cut), 1200, 60) << "the truncated song's length is what it holds";
}

TEST_F(MpegDeviceTest, NoticesTellHowEachPlayEnded)
{
    const MCIDEVICEID Id = MustOpen(Cbr44);
    Notices First, Second, Third;
    ASSERT_EQ(Play(Id, First), 0u);
    ASSERT_EQ(Play(Id, Second), 0u);
    EXPECT_EQ(First.WaitFor(1), (std::vector<std::pair<MCIDEVICEID, uint32_t>>{{Id, MCI_NOTIFY_SUPERSEDED}}));
    ASSERT_EQ(Stop(Id), 0u);
    EXPECT_EQ(Second.WaitFor(1), (std::vector<std::pair<MCIDEVICEID, uint32_t>>{{Id, MCI_NOTIFY_ABORTED}}));
    ASSERT_EQ(Play(Id, Third), 0u);
    ASSERT_EQ(Close(Id), 0u);
    Opened.clear();
    EXPECT_EQ(Third.WaitFor(1), (std::vector<std::pair<MCIDEVICEID, uint32_t>>{{Id, MCI_NOTIFY_ABORTED}}));
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(First.WaitFor(2, 0ms).size() + Second.WaitFor(2, 0ms).size() + Third.WaitFor(2, 0ms).size(), 3u)
        << "nothing more after the close";
}

TEST_F(MpegDeviceTest, ASecondFileOpensAndPlaysWhileTheFirstPlays)
{
    const MCIDEVICEID First = MustOpen(Cbr44);
    ASSERT_EQ(Play(First, Sink), 0u);
    std::this_thread::sleep_for(100ms);
    const MCIDEVICEID Second = MustOpen(Vbr48Mono);
    EXPECT_EQ(Length(Second), 2000u);
    ASSERT_EQ(Play(Second, Sink), 0u);
    ASSERT_EQ(Close(First), 0u);
    std::this_thread::sleep_for(200ms);
    EXPECT_GT(Position(Second), 100u);
    EXPECT_EQ(Status(Second, MCI_STATUS_MODE), MCI_MODE_PLAY);
}

TEST_F(MpegDeviceTest, WithoutSoundOutputOpenWorksAndPlayAnswersNoAudioOutput)
{
    Script.StartFails = true;
    const MCIDEVICEID Id = MustOpen(Short);
    EXPECT_EQ(Play(Id, Sink), MCIERR_NO_AUDIO_OUTPUT);
    EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Position(Id), 0u);
    Script.StartFails = false;
    EXPECT_EQ(Play(Id, Sink), 0u) << "tries the output again";
}

TEST_F(MpegDeviceTest, OutputLostMidSongEndsQuietlyHoldsThePositionAndReopensOnPlay)
{
    const MCIDEVICEID Id = MustOpen(Cbr44);
    Script.WritesBeforeFailure = 2; // 1.2 s of audio, the last tenth still queued
    ASSERT_EQ(Play(Id, Sink), 0u);
    EXPECT_EQ(Sink.WaitFor(1), (std::vector<std::pair<MCIDEVICEID, uint32_t>>{{Id, MCI_NOTIFY_FAILURE}}));
    EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_STOP);
    const uint32_t Held = Position(Id);
    EXPECT_GE(Held, 1000u);
    EXPECT_LE(Held, 1200u);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(Position(Id), Held);

    Script.WritesBeforeFailure = -1;
    const auto Resumed = Clock::now();
    ASSERT_EQ(Play(Id, Sink), 0u);
    EXPECT_EQ(Script.Starts, 2);
    std::this_thread::sleep_for(200ms);
    ExpectPositionNear(Id, Resumed, Held);
}

TEST_F(MpegDeviceTest, AnOutputThatDoesNotSilenceEndsThePlayAsAFailureAndReopensOnPlay)
{
    struct Case {
        const char* Command;
        MCIERROR (*Send)(MCIDEVICEID);
        uint32_t HeldLow, HeldHigh; // where the position stands after it
    };
    const Case Cases[] = {
        {"stop", [](MCIDEVICEID Id) { return Stop(Id); }, 300, 450},
        {"seek", [](MCIDEVICEID Id) { return SeekTo(Id, 2000); }, 2000, 2000},
    };
    for (const Case& C : Cases) {
        const MCIDEVICEID Id = MustOpen(Cbr44);
        Notices Ends;
        Script.Starts = 0;
        Script.DropFails = true;
        ASSERT_EQ(Play(Id, Ends), 0u);
        std::this_thread::sleep_for(400ms);
        EXPECT_EQ(C.Send(Id), MCIERR_NO_AUDIO_OUTPUT) << C.Command;
        EXPECT_EQ(Ends.WaitFor(1), (std::vector<std::pair<MCIDEVICEID, uint32_t>>{{Id, MCI_NOTIFY_FAILURE}}))
            << C.Command;
        EXPECT_EQ(Status(Id, MCI_STATUS_MODE), MCI_MODE_STOP) << C.Command;
        const uint32_t Held = Position(Id);
        EXPECT_GE(Held, C.HeldLow) << C.Command;
        EXPECT_LE(Held, C.HeldHigh) << C.Command;

        Script.DropFails = false;
        const auto Resumed = Clock::now();
        ASSERT_EQ(Play(Id, Ends), 0u) << C.Command;
        EXPECT_EQ(Script.Starts, 2) << C.Command << ": the output opens again";
        std::this_thread::sleep_for(300ms);
        ExpectPositionNear(Id, Resumed, Held);
        EXPECT_EQ(Stop(Id), 0u) << C.Command;
    }
}

TEST_F(MpegDeviceTest, PositionHoldsWhileTheOutputHasYetToPlayWhatItHolds)
{
    const MCIDEVICEID Id = MustOpen(Cbr44);
    Script.NotHearing = true;
    ASSERT_EQ(Play(Id, Sink), 0u);
    std::this_thread::sleep_for(300ms);
    const uint32_t Held = Position(Id);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(Position(Id), Held) << "nothing heard, so the position stands";
    Script.NotHearing = false;
    std::this_thread::sleep_for(1200ms);
    EXPECT_GT(Position(Id), Held + 400) << "it goes on once the output plays";
}

} // namespace
