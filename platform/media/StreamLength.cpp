#include "StreamLength.h"

#include <cstring>
#include <vector>

namespace {

constexpr off_t Id3v1Bytes = 128, ApeFooterBytes = 32, Lyrics3EndBytes = 15;

uint32_t LittleEndian32(const unsigned char* P)
{
    return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

// The size of the tag that ends at End, or 0 when none does.
off_t TagEndingAt(const SongBytes& File, off_t End)
{
    unsigned char Tail[ApeFooterBytes];
    if (End >= Id3v1Bytes && File.ReadAt(Tail, 3, End - Id3v1Bytes) == 3 && std::memcmp(Tail, "TAG", 3) == 0)
        return Id3v1Bytes;
    if (End < ApeFooterBytes || File.ReadAt(Tail, sizeof Tail, End - ApeFooterBytes) != sizeof Tail)
        return 0;
    if (std::memcmp(Tail, "APETAGEX", 8) == 0) {
        const off_t HeaderBytes = (Tail[23] & 0x80) ? ApeFooterBytes : 0; // its header, when it has one
        return LittleEndian32(Tail + 12) + HeaderBytes;
    }
    // Lyrics3 v2: six digits of size (the tag less this end), then "LYRICS200".
    const unsigned char* End15 = Tail + sizeof Tail - Lyrics3EndBytes;
    if (std::memcmp(End15 + 6, "LYRICS200", 9) != 0)
        return 0;
    off_t Size = 0;
    for (int I = 0; I < 6; ++I) {
        if (End15[I] < '0' || End15[I] > '9')
            return 0;
        Size = Size * 10 + (End15[I] - '0');
    }
    return Size + Lyrics3EndBytes;
}

} // namespace

off_t AudioEnd(const SongBytes& File)
{
    off_t End = File.Size();
    // Three kinds at most, in any order; a size that runs past the start is no tag.
    for (int I = 0; I < 3; ++I) {
        const off_t Tag = TagEndingAt(File, End);
        if (Tag <= 0 || Tag > End)
            break;
        End -= Tag;
    }
    return End;
}

StreamLength::StreamLength(const SongBytes& File, off_t First, size_t StartBytes) : FStart(First)
{
    std::vector<unsigned char> Start(StartBytes);
    const ssize_t Got = File.ReadAt(Start.data(), Start.size(), First);
    const off_t Held = AudioEnd(File) - First;
    if (Got < 4 || Held <= 0)
        return;
    int64_t Read = 0;
    off_t Bytes = 0;
    FOneBitRate = true;
    for (size_t At = 0; At + 4 <= static_cast<size_t>(Got);) {
        const FrameHeader Frame = ParseFrameHeader(&Start[At]);
        if (Frame.Length == 0 || (Read > 0 && Frame.Kind != FFirst.Kind))
            break;
        if (Read == 0)
            FFirst = Frame;
        FOneBitRate = FOneBitRate && Frame.BitRate == FFirst.BitRate;
        ++Read;
        Bytes += static_cast<off_t>(Frame.Length);
        At += Frame.Length;
    }
    if (Read == 0)
        return;
    if (!FOneBitRate) {
        FFrames = (Held * Read + Bytes / 2) / Bytes;
        return;
    }
    // Padding keeps the frames' mean at Samples / 8 * BitRate / Rate bytes, each within a slot of
    // it: one count of frames fits the bytes held.
    const int64_t Scale = int64_t{FFirst.Samples} * FFirst.BitRate, Per = 8 * int64_t{FFirst.Rate};
    FFrames = (Held + FFirst.Slot) * Per / Scale;
}

off_t StreamLength::FrameAt(int64_t Index) const
{
    const int64_t Scale = int64_t{FFirst.Samples} * FFirst.BitRate, Per = 8 * int64_t{FFirst.Rate};
    const off_t At = FStart + Index * Scale / Per - FFirst.Slot;
    return At < FStart ? FStart : At;
}
