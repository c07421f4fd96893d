#include "MpegHandle.h"

#include "MpegFrames.h"

#include <mpg123.h>

#include <mutex>

namespace {

constexpr long SeekPreframes = 16;

ssize_t ReadFrames(void* Frames, void* Buffer, size_t Bytes)
{
    return static_cast<FrameFilter*>(Frames)->Read(Buffer, Bytes);
}

off_t SeekFrames(void* Frames, off_t Offset, int Whence)
{
    return static_cast<FrameFilter*>(Frames)->Seek(Offset, Whence);
}

} // namespace

void InitMpegLibrary()
{
    static std::once_flag Once;
    std::call_once(Once, [] { mpg123_init(); });
}

mpg123_handle* NewMpegHandle()
{
    InitMpegLibrary();
    int Error = MPG123_OK;
    mpg123_handle* Handle = mpg123_new(nullptr, &Error);
    if (!Handle)
        return nullptr;
    // An ID3v2 tag in front is passed over by a seek, never read: it may hold pictures of many MB.
    mpg123_param(Handle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_SKIP_ID3V2, 0.);
    mpg123_param(Handle, MPG123_RESYNC_LIMIT, -1, 0.);
    // A seek decodes this many frames before its target first, enough for the bit reservoir of
    // small frames: with fewer, the first tenth of a second after a seek comes out silent.
    mpg123_param(Handle, MPG123_PREFRAMES, SeekPreframes, 0.);
    return Handle;
}

bool OpenThrough(mpg123_handle* Handle, FrameFilter& Frames)
{
    return mpg123_replace_reader_handle(Handle, ReadFrames, SeekFrames, nullptr) == MPG123_OK &&
           mpg123_open_handle(Handle, &Frames) == MPG123_OK;
}

void KeepFormat(mpg123_handle* Handle, long Rate, int Channels)
{
    mpg123_format_none(Handle);
    mpg123_format(Handle, Rate, Channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
}

// mpg123 counts each frame's samples at the frame's own rate; those at another rate than the
// output's come out converted, more or fewer.
int64_t ScanLength(mpg123_handle* Handle, const FrameFilter& Frames, long Rate)
{
    if (mpg123_scan(Handle) != MPG123_OK)
        return 0;
    int64_t Length = mpg123_length(Handle);
    if (Length <= 0)
        return 0;
    for (const long Other : {8000L, 11025L, 12000L, 16000L, 22050L, 24000L, 32000L, 44100L, 48000L})
        if (Other != Rate)
            Length += Frames.SamplesAt(Other) * (Rate - Other) / Other;
    return Length;
}
