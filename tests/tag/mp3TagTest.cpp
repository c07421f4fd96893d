/*
 * Checks the tag reader in memory: its starting state, what ParseTagBlock leaves behind, and how
 * each setter changes the values and the modified flag. Most tests decode a StoredBlock first,
 * because a decode gives known values and clears the modified flag, then make one write and look
 * at the result. The tables pin down which writes count as changes, and which properties move
 * together, such as track and v1Tag or genre name and number.
 */
#include "Blocks.h"
#include "Exceptions.h"
#include "GenreNames.h"
#include "TagState.h"
#include "mp3Tag.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A block whose text fields all read Text, year "2000", genre 17 ("Rock"); a track number when given.
TagBlock StoredBlock(int Track = 0, const std::string& Text = "Stored")
{
    TagBlock Block = MakeBlock();
    // The year is left out, as it has only four bytes and gets its own value below.
    for (size_t Offset : {3, 33, 63, 97})
        Put(Block, Offset, Text);
    Put(Block, 93, "2000");
    // This has to come after the text, since it overwrites the last two comment bytes. A
    // 30-character Text with a track therefore decodes to a 28-character comment, while without a
    // track all 30 stay.
    if (Track != 0) {
        Block[125] = 0;
        Block[126] = static_cast<char>(Track);
    }
    Block[127] = 17;
    return Block;
}

// Expects Write to raise the list's index error and to name Index in it. An exception of another
// type is not caught here and fails the test.
void ExpectListError(int Index, const std::function<void()>& Write)
{
    try {
        Write();
        ADD_FAILURE() << "no exception for " << Index;
    } catch (const EStringListError& E) {
        EXPECT_EQ(E.Message(), Format("List index out of bounds (%d)", Index));
    }
}

TEST(Tmp3Tag, ConstructionAndStoredValues)
{
    TComponent Window(nullptr);
    auto* Tag = new Tmp3Tag(&Window);
    EXPECT_EQ(Window.ComponentCount(), 1);
    // A new reader has genre 0 with its name "Blues", not the 94 and empty name that clearing
    // leaves. v1Tag is false although the track is 0; only a decode or a write makes the two
    // agree.
    const TagState Fresh{false, false, false, "", "", "", "", "", "Blues", 0, 0};
    EXPECT_EQ(StateOf(*Tag), Fresh);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    EXPECT_EQ(Tag->About().rfind("Version 1.0, 2001", 0), 0u) << Tag->About();
    ASSERT_EQ(Tag->Genres().Count(), 149);

    // Loading again must replace the genre list, not append to it, so the count stays 149.
    Tag->LoadStoredValues();
    EXPECT_EQ(StateOf(*Tag), Fresh);
    ASSERT_EQ(Tag->Genres().Count(), 149);
    for (int I = 0; I < 149; ++I) {
        EXPECT_EQ(Tag->Genres()[I], ExpectedGenres[static_cast<size_t>(I)]);
        EXPECT_EQ(Tag->Genres().Objects(I), 0) << "tags stay empty until a decode";
    }
}

TEST(Tmp3Tag, DecodesABlock)
{
    Tmp3Tag Tag(nullptr);
    // Sets the modified flag, which the decode below has to clear along with replacing the title.
    Tag.SetTitle("dirty");
    TagBlock Block = MakeBlock();
    Put(Block, 3, "Title");
    Put(Block, 33, "Artist   ");
    Put(Block, 63, "Album");
    Put(Block, 93, "19x9");
    Put(Block, 97, "Comment");
    Block[126] = 12;
    // 147 does not fit a signed char, so this also covers the unsigned reading of the genre byte.
    Block[127] = static_cast<char>(147);
    Tag.ParseTagBlock(Block, 128);
    const TagState Decoded{true, false, false, "Title", "Artist", "19x9", "Album", "Comment", "Synthpop", 12, 147};
    EXPECT_EQ(StateOf(Tag), Decoded);
}

TEST(Tmp3Tag, EveryGenreByte)
{
    Tmp3Tag Tag(nullptr);
    // One reader takes all 256 blocks in turn, so a name left over from the block before would
    // show. From 148 on the name is empty, while the number is still kept as stored.
    for (int Byte = 0; Byte < 256; ++Byte) {
        TagBlock Block = MakeBlock();
        Block[127] = static_cast<char>(Byte);
        Tag.ParseTagBlock(Block, 128);
        EXPECT_EQ(Tag.GenreID(), Byte);
        EXPECT_EQ(Tag.Genre(), Byte < 149 ? ExpectedGenres[static_cast<size_t>(Byte)] : "") << Byte;
    }
}

TEST(Tmp3Tag, GenreNameComesFromTheCurrentList)
{
    Tmp3Tag Tag(nullptr);
    Tag.LoadStoredValues();
    // The new items start with tag 0, so finding "One" under number 1 shows that the decode
    // numbers the list again. Number 2 is then past the end and gives an empty name, not one from
    // the former list.
    Tag.Genres().SetCommaText(R"("Zero", "One")");
    TagBlock Block = MakeBlock();
    Block[127] = 1;
    Tag.ParseTagBlock(Block, 128);
    EXPECT_EQ(Tag.Genre(), "One");
    Block[127] = 2;
    Tag.ParseTagBlock(Block, 128);
    EXPECT_EQ(Tag.Genre(), "");
}

TEST(Tmp3Tag, BlocksWithoutATag)
{
    const TagBlock Tagged = StoredBlock();
    const struct {
        const char* Name;
        TagBlock Block;
        int64_t Length;
    } Cases[] = {
        {"no marker", MakeBlock("tag"), 128},
        {"short", Tagged, 127},
        {"negative length", Tagged, -1},
    };
    for (const auto& Case : Cases) {
        Tmp3Tag Tag(nullptr);
        // Track 9 comes from this first decode and has to survive the second one, together with
        // the false v1Tag. The title write sets the modified flag, which must be reset even for a
        // short length; ReadFromStream, by contrast, keeps it when the length is below 128.
        Tag.ParseTagBlock(StoredBlock(9), 128);
        Tag.SetTitle("dirty");
        Tag.ParseTagBlock(Case.Block, Case.Length);
        EXPECT_EQ(StateOf(Tag), (TagState{false, false, false, "", "", "", "", "", "", 9, 94})) << Case.Name;
    }
}

TEST(Tmp3Tag, ClearFieldsKeepsTrackAndFlags)
{
    Tmp3Tag Tag(nullptr);
    Tag.ParseTagBlock(StoredBlock(4), 128);
    // Makes the modified flag true, so the test can tell that clearing leaves it alone.
    Tag.SetYear("1");
    Tag.ClearFields();
    EXPECT_EQ(StateOf(Tag), (TagState{true, true, false, "", "", "", "", "", "", 4, 94}));
}

TEST(Tmp3Tag, TextWrites)
{
    using Setter = void (Tmp3Tag::*)(const std::string&);
    using Getter = const std::string& (Tmp3Tag::*)() const;
    const std::string Thirty = "123456789012345678901234567890";
    const std::string TwentyEight = Thirty.substr(0, 28);
    // A text is first cut to its limit and only then compared with the stored one; just a
    // difference sets the modified flag. So "20001" becomes "2000", equals the stored year and
    // changes nothing. The comparison is exact: case, blanks and zero bytes count. The limit is
    // 30, or 4 for the year, and for a comment 28 while v1Tag is false.
    const struct {
        const char* Name;
        Setter Set;
        Getter Get;
        int Track; // 0 leaves v1Tag true, anything else false
        std::string Before;
        std::string Value;
        std::string Stored;
        bool Modified;
    } Cases[] = {
        {"title cut", &Tmp3Tag::SetTitle, &Tmp3Tag::Title, 0, "Stored", Thirty + "X", Thirty, true},
        {"title same", &Tmp3Tag::SetTitle, &Tmp3Tag::Title, 0, "Stored", "Stored", "Stored", false},
        {"title same once cut", &Tmp3Tag::SetTitle, &Tmp3Tag::Title, 0, Thirty, Thirty + "X", Thirty, false},
        {"title case", &Tmp3Tag::SetTitle, &Tmp3Tag::Title, 0, "Stored", "STORED", "STORED", true},
        {"title untrimmed", &Tmp3Tag::SetTitle, &Tmp3Tag::Title, 0, "Stored", " Stored ", " Stored ", true},
        {"title NUL kept", &Tmp3Tag::SetTitle, &Tmp3Tag::Title, 0, "Stored", "Stored" + std::string(24, '\0') + "more",
         "Stored" + std::string(24, '\0'), true},
        {"title empty", &Tmp3Tag::SetTitle, &Tmp3Tag::Title, 0, "Stored", "", "", true},
        {"artist cut", &Tmp3Tag::SetArtist, &Tmp3Tag::Artist, 0, "Stored", Thirty + "XY", Thirty, true},
        {"artist same once cut", &Tmp3Tag::SetArtist, &Tmp3Tag::Artist, 0, Thirty, Thirty + "XY", Thirty, false},
        {"album cut", &Tmp3Tag::SetAlbum, &Tmp3Tag::Album, 0, "Stored", Thirty + "XY", Thirty, true},
        {"album same", &Tmp3Tag::SetAlbum, &Tmp3Tag::Album, 0, "Stored", "Stored", "Stored", false},
        {"year cut", &Tmp3Tag::SetYear, &Tmp3Tag::Year, 0, "Stored", "19999", "1999", true},
        {"year same once cut", &Tmp3Tag::SetYear, &Tmp3Tag::Year, 0, "Stored", "20001", "2000", false},
        {"comment v1.0", &Tmp3Tag::SetComment, &Tmp3Tag::Comment, 0, "Stored", Thirty, Thirty, true},
        {"comment v1.0 same once cut", &Tmp3Tag::SetComment, &Tmp3Tag::Comment, 0, Thirty, Thirty + "X", Thirty, false},
        {"comment v1.1", &Tmp3Tag::SetComment, &Tmp3Tag::Comment, 5, "Stored", Thirty, TwentyEight, true},
        {"comment v1.1 same once cut", &Tmp3Tag::SetComment, &Tmp3Tag::Comment, 5, Thirty, Thirty, TwentyEight, false},
        {"comment v1.1 untrimmed", &Tmp3Tag::SetComment, &Tmp3Tag::Comment, 5, "Stored",
         "Stored" + std::string(22, ' ') + "xx", "Stored" + std::string(22, ' '), true},
    };
    for (const auto& Case : Cases) {
        Tmp3Tag Tag(nullptr);
        // A decode also trims and cuts, so what a case starts from can be shorter than its Before:
        // with track 5, Thirty is stored as 28 characters.
        Tag.ParseTagBlock(StoredBlock(Case.Track, Case.Before), 128);
        (Tag.*Case.Set)(Case.Value);
        EXPECT_EQ((Tag.*Case.Get)(), Case.Stored) << Case.Name;
        EXPECT_EQ(Tag.TagModified(), Case.Modified) << Case.Name;
    }
}

TEST(Tmp3Tag, TrackAndFlagWrites)
{
    // SetTrack carries v1Tag along: true for 0, false for anything else, negative numbers
    // included, with no range check. Setv1Tag does not act the other way and leaves the track as
    // it is. SetTagPresent does not count as a modification.
    const struct {
        const char* Name;
        int StartTrack;
        std::function<void(Tmp3Tag&)> Write;
        int Track;
        bool v1Tag;
        bool TagPresent;
        bool Modified;
    } Cases[] = {
        {"track set", 0, [](Tmp3Tag& T) { T.SetTrack(5); }, 5, false, true, true},
        {"track cleared", 5, [](Tmp3Tag& T) { T.SetTrack(0); }, 0, true, true, true},
        {"track same", 5, [](Tmp3Tag& T) { T.SetTrack(5); }, 5, false, true, false},
        {"track negative", 0, [](Tmp3Tag& T) { T.SetTrack(-3); }, -3, false, true, true},
        {"track huge", 0, [](Tmp3Tag& T) { T.SetTrack(100000); }, 100000, false, true, true},
        {"v1 same", 0, [](Tmp3Tag& T) { T.Setv1Tag(true); }, 0, true, true, false},
        {"v1 changed", 0, [](Tmp3Tag& T) { T.Setv1Tag(false); }, 0, false, true, true},
        {"v1 leaves track", 5, [](Tmp3Tag& T) { T.Setv1Tag(true); }, 5, true, true, true},
        {"present is stored only", 0, [](Tmp3Tag& T) { T.SetTagPresent(false); }, 0, true, false, false},
    };
    for (const auto& Case : Cases) {
        Tmp3Tag Tag(nullptr);
        Tag.ParseTagBlock(StoredBlock(Case.StartTrack), 128);
        Case.Write(Tag);
        EXPECT_EQ(Tag.Track(), Case.Track) << Case.Name;
        EXPECT_EQ(Tag.v1Tag(), Case.v1Tag) << Case.Name;
        EXPECT_EQ(Tag.TagPresent(), Case.TagPresent) << Case.Name;
        EXPECT_EQ(Tag.TagModified(), Case.Modified) << Case.Name;
        // Turning v1Tag off lowers the comment's limit but must not touch the comment already
        // there.
        EXPECT_EQ(Tag.Comment(), "Stored") << Case.Name;
    }
}

TEST(Tmp3Tag, ALaterTrackDoesNotCutTheComment)
{
    Tmp3Tag Tag(nullptr);
    Tag.ParseTagBlock(StoredBlock(), 128);
    // The order matters: v1Tag is still true here, so all 30 characters fit. Written after
    // SetTrack, the comment would be cut to 28.
    Tag.SetComment(std::string(30, 'c'));
    Tag.SetTrack(5);
    EXPECT_EQ(Tag.Comment(), std::string(30, 'c'));
}

TEST(Tmp3Tag, GenreIDWrites)
{
    // The number is stored before the name is looked up. When the lookup raises, as for 149, the
    // new number therefore stays beside the former name "Rock", and the modified flag is not set.
    // 148 is the last valid index and has an empty name.
    const struct {
        int Value;
        int GenreID;
        std::string Genre;
        bool Modified;
        bool Raises;
    } Cases[] = {
        {0, 0, "Blues", true, false},    {17, 17, "Rock", false, false}, {140, 140, "Contemporary Ch?", true, false},
        {148, 148, "", true, false},     {149, 149, "Rock", false, true}, {200, 200, "Rock", false, true},
        {-1, -1, "Rock", false, true},
    };
    for (const auto& Case : Cases) {
        Tmp3Tag Tag(nullptr);
        Tag.ParseTagBlock(StoredBlock(), 128);
        if (Case.Raises)
            ExpectListError(Case.Value, [&] { Tag.SetGenreID(Case.Value); });
        else
            Tag.SetGenreID(Case.Value);
        EXPECT_EQ(Tag.GenreID(), Case.GenreID) << Case.Value;
        EXPECT_EQ(Tag.Genre(), Case.Genre) << Case.Value;
        EXPECT_EQ(Tag.TagModified(), Case.Modified) << Case.Value;
    }

    Tmp3Tag Cleared(nullptr);
    // Clearing sets number 94 with an empty name, though the list's item 94 is "Symphonic Rock".
    // Writing 94 again finds no difference and returns before any lookup.
    Cleared.ClearFields();
    Cleared.SetGenreID(94);
    EXPECT_EQ(Cleared.Genre(), "") << "an equal number changes nothing, though the names disagree";
    EXPECT_FALSE(Cleared.TagModified());
}

TEST(Tmp3Tag, GenreWrites)
{
    // Two comparisons are at work. Whether the value changed is decided exactly, so "rock"
    // replaces "Rock" and sets the flag; the search for the number ignores case and finds 17
    // again. Blanks are not trimmed, so "Rock " is unknown and gives -1. An empty text matches the
    // empty last item, 148.
    const struct {
        std::string Value;
        int GenreID;
        bool Modified;
    } Cases[] = {
        {"rock", 17, true},         {"ROCK", 17, true},           {"Rock", 17, false},
        {"", 148, true},            {"Nothing like it", -1, true}, {"Rock ", -1, true},
        {"contemporary CH?", 140, true}, {"jpop", 146, true},
    };
    for (const auto& Case : Cases) {
        Tmp3Tag Tag(nullptr);
        Tag.ParseTagBlock(StoredBlock(), 128);
        Tag.SetGenre(Case.Value);
        EXPECT_EQ(Tag.Genre(), Case.Modified ? Case.Value : "Rock") << "stored as written: " << Case.Value;
        EXPECT_EQ(Tag.GenreID(), Case.GenreID) << Case.Value;
        EXPECT_EQ(Tag.TagModified(), Case.Modified) << Case.Value;
    }
}

// Both setters accept a value and drop it. The genre list can still be changed, but only through
// the reference that Genres() returns.
TEST(Tmp3Tag, AboutAndGenresIgnoreWrites)
{
    Tmp3Tag Tag(nullptr);
    const std::string About = Tag.About();
    TStringList Other;
    Other.Add("Polka");
    Tag.SetAbout("changed");
    Tag.SetGenres(Other);
    EXPECT_EQ(Tag.About(), About);
    EXPECT_EQ(Tag.Genres().Count(), 149);
    EXPECT_EQ(Tag.Genres()[0], "Blues");
    EXPECT_FALSE(Tag.TagModified());
}

} // namespace
