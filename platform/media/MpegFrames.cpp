#include "MpegFrames.h"

#include "StreamLength.h"

#include <algorithm>
#include <cstring>

namespace {

// How far into the data the test of MPEG audio looks for the first frames: junk before them is passed
// over up to this.
constexpr off_t ProbeBytes = 1 << 18;
// A chain this long is no accident of random bytes.
constexpr int ChainFrames = 4;
// Frames in a row that make the data MPEG audio for sure: longer than a sliver of a song amid noise.
constexpr int SureFrames = 32;
// The test's windows: small, so it reads only what it looks at.
constexpr size_t ProbeWindowBytes = 4096;
constexpr uint16_t WaveFormatMpeg = 0x55;

uint32_t LittleEndian32(const unsigned char* P)
{
    return uint32_t(P[0]) | uint32_t(P[1]) << 8 | uint32_t(P[2]) << 16 | uint32_t(P[3]) << 24;
}

// A RIFF/WAVE file's format tag, or 0 when the data is no such file (or shows no format chunk among
// its first ProbeBytes). Chunk sizes are added wide: a size near 4 GiB must not wrap to a step of 0.
uint16_t WaveFormatTag(const SongBytes& File, off_t Start)
{
    unsigned char Head[12];
    if (File.ReadAt(Head, sizeof Head, Start) != sizeof Head || std::memcmp(Head, "RIFF", 4) != 0 ||
        std::memcmp(Head + 8, "WAVE", 4) != 0)
        return 0;
    unsigned char Chunk[10];
    for (off_t At = Start + 12; At < Start + ProbeBytes && File.ReadAt(Chunk, sizeof Chunk, At) == sizeof Chunk;) {
        if (std::memcmp(Chunk, "fmt ", 4) == 0)
            return uint16_t(Chunk[8] | Chunk[9] << 8);
        const off_t Size = LittleEndian32(Chunk + 4);
        At += 8 + Size + (Size & 1);
    }
    return 0;
}

} // namespace

FrameHeader ParseFrameHeader(const unsigned char* P)
{
    static const uint16_t Kbps[2][3][16] = {
        {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
         {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
         {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
        {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
         {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
    static const uint32_t Rates[3] = {44100, 48000, 32000};
    FrameHeader Frame;
    if (P[0] != 0xFF || (P[1] & 0xE0) != 0xE0)
        return Frame;
    const int Version = (P[1] >> 3) & 3, Layer = 3 - ((P[1] >> 1) & 3), Bitrate = P[2] >> 4;
    const int RateIndex = (P[2] >> 2) & 3;
    // Reserved values, and free format, which no chain check can follow.
    if (Version == 1 || Layer == 3 || Bitrate == 0 || Bitrate == 15 || RateIndex == 3 || (P[3] & 3) == 2)
        return Frame;
    const bool Mpeg1 = Version == 3;
    Frame.Rate = Rates[RateIndex] >> (Mpeg1 ? 0 : Version == 2 ? 1 : 2);
    Frame.Samples = Layer == 0 ? 384 : Layer == 2 && !Mpeg1 ? 576 : 1152;
    Frame.BitRate = Kbps[Mpeg1 ? 0 : 1][Layer][Bitrate] * 1000u;
    const uint32_t Padding = (P[2] >> 1) & 1;
    Frame.Slot = Layer == 0 ? 4 : 1;
    if (Layer == 0)
        Frame.Length = (12 * Frame.BitRate / Frame.Rate + Padding) * 4;
    else
        Frame.Length = (Layer == 2 && !Mpeg1 ? 72 : 144) * Frame.BitRate / Frame.Rate + Padding;
    Frame.Kind = uint32_t(P[1] & 0xFE) << 8 | (P[2] & 0x0C);
    return Frame;
}

bool HoldsMpegAudio(const SongBytes& File)
{
    const off_t Start = File.AudioStart();
    if (const uint16_t Tag = WaveFormatTag(File, Start); Tag != 0 && Tag != WaveFormatMpeg)
        return false;
    const off_t End = AudioEnd(File);
    FrameFilter Frames(File, End, ProbeWindowBytes);
    return Frames.ChainOf(SureFrames, Start, Start + ProbeBytes) < End;
}

FrameFilter::FrameFilter(const SongBytes& File, off_t FileSize, size_t WindowBytes)
    : FFile(File), FWindowBytes(WindowBytes), FSize(FileSize), FStart(std::min(File.AudioStart(), FileSize)),
      FOffset(FStart), FBoundary(FStart), FFirstChain(FileSize)
{
}

// The window holds the file's bytes At..At+Bytes, read there afresh when it didn't; false when the
// file ends before.
bool FrameFilter::Cover(off_t At, size_t Bytes)
{
    const off_t End = At + static_cast<off_t>(Bytes);
    if (At >= FWindowAt && End <= FWindowAt + static_cast<off_t>(FWindow.size()))
        return true;
    FWindowAt = At;
    FWindow.resize(FWindowBytes);
    const ssize_t Got = End <= FSize ? FFile.ReadAt(FWindow.data(), std::min<off_t>(FWindowBytes, FSize - At), At) : 0;
    FReadFailed = FReadFailed || (Got < 0 && !FCancelled);
    const off_t Kept = std::clamp<off_t>(std::min<off_t>(Got, FSize - At), 0, static_cast<off_t>(FWindowBytes));
    FWindow.resize(static_cast<size_t>(Kept));
    return FWindow.size() >= Bytes;
}

FrameFilter::Header FrameFilter::HeaderAt(off_t At)
{
    return Cover(At, 4) ? ParseFrameHeader(&FWindow[static_cast<size_t>(At - FWindowAt)]) : Header{};
}

// A chain of frames of one kind starts At: it runs on for Frames frames, or to the end of the file.
bool FrameFilter::ChainRuns(off_t At, int Frames)
{
    const Header First = HeaderAt(At);
    for (int I = 0; I < Frames; ++I) {
        if (At == FSize)
            return I > 0;
        const Header Frame = HeaderAt(At);
        if (Frame.Length == 0 || Frame.Kind != First.Kind || At + static_cast<off_t>(Frame.Length) > FSize)
            return false;
        At += static_cast<off_t>(Frame.Length);
    }
    return true;
}

// The first chain at or after From; the file's size when there is none.
off_t FrameFilter::NextChain(off_t From)
{
    return ChainOf(ChainFrames, From, FSize);
}

off_t FrameFilter::ChainOf(int Frames, off_t From, off_t Before)
{
    for (off_t At = From; At < Before && At + 4 <= FSize && !FReadFailed; ++At)
        if (HeaderAt(At).Length != 0 && ChainRuns(At, Frames))
            return At;
    return FSize;
}

// Follows the frames through the bytes From..To just read into Buffer, zeroing what lies outside chains.
void FrameFilter::Walk(unsigned char* Buffer, off_t From, off_t To)
{
    FBoundary = std::max(FBoundary, FStart);
    while (FBoundary < To) {
        if (FInChain) {
            const Header Frame = HeaderAt(FBoundary);
            if (Frame.Length != 0 && Frame.Kind == FKind) {
                Forget(FBoundary, FBoundary + static_cast<off_t>(Frame.Length));
                FBoundary += static_cast<off_t>(Frame.Length);
                Count(Frame);
                continue;
            }
        }
        const off_t Damage = FBoundary;
        FBoundary = NextChain(FBoundary);
        Remember(Damage, FBoundary);
        FInChain = FBoundary < FSize;
        if (FInChain) {
            FKind = HeaderAt(FBoundary).Kind;
            FFirstChain = std::min(FFirstChain, FBoundary);
        }
    }
    Silence(Buffer, From, To);
}

// Every stretch found outside chains is kept, merged with those it touches: a part of the song read
// again after a seek is served as it was the first time, wherever the frames were followed from.
void FrameFilter::Remember(off_t From, off_t To)
{
    if (From >= To)
        return;
    auto Next = FDamage.upper_bound(From);
    if (Next != FDamage.begin() && std::prev(Next)->second >= From) {
        --Next;
        From = Next->first;
    }
    while (Next != FDamage.end() && Next->first <= To) {
        To = std::max(To, Next->second);
        Next = FDamage.erase(Next);
    }
    FDamage.emplace(From, To);
}

// Frames followed in a chain are no damage, whatever a look from elsewhere took them for (a read of
// the end's tags finds no chain where the last frames are).
void FrameFilter::Forget(off_t From, off_t To)
{
    auto Stretch = FDamage.upper_bound(From);
    if (Stretch != FDamage.begin())
        --Stretch;
    while (Stretch != FDamage.end() && Stretch->first < To) {
        const auto [Start, End] = *Stretch;
        if (End <= From) {
            ++Stretch;
            continue;
        }
        Stretch = FDamage.erase(Stretch);
        if (Start < From)
            FDamage.emplace(Start, From);
        if (End > To)
            Stretch = FDamage.emplace(To, End).first;
    }
}

// Zeroes the bytes From..To in Buffer that lie in a stretch outside chains.
void FrameFilter::Silence(unsigned char* Buffer, off_t From, off_t To) const
{
    auto Stretch = FDamage.upper_bound(From);
    if (Stretch != FDamage.begin())
        --Stretch;
    for (; Stretch != FDamage.end() && Stretch->first < To; ++Stretch) {
        const off_t ZeroFrom = std::max(Stretch->first, From), ZeroTo = std::min(Stretch->second, To);
        if (ZeroFrom < ZeroTo)
            std::memset(Buffer + (ZeroFrom - From), 0, static_cast<size_t>(ZeroTo - ZeroFrom));
    }
}

void FrameFilter::Count(const Header& Frame)
{
    for (RateSamples& At : FSamples) {
        if (At.Rate == 0)
            At.Rate = Frame.Rate;
        if (At.Rate == Frame.Rate) {
            At.Samples += Frame.Samples;
            return;
        }
    }
}

int64_t FrameFilter::SamplesAt(long Rate) const
{
    for (const RateSamples& At : FSamples)
        if (At.Rate == static_cast<uint32_t>(Rate))
            return At.Samples;
    return 0;
}

ssize_t FrameFilter::Read(void* Buffer, size_t Bytes)
{
    const size_t Wanted = static_cast<size_t>(std::clamp<off_t>(FSize - FOffset, 0, static_cast<off_t>(Bytes)));
    if (FCancelled || Wanted == 0)
        return 0;
    // mpg123 reads a frame or less at a time: the window saves a system call for each.
    ssize_t Got = Wanted;
    if (Wanted <= FWindowBytes && Cover(FOffset, Wanted))
        std::memcpy(Buffer, &FWindow[static_cast<size_t>(FOffset - FWindowAt)], Wanted);
    else
        Got = FFile.ReadAt(Buffer, Wanted, FOffset);
    FReadFailed = FReadFailed || (Got < 0 && !FCancelled);
    if (Got <= 0)
        return Got;
    Walk(static_cast<unsigned char*>(Buffer), FOffset, FOffset + Got);
    if (FReadFailed)
        return -1;
    FOffset += Got;
    return Got;
}

off_t FrameFilter::Seek(off_t Offset, int Whence)
{
    const off_t Base = Whence == SEEK_SET ? FStart : Whence == SEEK_CUR ? FOffset : FSize;
    if (Base + Offset < FStart)
        return -1;
    FOffset = Base + Offset;
    // Outside a seek of the decoder's, mpg123 moves relative to where it is only to step over a
    // frame's body or back to look again: the frames followed so far stay as they are. Any move of a
    // seek lands somewhere new, forward or back (on or just before a frame when mpg123 seeks by its
    // index, and its far seeks are relative too): frames are followed afresh from there, the
    // stretches found outside chains kept.
    const bool Step = !FSeeking && Whence == SEEK_CUR && FOffset <= FBoundary + static_cast<off_t>(FWindowBytes);
    if (!Step) {
        FBoundary = FOffset;
        FInChain = false;
        std::fill(std::begin(FSamples), std::end(FSamples), RateSamples{});
    }
    return FOffset - FStart;
}
