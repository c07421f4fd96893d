#include "Decoder.h"

#include "BackgroundScan.h"
#include "HeldBytes.h"
#include "MpegFrames.h"
#include "MpegHandle.h"
#include "StreamLength.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

uint32_t BigEndian32(const unsigned char* P)
{
    return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3];
}

// Room for the tags that may follow the audio (ID3v1, APE, Lyrics3) beyond the bytes a header counts.
constexpr off_t TrailingTagRoom = 16384;

// What the stream's first frame says of its length. An Info/Xing header that counts the stream's
// frames gives the exact length, unless the file holds other bytes than it counts: a cut-off file
// keeps the header of the whole song, and in songs joined end to end or grown by damage the header
// counts only a part.
InfoHeader ReadInfoHeader(const SongBytes& File)
{
    const off_t Start = File.AudioStart();
    unsigned char Frame[64];
    if (File.ReadAt(Frame, sizeof Frame, Start) != static_cast<ssize_t>(sizeof Frame))
        return InfoHeader::None;
    for (size_t At = 4; At + 16 <= sizeof Frame; ++At) {
        if (std::memcmp(Frame + At, "Xing", 4) != 0 && std::memcmp(Frame + At, "Info", 4) != 0)
            continue;
        const uint32_t Flags = BigEndian32(Frame + At + 4);
        if ((Flags & 1) == 0)
            return InfoHeader::Untrusted;
        if ((Flags & 2) == 0)
            return InfoHeader::Trusted;
        const off_t Counted = BigEndian32(Frame + At + 12), Held = File.Size() - Start;
        return Held >= Counted && Held - Counted <= TrailingTagRoom ? InfoHeader::Trusted : InfoHeader::Untrusted;
    }
    return InfoHeader::None;
}

// The filter's windows while the open reads, small so that it reads no more than mpg123 needs; and
// while playing, a second of the song at 128 kbps: few reads, and on a slow link none that keeps the
// output waiting longer than the second it holds.
constexpr size_t OpenWindowBytes = 4096;
constexpr size_t PlayWindowBytes = 16 << 10;

// The frames read to tell one bit rate from several: for a stream with no header to trust, a second
// of the song at any rate; behind an Info header whose count gives the length, what the open's first
// read holds already.
constexpr size_t HeaderlessStartBytes = 1 << 16;
constexpr size_t InfoStartBytes = 16 << 10;

// A guessed seek index this many points long at most: a far seek reads a 4096th of the song at most
// to reach its frame.
constexpr int64_t GuessedIndexPoints = 4096;

} // namespace

Decoder::Decoder() = default;

Decoder::~Decoder()
{
    FScan.reset();
    if (FHandle) {
        mpg123_close(FHandle);
        mpg123_delete(FHandle);
    }
}

MCIERROR Decoder::Open(const std::string& FileName, std::shared_ptr<StorageWatch> Watch)
{
    if (const MCIERROR Error = SongFile::Open(FileName, std::move(Watch), FFile))
        return Error;
    FHeld = std::make_unique<HeldBytes>(FFile);
    // Refused before mpg123 sees it: mpg123 takes stray frame headers in noise for a short song.
    if (!HoldsMpegAudio(*FHeld))
        return MCIERR_NOT_MPEG_AUDIO;
    FFrames = std::make_unique<FrameFilter>(*FHeld, FHeld->Size(), OpenWindowBytes);
    if (const MCIERROR Error = OpenDecoder())
        return Error;
    const MCIERROR Error = LearnLength(ReadInfoHeader(*FHeld));
    FHeld->Settle();
    FFrames->Widen(PlayWindowBytes);
    return Error;
}

// Decodes to 16-bit samples in the format the stream starts with, and keeps that one format to the
// end. The filter it reads through has made junk between frames zeros, which it skips.
MCIERROR Decoder::OpenDecoder()
{
    FHandle = NewMpegHandle();
    if (!FHandle)
        return MCIERR_OUT_OF_MEMORY;
    mpg123_format_none(FHandle);
    const long* Rates = nullptr;
    size_t RateCount = 0;
    mpg123_rates(&Rates, &RateCount);
    for (size_t I = 0; I < RateCount; ++I)
        mpg123_format(FHandle, Rates[I], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    int Encoding = 0;
    if (!OpenThrough(FHandle, *FFrames) ||
        mpg123_getformat(FHandle, &FRate, &FChannels, &Encoding) != MPG123_OK || FRate <= 0 || FChannels < 1)
        return MCIERR_INVALID_FILE;
    KeepFormat(FHandle, FRate, FChannels);
    return 0;
}

// An Info/Xing header with the frame count (and the encoder's delay and padding, which mpg123 takes
// from it) gives the length at once; else the stream's start tells it. A scan in the background
// follows either way, for the length counting every frame and the seek index, once the song is
// first sought or read.
MCIERROR Decoder::LearnLength(InfoHeader Header)
{
    long Accurate = 0;
    double Unused = 0;
    mpg123_getstate(FHandle, MPG123_ACCURATE, &Accurate, &Unused);
    const bool Trusted = Accurate && Header == InfoHeader::Trusted;
    const int64_t Counted = LengthFromStart(Header);
    const int64_t Length = Trusted ? mpg123_length(FHandle) : Counted;
    if (Length <= 0)
        return MCIERR_INVALID_FILE;
    FLength->Set(Length);
    return 0;
}

// From the frames at the stream's start and the bytes held behind them. At one bit rate the frames
// lie at known places: mpg123 is given them as its seek index until the scan's comes, so a first far
// seek reads a little, not the song up to there. An Info frame holds no audio, and mpg123 counts it
// as no frame: the frames counted start behind it.
int64_t Decoder::LengthFromStart(InfoHeader Header)
{
    const off_t First = FFrames->FirstChain();
    unsigned char Head[4] = {};
    const off_t InfoBytes = Header == InfoHeader::None || FHeld->ReadAt(Head, sizeof Head, First) != sizeof Head
                                ? 0
                                : static_cast<off_t>(ParseFrameHeader(Head).Length);
    const size_t Read = Header == InfoHeader::Trusted ? InfoStartBytes : HeaderlessStartBytes;
    const StreamLength Stream(*FHeld, First + InfoBytes, Read);
    if (Stream.OneBitRate() && Stream.Frames() > 0) {
        const int64_t Step = std::max<int64_t>(1, (Stream.Frames() + GuessedIndexPoints - 1) / GuessedIndexPoints);
        std::vector<off_t> Offsets;
        for (int64_t Frame = 0; Frame < Stream.Frames(); Frame += Step)
            Offsets.push_back(Stream.FrameAt(Frame) - FFrames->Start());
        mpg123_set_index(FHandle, Offsets.data(), static_cast<off_t>(Step), Offsets.size());
    }
    return Stream.Samples();
}

// On the thread that uses the decoder, between reads. The scan starts only once the open and what
// follows it (the tag read, the labels) are done: the first seek or read comes after them all.
void Decoder::FollowScan()
{
    if (!FScanStarted) {
        FScanStarted = true;
        FScan = std::make_unique<BackgroundScan>(FFile, FRate, FLength);
    } else if (FScan && FScan->HandTo(FHandle)) {
        FScan.reset();
    }
}

bool Decoder::Seek(int64_t Frame)
{
    FollowScan();
    FFrames->ForgetFailure();
    // mpg123 fails a seek past the frames it finds as it fails one whose reads failed: only the
    // filter tells them apart.
    FFrames->Seeking(true);
    FEnded = mpg123_seek(FHandle, static_cast<off_t>(Frame), SEEK_SET) < 0;
    FFrames->Seeking(false);
    FFailed = FFrames->ReadFailed();
    return !FFailed;
}

size_t Decoder::Read(unsigned char* Buffer, size_t Bytes)
{
    FollowScan();
    size_t Total = 0;
    while (!FEnded && Total < Bytes) {
        size_t Done = 0;
        const int Result = mpg123_read(FHandle, Buffer + Total, Bytes - Total, &Done);
        Total += Done;
        // A new part of the stream comes in the format already chosen; only the stream's end ends it.
        if (Result == MPG123_NEW_FORMAT)
            continue;
        if (Result != MPG123_OK || Done == 0)
            FEnded = true;
    }
    FFailed = FFrames->ReadFailed();
    return Total - Total % FrameBytes();
}
