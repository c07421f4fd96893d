#pragma once

#include <array>
#include <optional>
#include <string>

// The fixed record at the very end of an audio file.
constexpr int TagBlockSize = 128;
using TagBlock = std::array<char, TagBlockSize>;

// Width bytes from Offset, cut at the first NUL, less trailing bytes of 0x20 and below. Bytes are kept as
// they are: no code page conversion, bytes from 0x80 up are ordinary characters.
std::string DecodeTagText(const TagBlock& Block, int Offset, int Width);

// True only for the capitals "TAG" in the first three bytes.
bool HasTagMarker(const TagBlock& Block);

struct TagFields {
    std::string Title;
    std::string Artist;
    std::string Album;
    std::string Year; // as it stands, never checked nor turned into a number
    std::string Comment;
    int Track = 0;
    bool v1Tag = true; // no track number in the block
    int GenreID = 0;   // 0-255, whether the genre table names it or not
};

// The fields of a block with the marker; nothing for any other block. Decoding never fails otherwise.
std::optional<TagFields> DecodeTagBlock(const TagBlock& Block);
