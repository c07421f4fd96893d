/*
 * Checks how an error message is completed, how the box title is formed from a program path, and
 * that ShowErrorMessage hands both to a replaceable display function.
 */
#include "ErrorDisplay.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ErrorDisplay, FullStopOnlyWhenTheLastCharacterSortsAboveDot)
{
    // The last byte decides, by its value against the dot's 0x2E: '/' (0x2F) gains a stop, '-'
    // (0x2D) and ')' do not. The umlaut's last byte 0xBC has to count as unsigned to sort above
    // it.
    const std::pair<std::string, std::string> Cases[] = {
        {"No MCI device open", "No MCI device open."},
        {"Cannot open file /tmp/a.mp3", "Cannot open file /tmp/a.mp3."},
        {"Ends with a dot.", "Ends with a dot."},
        {"", ""},
        {"Ends in a blank ", "Ends in a blank "},
        {"List index out of bounds (200)", "List index out of bounds (200)"},
        {"Bang!", "Bang!"},
        {"dash-", "dash-"},
        {"slash/", "slash/."},
        {"digit 7", "digit 7."},
        {"umlaut \xC3\xBC", "umlaut \xC3\xBC."},
    };
    for (const auto& [Message, Expected] : Cases)
        EXPECT_EQ(ErrorBoxText(Message), Expected) << Message;
}

TEST(ErrorDisplay, TitleIsTheProgramFileNameUpToItsFirstDotLowerCasedAfterTheFirstCharacter)
{
    // Dots in directory names don't count, and the first character is a whole one: both bytes of
    // the capital umlaut stay while the rest is lowered.
    const std::pair<std::string, std::string> Cases[] = {
        {"/usr/local/bin/orrelin", "orrelin"},
        {"/opt/x/Project1.exe", "Project1"},
        {"/a.b/MyPlayer.v2.bin", "Myplayer"},
        {"PLAYER", "Player"},
        {"/home/u/\xC3\x84RGER", "\xC3\x84rger"},
        {"/home/u/.hidden", ""},
    };
    for (const auto& [Path, Expected] : Cases)
        EXPECT_EQ(ApplicationTitle(Path), Expected) << Path;
}

TEST(ErrorDisplay, ShowsTheBoxTextUnderTheTitleOfThisProgram)
{
    std::vector<std::pair<std::string, std::string>> Shown;
    TErrorDisplay Previous = SetErrorDisplay(
        [&](const std::string& Caption, const std::string& Text) { Shown.emplace_back(Caption, Text); });
    ShowErrorMessage("No MCI device open");
    ShowErrorMessage("Done.");
    // The recorder refers to the local Shown, so it is taken out before the test ends.
    SetErrorDisplay(Previous);

    // The title comes from the test executable's own file name, so renaming that breaks this.
    const std::vector<std::pair<std::string, std::string>> Expected = {
        {"Errordisplaytest", "No MCI device open."}, {"Errordisplaytest", "Done."}};
    EXPECT_EQ(Shown, Expected);
}

} // namespace
