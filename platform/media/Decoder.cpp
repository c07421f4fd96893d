#include "Decoder.h"

#include <mpg123.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void InitLibrary()
{
    static std::once_flag Once;
    std::call_once(Once, [] { mpg123_init(); });
}

MCIERROR OpenFailure(int Error)
{
    switch (Error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return MCIERR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return MCIERR_FILE_READ;
    case ENOMEM: return MCIERR_OUT_OF_MEMORY;
    default: return MCIERR_INVALID_FILE;
    }
}

uint32_t BigEndian32(const unsigned char* P)
{
    return uint32_t(P[0]) << 24 | uint32_t(P[1]) << 16 | uint32_t(P[2]) << 8 | P[3];
}

// Where the audio starts: after an ID3v2 tag, whose size is stored in 7-bit bytes.
off_t AudioStart(int File)
{
    unsigned char Header[10];
    if (pread(File, Header, sizeof Header, 0) != sizeof Header || std::memcmp(Header, "ID3", 3) != 0)
        return 0;
    const off_t Size = (Header[6] & 0x7f) << 21 | (Header[7] & 0x7f) << 14 | (Header[8] & 0x7f) << 7 | (Header[9] & 0x7f);
    return 10 + Size + ((Header[5] & 0x10) ? 10 : 0);
}

// An Info/Xing header that counts the stream's frames gives the exact length, unless the file no
// longer holds all the bytes it counts: a cut-off file keeps the header of the whole song.
bool HeaderGivesLength(int File, off_t FileSize)
{
    const off_t Start = AudioStart(File);
    unsigned char Frame[64];
    if (pread(File, Frame, sizeof Frame, Start) != static_cast<ssize_t>(sizeof Frame))
        return false;
    for (size_t At = 4; At + 16 <= sizeof Frame; ++At) {
        if (std::memcmp(Frame + At, "Xing", 4) != 0 && std::memcmp(Frame + At, "Info", 4) != 0)
            continue;
        const uint32_t Flags = BigEndian32(Frame + At + 4);
        if ((Flags & 1) == 0)
            return false;
        if ((Flags & 2) == 0)
            return true;
        const uint32_t Bytes = BigEndian32(Frame + At + 12);
        return FileSize - Start >= static_cast<off_t>(Bytes);
    }
    return false;
}

} // namespace

Decoder::~Decoder()
{
    if (FHandle) {
        mpg123_close(FHandle);
        mpg123_delete(FHandle);
    }
    if (FFile >= 0)
        ::close(FFile);
}

MCIERROR Decoder::Open(const std::string& FileName)
{
    FFile = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (FFile < 0)
        return OpenFailure(errno);
    struct stat Info {};
    if (fstat(FFile, &Info) != 0 || !S_ISREG(Info.st_mode))
        return MCIERR_INVALID_FILE;
    if (const MCIERROR Error = OpenDecoder())
        return Error;
    return LearnLength(HeaderGivesLength(FFile, Info.st_size));
}

// Decodes every rate mpg123 knows to 16-bit samples, keeping the stream's own rate and channels.
MCIERROR Decoder::OpenDecoder()
{
    InitLibrary();
    int Error = MPG123_OK;
    FHandle = mpg123_new(nullptr, &Error);
    if (!FHandle)
        return MCIERR_OUT_OF_MEMORY;
    mpg123_param(FHandle, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0.);
    mpg123_format_none(FHandle);
    const long* Rates = nullptr;
    size_t RateCount = 0;
    mpg123_rates(&Rates, &RateCount);
    for (size_t I = 0; I < RateCount; ++I)
        mpg123_format(FHandle, Rates[I], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    int Encoding = 0;
    if (mpg123_open_fd(FHandle, FFile) != MPG123_OK ||
        mpg123_getformat(FHandle, &FRate, &FChannels, &Encoding) != MPG123_OK || FRate <= 0 || FChannels < 1)
        return MCIERR_INVALID_FILE;
    return 0;
}

// An Info/Xing header with the frame count (and the encoder's delay and padding, which mpg123 takes
// from it) gives the exact length at once; otherwise the whole file is scanned.
MCIERROR Decoder::LearnLength(bool HeaderTrusted)
{
    long Accurate = 0;
    double Unused = 0;
    mpg123_getstate(FHandle, MPG123_ACCURATE, &Accurate, &Unused);
    if (!(Accurate && HeaderTrusted) && mpg123_scan(FHandle) != MPG123_OK)
        return MCIERR_INVALID_FILE;
    const off_t Length = mpg123_length(FHandle);
    if (Length <= 0)
        return MCIERR_INVALID_FILE;
    FLength = Length;
    return 0;
}

bool Decoder::Seek(int64_t Frame)
{
    FEnded = false;
    return mpg123_seek(FHandle, static_cast<off_t>(Frame), SEEK_SET) >= 0;
}

size_t Decoder::Read(unsigned char* Buffer, size_t Bytes)
{
    size_t Total = 0;
    while (!FEnded && Total < Bytes) {
        size_t Done = 0;
        const int Result = mpg123_read(FHandle, Buffer + Total, Bytes - Total, &Done);
        Total += Done;
        // A damaged stretch that mpg123 cannot get past ends the song, as does a change of format.
        if (Result != MPG123_OK || Done == 0)
            FEnded = true;
    }
    return Total - Total % FrameBytes();
}
