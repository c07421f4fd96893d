// Files a user may choose that are not plain, whole songs: damaged ones, songs joined at other
// rates, other audio renamed, and names that are no regular file. Played to the end through an
// output that takes everything at once and keeps count of what it was given.
#include "AudioOutput.h"
#include "Commands.h"
#include "Fixtures.h"
#include "Mci.h"
#include "Playing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace media_test;

// Half of full scale: the tones are made at that volume, and a burst of noise goes far beyond it.
constexpr int TonePeakLimit = 16384 * 6 / 5;

class OddFilesTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Files = new FixtureDir;
        Tone = Files->Read(Files->Encode("tone.mp3", {5, 44100, 2, 440, "-b 128"}));
    }
    static void TearDownTestSuite() { delete Files; }

    void SetUp() override
    {
        Previous = SetAudioOutputFactory([this] { return std::make_unique<CountingOutput>(Played); });
    }
    void TearDown() override { SetAudioOutputFactory(Previous); }

    // Plays the whole file; its length in milliseconds before the play, once a song opened on its
    // header's word has had ample time for the scan that its first seek starts, and what the output
    // was given.
    uint32_t PlayThrough(const std::string& File)
    {
        MCIDEVICEID Id = 0;
        EXPECT_EQ(OpenFile(File, Id), 0u) << File;
        EXPECT_EQ(SetFormat(Id, MCI_FORMAT_MILLISECONDS), 0u);
        EXPECT_EQ(SeekTo(Id, 0), 0u);
        std::this_thread::sleep_for(300ms);
        const uint32_t LengthMs = Length(Id);
        Notices End;
        EXPECT_EQ(Play(Id, End), 0u);
        EXPECT_EQ(End.WaitFor(1, 20s), (std::vector<std::pair<MCIDEVICEID, uint32_t>>{{Id, MCI_NOTIFY_SUCCESSFUL}}))
            << File;
        EXPECT_EQ(Position(Id), Length(Id)) << File;
        Close(Id);
        return LengthMs;
    }

    // The tone with Bytes put in at its middle, or laid over it there.
    static std::string Damaged(const std::string& Name, const std::string& Bytes, bool Over)
    {
        std::string Song = Tone;
        const size_t Middle = Song.size() / 2;
        if (Over)
            Song.replace(Middle, Bytes.size(), Bytes);
        else
            Song.insert(Middle, Bytes);
        return Files->Write(Name, Song);
    }

    static inline FixtureDir* Files;
    static inline std::string Tone;
    Heard Played;
    AudioOutputFactory Previous;
};

// Bytes that start like frames of another layer (MPEG-1 layer II, 48 kHz) and go on as junk.
std::string OtherLayerJunk(int Count)
{
    std::string Junk;
    for (int I = 0; I < Count; ++I) {
        Junk += "\xFF\xFD\x94\x00";
        for (int B = 0; B < 600; ++B)
            Junk += static_cast<char>((B * 37 + I) & 0x7F);
    }
    return Junk;
}

TEST_F(OddFilesTest, DamageOfAnyLengthIsSkippedAndTheRestPlaysWithoutNoise)
{
    struct Case {
        std::string Name, Bytes;
        bool Over;
        int64_t HeardMs; // of the 5 s tone; 20 KB laid over it at 128 kbit/s take 1.25 s
    };
    const Case Cases[] = {
        {"zeros300.mp3", std::string(300, '\0'), false, 5000},
        {"zeros4k.mp3", std::string(4096, '\0'), false, 5000},
        {"zeros40k.mp3", std::string(40960, '\0'), false, 5000},
        {"zeros20k_over.mp3", std::string(20480, '\0'), true, 3720},
        {"layer2junk.mp3", OtherLayerJunk(8), false, 5000},
        {"layer2junk_over.mp3", OtherLayerJunk(30), true, 3880},
    };
    for (const Case& C : Cases) {
        Played = {};
        const uint32_t LengthMs = PlayThrough(Damaged(C.Name, C.Bytes, C.Over));
        // A frame or two on each side of the damage may be lost with it.
        EXPECT_NEAR(Played.Ms(), C.HeardMs, 60) << C.Name;
        EXPECT_NEAR(LengthMs, Played.Ms(), 30) << C.Name << ": the length counts what can be decoded";
        EXPECT_LE(Played.Peak, TonePeakLimit) << C.Name;
    }
}

TEST_F(OddFilesTest, SongsJoinedAtOtherRatesOrChannelCountsPlayThroughInTheFirstOnesFormat)
{
    const std::string At48 = Files->Read(Files->Encode("48k.mp3", {3, 48000, 2, 660, "-b 128"}));
    const std::string Mono22 = Files->Read(Files->Encode("mono22.mp3", {2, 22050, 1, 660, "-b 64"}));
    struct Case {
        std::string Name, Second;
        int64_t HeardMs;
    };
    const Case Cases[] = {{"joined48.mp3", At48, 8000}, {"joinedmono22.mp3", Mono22, 7000}};
    for (const Case& C : Cases) {
        Played = {};
        const uint32_t LengthMs = PlayThrough(Files->Write(C.Name, Tone + C.Second));
        EXPECT_EQ(Played.Rate, 44100) << C.Name;
        // The join keeps the encoders' delay and padding of both parts; the first part's padding
        // (up to a frame of the second's) stays in too, as the song plays before its scan has ended.
        EXPECT_NEAR(Played.Ms(), C.HeardMs, 100) << C.Name;
        EXPECT_NEAR(LengthMs, Played.Ms(), 80) << C.Name;
        EXPECT_LE(Played.Peak, TonePeakLimit) << C.Name;
    }
}

// A RIFF/WAVE header around the tone's MPEG frames, format tag 0x55.
std::string MpegInWave(const std::string& Frames)
{
    const auto Le = [](uint32_t V, int Bytes) {
        std::string Out;
        for (int I = 0; I < Bytes; ++I)
            Out += static_cast<char>((V >> (8 * I)) & 0xFF);
        return Out;
    };
    const std::string Format = Le(0x55, 2) + Le(2, 2) + Le(44100, 4) + Le(16000, 4) + Le(1, 2) + Le(0, 2) + Le(0, 2);
    const std::string Body = "WAVEfmt " + Le(uint32_t(Format.size()), 4) + Format + "data" +
                             Le(uint32_t(Frames.size()), 4) + Frames;
    return "RIFF" + Le(uint32_t(Body.size()), 4) + Body;
}

TEST_F(OddFilesTest, WhatIsNotMpegAudioIsRefusedAndMpegInAWaveFilePlays)
{
    const std::string Noise = Files->Sox("noise.wav", "synth 3 whitenoise vol 0.9");
    const std::string ToneWave = Files->Sox("tone.wav", "synth 3 sine 440 vol 0.5");
    const std::string RawNoise = Files->Read(Noise).substr(44);
    std::string Sliver = RawNoise;
    Sliver.replace(Sliver.size() / 8, 8000, Tone.substr(Tone.size() / 2, 8000));
    const std::string Refused[] = {
        Files->Write("noise.mp3", Files->Read(Noise)),
        Files->Write("tonewave.mp3", Files->Read(ToneWave)),
        Files->Write("rawnoise.mp3", RawNoise),
        Files->Write("sliver.mp3", Sliver), // a few frames amid noise
    };
    for (const std::string& File : Refused) {
        MCIDEVICEID Id = 12345;
        EXPECT_EQ(OpenFile(File, Id), MCIERR_NOT_MPEG_AUDIO) << File;
        EXPECT_EQ(Id, 0u);
    }
    char Text[256];
    ASSERT_TRUE(mciGetErrorString(MCIERR_NOT_MPEG_AUDIO, Text, sizeof Text));
    EXPECT_NE(std::strstr(Text, "not MPEG audio"), nullptr) << Text;

    // Leading junk aside: the tone after 40 KB of noise is a song.
    EXPECT_NEAR(PlayThrough(Files->Write("junkfirst.mp3", RawNoise.substr(0, 40960) + Tone)), 5000, 30);
    Played = {};
    EXPECT_NEAR(PlayThrough(Files->Write("wave55.mp3", MpegInWave(Tone))), 5000, 30);
    EXPECT_NEAR(Played.Ms(), 5000, 30);
    EXPECT_LE(Played.Peak, TonePeakLimit);
}

// A chunk whose size, with its header, wraps a 32-bit sum to 0 must not hold the chunk walk in one
// place; past it lies no format chunk, so the frames decide.
TEST_F(OddFilesTest, AWaveChunkSizeNearFourGibibytesEndsTheChunkWalk)
{
    const std::string Wave = MpegInWave(Tone);
    const std::string Junk = std::string("JUNK") + '\xF8' + '\xFF' + '\xFF' + '\xFF';
    MCIDEVICEID Id = 0;
    ASSERT_EQ(OpenFile(Files->Write("wrapjunk.mp3", Wave.substr(0, 12) + Junk + Wave.substr(12)), Id), 0u);
    EXPECT_EQ(Close(Id), 0u);
}

TEST_F(OddFilesTest, AFifoDeviceOrFolderIsRefusedAtOnce)
{
    const std::string Fifo = Files->Path() + "/pipe.mp3", Device = Files->Path() + "/zero.mp3",
                      Folder = Files->Path() + "/folder.mp3";
    ASSERT_EQ(mkfifo(Fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", Device.c_str()), 0);
    ASSERT_EQ(mkdir(Folder.c_str(), 0700), 0);
    for (const std::string& Name : {Fifo, Device, Folder}) {
        auto Opened = std::async(std::launch::async, [&Name] {
            MCIDEVICEID Id = 0;
            return OpenFile(Name, Id);
        });
        if (Opened.wait_for(5s) != std::future_status::ready) {
            ADD_FAILURE() << Name << " blocks the open";
            ::close(::open(Fifo.c_str(), O_WRONLY | O_NONBLOCK)); // lets a blocked open of the FIFO go on
        }
        EXPECT_EQ(Opened.get(), MCIERR_INVALID_FILE) << Name;
    }
}

} // namespace
