// The program's media commands through the service module it loads at the first command. Run beside
// the program, where the module is found; ServiceMissing runs from a copy in a folder without it.
#include "../Commands.h"
#include "../Fixtures.h"

#include <gtest/gtest.h>

using namespace media_test;

TEST(ServiceLoaded, CommandsReachTheServiceInTheModule)
{
    FixtureDir Dir;
    const std::string Song = Dir.Encode("tone.mp3", {.Seconds = 2});
    MCIDEVICEID Id = 0;
    EXPECT_EQ(OpenFile(Dir.Path() + "/missing.mp3", Id), MCIERR_FILE_NOT_FOUND);
    ASSERT_EQ(OpenFile(Song, Id), 0u);
    ASSERT_EQ(SetFormat(Id, MCI_FORMAT_MILLISECONDS), 0u);
    EXPECT_NEAR(Length(Id), 2000, 60);
    EXPECT_EQ(Close(Id), 0u);
}

TEST(ServiceMissing, EveryCommandSaysTheServiceCannotLoad)
{
    MCIDEVICEID Id = 0;
    for (int Attempt = 0; Attempt < 2; ++Attempt)
        EXPECT_EQ(OpenFile("/dev/null", Id), MCIERR_CANNOT_LOAD_DRIVER) << "attempt " << Attempt;
    EXPECT_EQ(Close(1), MCIERR_CANNOT_LOAD_DRIVER);
    char Text[256];
    ASSERT_TRUE(mciGetErrorString(MCIERR_CANNOT_LOAD_DRIVER, Text, sizeof Text));
    EXPECT_STREQ(Text, "The media service cannot be loaded. Install the program again.");
}
