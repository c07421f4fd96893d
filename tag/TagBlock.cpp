#include "TagBlock.h"

#include <string_view>

namespace {

constexpr int MarkerWidth = 3;
constexpr int TextWidth = 30; // title, artist, album and comment
constexpr int YearWidth = 4;

bool IsTrailingJunk(char C)
{
    return static_cast<unsigned char>(C) <= 0x20;
}

} // namespace

std::string DecodeTagText(const TagBlock& Block, int Offset, int Width)
{
    std::string_view Text(Block.data() + Offset, static_cast<size_t>(Width));
    Text = Text.substr(0, Text.find('\0'));
    while (!Text.empty() && IsTrailingJunk(Text.back()))
        Text.remove_suffix(1);
    return std::string(Text);
}

bool HasTagMarker(const TagBlock& Block)
{
    return DecodeTagText(Block, 0, MarkerWidth) == "TAG";
}

std::optional<TagFields> DecodeTagBlock(const TagBlock& Block)
{
    if (!HasTagMarker(Block))
        return std::nullopt;

    TagFields Fields;
    int Offset = MarkerWidth;
    auto Next = [&](int Width) {
        std::string Text = DecodeTagText(Block, Offset, Width);
        Offset += Width;
        return Text;
    };
    Fields.Title = Next(TextWidth);
    Fields.Artist = Next(TextWidth);
    Fields.Album = Next(TextWidth);
    Fields.Year = Next(YearWidth);
    Fields.Comment = Next(TextWidth); // all 30 bytes, also in a block that keeps a track number in the last two

    const auto Byte = [&](int Index) { return static_cast<unsigned char>(Block[static_cast<size_t>(Index)]); };
    // ID3v1.1 gives the comment's last two bytes to a zero and a track number; a zero track means none.
    const bool HasTrack = Byte(Offset - 2) == 0 && Byte(Offset - 1) != 0;
    Fields.Track = HasTrack ? Byte(Offset - 1) : 0;
    Fields.v1Tag = !HasTrack;
    Fields.GenreID = Byte(Offset);
    return Fields;
}
