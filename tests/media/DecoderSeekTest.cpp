// Seeks land on the very sample asked for, with the decoder's state as it is there, before and
// after the background scan hands over its index: what the decoder gives from a seek equals what it
// gives at that point when read straight through from the start.
#include "Decoder.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

std::vector<unsigned char> ReadFrames(Decoder& Song, int64_t Frames)
{
    std::vector<unsigned char> Out(static_cast<size_t>(Frames) * Song.FrameBytes());
    size_t Got = 0;
    while (Got < Out.size()) {
        const size_t Done = Song.Read(Out.data() + Got, Out.size() - Got);
        if (Done == 0)
            break;
        Got += Done;
    }
    Out.resize(Got);
    return Out;
}

void SeeksLandOnTheSample(const std::string& File)
{
    Decoder Straight;
    ASSERT_EQ(Straight.Open(File), 0u);
    const std::vector<unsigned char> All = ReadFrames(Straight, Straight.Length());
    ASSERT_EQ(All.size(), static_cast<size_t>(Straight.Length()) * Straight.FrameBytes());

    constexpr int64_t Compared = 2000;
    for (const auto Wait : {0ms, 500ms}) {
        Decoder Song;
        ASSERT_EQ(Song.Open(File), 0u);
        ASSERT_TRUE(Song.Seek(0)) << "the scan starts with the first seek";
        std::this_thread::sleep_for(Wait);
        const int64_t Length = Song.Length();
        for (const int64_t Frame : {Length * 9 / 10, int64_t{1234567}, int64_t{1}, Length / 2 + 577, Length - Compared}) {
            ASSERT_TRUE(Song.Seek(Frame));
            const std::vector<unsigned char> Got = ReadFrames(Song, Compared);
            ASSERT_EQ(Got.size(), static_cast<size_t>(Compared) * Song.FrameBytes()) << "frame " << Frame;
            const auto From = All.begin() + static_cast<ptrdiff_t>(Frame) * static_cast<ptrdiff_t>(Song.FrameBytes());
            EXPECT_TRUE(std::equal(Got.begin(), Got.end(), From))
                << File << ": frame " << Frame << ", " << Wait.count() << " ms after the open";
        }
    }
}

TEST(DecoderSeek, ASeekGivesWhatReadingStraightThroughGivesThereBeforeAndAfterTheScan)
{
    FixtureDir Files;
    // An Info header: opened on its word; at one bit rate, as LAME makes it by default, and with no
    // header, the places of the frames are reckoned from their size until the scan's index comes.
    SeeksLandOnTheSample(Files.Encode("info.mp3", {60, 44100, 2, 440, "-V 7"}));
    SeeksLandOnTheSample(Files.Encode("infocbr.mp3", {60, 44100, 2, 440, "-b 128"}));
    SeeksLandOnTheSample(Files.Encode("bare.mp3", {60, 44100, 2, 440, "-b 128 -t"}));
}

} // namespace
