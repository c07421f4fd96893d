// The device's two time formats on songs short and long: song fractions (hundred-thousandths of
// the length, the format it opens in) and milliseconds, and the way between them.
#include "AudioOutput.h"
#include "Commands.h"
#include "Fixtures.h"
#include "Mci.h"

#include <gtest/gtest.h>

namespace {

using namespace media_test;

class TimeFormatTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Files = new FixtureDir;
        Previous = SetAudioOutputFactory([] { return MakeNullOutput(true); });
        Songs.push_back(Files->Encode("5s.mp3", {5, 44100, 2, 440, "-b 128"}));
        Songs.push_back(Files->Encode("3min.mp3", {180, 22050, 1, 440, "-b 32"}));
        // An hour of the three minutes, without an Info header: scanned at open.
        const std::string Bare = Files->Encode("3minbare.mp3", {180, 22050, 1, 440, "-b 32 -t"});
        Songs.push_back(Files->Repeat(Bare, "1h.mp3", 20));
    }
    static void TearDownTestSuite()
    {
        SetAudioOutputFactory(Previous);
        delete Files;
    }

    static inline FixtureDir* Files;
    static inline std::vector<std::string> Songs;
    static inline AudioOutputFactory Previous;
};

uint32_t InFormat(MCIDEVICEID Id, uint32_t Format, uint32_t (*Query)(MCIDEVICEID))
{
    EXPECT_EQ(SetFormat(Id, Format), 0u);
    const uint32_t Value = Query(Id);
    EXPECT_EQ(SetFormat(Id, MCI_FORMAT_SONG_FRACTION), 0u);
    return Value;
}

TEST_F(TimeFormatTest, SongFractionsSpanEverySongAndRoundTripThroughMilliseconds)
{
    const uint32_t SongMs[] = {5000, 180000, 3600000};
    for (size_t S = 0; S < Songs.size(); ++S) {
        const std::string& Song = Songs[S];
        MCIDEVICEID Id = 0;
        ASSERT_EQ(OpenFile(Song, Id), 0u) << Song;
        EXPECT_EQ(Status(Id, MCI_STATUS_TIME_FORMAT), MCI_FORMAT_SONG_FRACTION);
        EXPECT_EQ(Length(Id), 100000u) << Song;
        EXPECT_EQ(Position(Id), 0u);
        const uint32_t LengthMs = InFormat(Id, MCI_FORMAT_MILLISECONDS, Length);
        // The hour repeats a song without an Info header, with the encoder's delay and padding each time.
        EXPECT_GE(LengthMs, SongMs[S]) << Song;
        EXPECT_LE(LengthMs, SongMs[S] + SongMs[S] / 100) << Song;

        for (uint32_t Units : {1u, 777u, 12345u, 50000u, 99998u, 99999u, 100000u, 0u}) {
            ASSERT_EQ(SeekTo(Id, Units), 0u) << Song << " " << Units;
            EXPECT_EQ(Position(Id), Units) << Song;
            // The sample the unit maps to, as milliseconds count it.
            EXPECT_NEAR(InFormat(Id, MCI_FORMAT_MILLISECONDS, Position), Units * double(LengthMs) / 100000, 1.0)
                << Song << " " << Units;
        }
        ASSERT_EQ(SeekTo(Id, 4321), 0u);
        EXPECT_EQ(SeekTo(Id, 100001), MCIERR_OUTOFRANGE);
        EXPECT_EQ(Position(Id), 4321u) << "a refused seek changes nothing";

        // Milliseconds the other way.
        for (uint32_t Ms : {1u, LengthMs / 3, LengthMs - 1, LengthMs}) {
            ASSERT_EQ(SetFormat(Id, MCI_FORMAT_MILLISECONDS), 0u);
            ASSERT_EQ(SeekTo(Id, Ms), 0u);
            EXPECT_EQ(Position(Id), Ms);
            ASSERT_EQ(SetFormat(Id, MCI_FORMAT_SONG_FRACTION), 0u);
            EXPECT_NEAR(Position(Id), Ms * 100000.0 / LengthMs, 1.0) << Song << " " << Ms;
        }
        EXPECT_EQ(Close(Id), 0u);
    }
}

} // namespace
