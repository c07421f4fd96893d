/*
 * Checks the decoding of a single 128-byte tag block and the genre table, without a tag reader in
 * between. The block tests fill a block with Put or by index, decode it and compare the fields,
 * with bytes chosen to sit on the edges of each rule. The genre tests load comma text into a list,
 * number its items and look names up by those numbers. NumberGenres has to run before a lookup can
 * find anything but number 0.
 */
#include "Blocks.h"
#include "GenreNames.h"
#include "Genres.h"
#include "LocaleText.h"
#include "TagBlock.h"

#include <gtest/gtest.h>

namespace {

using namespace std::string_literals;

TEST(TagBlock, TextRule)
{
    // Text ends at the first zero byte, then trailing bytes up to the blank are dropped. Leading
    // blanks and control bytes stay, as do those in the middle. Bytes from 0x80 up must be
    // compared unsigned: as signed chars they are negative and would be trimmed like control
    // bytes.
    const struct {
        std::string Field; // the 30 title bytes, padded with zeros
        std::string Expected;
    } Cases[] = {
        {"Song", "Song"},
        {"Song" + std::string(26, ' '), "Song"},
        {"\0Song"s, ""},
        {"  two blanks lead", "  two blanks lead"},
        {std::string(30, ' '), ""},
        {"ab\0cd"s, "ab"},
        {"a\x01" "b\x1f\x20\x09\x01", "a\x01" "b"},
        {"\x01\x02x", "\x01\x02x"},
        {"caf\xe9 \x80\xff", "caf\xe9 \x80\xff"},
        {"del\x7f", "del\x7f"},
        {std::string(30, 'x'), std::string(30, 'x')},
    };
    for (const auto& Case : Cases) {
        TagBlock Block = MakeBlock();
        Put(Block, 3, Case.Field);
        Block[33] = 'N'; // the next field's first byte must not leak in
        EXPECT_EQ(DecodeTagText(Block, 3, 30), Case.Expected) << Case.Field;
    }
}

TEST(TagBlock, OnlyCapitalMarkerHoldsATag)
{
    const struct {
        std::string Marker;
        bool Tagged;
    } Cases[] = {
        {"TAG", true}, {"tag", false},     {"Tag", false}, {"TAg", false}, {"tAG", false},
        {"TA ", false}, {"TA\0"s, false}, {" TA", false}, {"\0\0\0"s, false}, {"ID3", false},
    };
    for (const auto& Case : Cases) {
        TagBlock Block = MakeBlock(Case.Marker);
        // The title gives the block some content, so a refusal can only come from the marker.
        Put(Block, 3, "Title");
        EXPECT_EQ(HasTagMarker(Block), Case.Tagged) << Case.Marker;
        EXPECT_EQ(DecodeTagBlock(Block).has_value(), Case.Tagged) << Case.Marker;
    }
}

// Each text field is filled to its last byte and ends in a capital, so a field that starts or
// stops one byte off shows up. The fields join without gaps: 3, 33, 63, 93, 97, and the comment
// ends at 126, just before the genre byte.
TEST(TagBlock, FieldsSitAtTheirOffsets)
{
    TagBlock Block = MakeBlock();
    Put(Block, 3, std::string(29, 't') + "T");
    Put(Block, 33, std::string(29, 'a') + "A");
    Put(Block, 63, std::string(29, 'l') + "L");
    Put(Block, 93, "1999");
    Put(Block, 97, std::string(29, 'c') + "C");
    Block[127] = 17;
    const auto Fields = DecodeTagBlock(Block);
    ASSERT_TRUE(Fields);
    EXPECT_EQ(Fields->Title, std::string(29, 't') + "T");
    EXPECT_EQ(Fields->Artist, std::string(29, 'a') + "A");
    EXPECT_EQ(Fields->Album, std::string(29, 'l') + "L");
    EXPECT_EQ(Fields->Year, "1999");
    EXPECT_EQ(Fields->Comment, std::string(29, 'c') + "C");
    EXPECT_EQ(Fields->GenreID, 17);
}

// The comment's 28 letters fill bytes 97 to 124, which leaves 125 and 126 to decide. Only a zero
// in 125 with a nonzero 126 makes a track number; otherwise both bytes belong to the comment and
// follow the text rule.
TEST(TagBlock, TrackRule)
{
    const std::string Comment28(28, 'c');
    const struct {
        int Byte125, Byte126;
        int Track;
        bool v1Tag;
        std::string Comment;
    } Cases[] = {
        {0, 7, 7, false, Comment28},
        {0, 255, 255, false, Comment28},
        {'x', 7, 0, true, Comment28 + "x"}, // the 7 is a trailing control byte of the comment
        {'x', 0, 0, true, Comment28 + "x"},
        {0, 0, 0, true, Comment28},
        {' ', 'y', 0, true, Comment28 + " y"},
    };
    for (const auto& Case : Cases) {
        TagBlock Block = MakeBlock();
        Put(Block, 97, Comment28);
        Block[125] = static_cast<char>(Case.Byte125);
        Block[126] = static_cast<char>(Case.Byte126);
        const auto Fields = DecodeTagBlock(Block);
        ASSERT_TRUE(Fields);
        EXPECT_EQ(Fields->Track, Case.Track) << Case.Byte125 << "/" << Case.Byte126;
        EXPECT_EQ(Fields->v1Tag, Case.v1Tag) << Case.Byte125 << "/" << Case.Byte126;
        EXPECT_EQ(Fields->Comment, Case.Comment) << Case.Byte125 << "/" << Case.Byte126;
    }
}

TEST(TagBlock, GenreByteIsTakenUnsigned)
{
    // Block bytes are chars, which are signed on common platforms: 200 would come out as -56
    // without a conversion.
    for (int Byte = 0; Byte < 256; ++Byte) {
        TagBlock Block = MakeBlock();
        Block[127] = static_cast<char>(Byte);
        EXPECT_EQ(DecodeTagBlock(Block)->GenreID, Byte);
    }
}

TEST(GenreTable, CommaTextGivesTheNamesInOrder)
{
    TStringList Genres;
    Genres.SetCommaText(GenreCommaText);
    ASSERT_EQ(Genres.Count(), static_cast<int>(ExpectedGenres.size()));
    for (int I = 0; I < Genres.Count(); ++I) {
        EXPECT_EQ(Genres[I], ExpectedGenres[static_cast<size_t>(I)]) << I;
        EXPECT_LE(Genres[I].size(), 17u) << I;
        // A name that occurred twice would make the way back from name to number ambiguous, so
        // each name is compared with all those before it.
        for (int J = 0; J < I; ++J)
            EXPECT_FALSE(AnsiSameText(Genres[I], Genres[J])) << I << " repeats " << J;
    }
}

TEST(GenreTable, NumberToNameGoesThroughTheTags)
{
    TStringList Genres;
    Genres.SetCommaText(R"("Zero", "One", "One again")");
    EXPECT_EQ(GenreNameByNumber(Genres, 1), "") << "untagged items carry 0 only";
    EXPECT_EQ(GenreNameByNumber(Genres, 0), "Zero");
    NumberGenres(Genres);
    EXPECT_EQ(GenreNameByNumber(Genres, 1), "One");
    EXPECT_EQ(GenreNameByNumber(Genres, 2), "One again");
    EXPECT_EQ(GenreNameByNumber(Genres, 3), "");
    // Items 0 and 2 now both carry tag 2, so the lookup has to choose between them.
    Genres.SetObjects(0, 2);
    EXPECT_EQ(GenreNameByNumber(Genres, 2), "Zero") << "the first item with the tag wins";
}

} // namespace
