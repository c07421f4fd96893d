#include "SongFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<SongReadHold> ReadHold = nullptr;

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

} // namespace

void SetSongReadHold(SongReadHold Hold)
{
    ReadHold = Hold;
}

MCIERROR SongFile::Open(const std::string& Name, std::shared_ptr<StorageWatch> Watch, std::shared_ptr<const SongFile>& File)
{
    const StorageWatch::Request Asking(*Watch);
    // Non-blocking, so a FIFO or device is refused at once instead of waiting for a writer.
    const int Descriptor = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Descriptor < 0)
        return OpenFailure(errno);
    struct stat Info {};
    if (fstat(Descriptor, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        ::close(Descriptor);
        return MCIERR_INVALID_FILE;
    }
    File = std::make_shared<const SongFile>(Descriptor, Info.st_size, std::move(Watch));
    return 0;
}

SongFile::SongFile(int Descriptor, off_t Size, std::shared_ptr<StorageWatch> Watch)
    : FFile(Descriptor), FSize(Size), FWatch(std::move(Watch))
{
}

SongFile::~SongFile()
{
    ::close(FFile);
}

ssize_t SongFile::ReadAtLeisure(void* Buffer, size_t Bytes, off_t Offset) const
{
    {
        std::unique_lock Lock(FTurns);
        FFree.wait(Lock, [this] { return FUnderway == 0; });
    }
    return Read(Buffer, Bytes, Offset);
}

ssize_t SongFile::ReadAt(void* Buffer, size_t Bytes, off_t Offset) const
{
    {
        std::lock_guard Lock(FTurns);
        ++FUnderway;
    }
    const ssize_t Got = Read(Buffer, Bytes, Offset);
    {
        std::lock_guard Lock(FTurns);
        if (--FUnderway == 0)
            FFree.notify_all();
    }
    return Got;
}

ssize_t SongFile::Read(void* Buffer, size_t Bytes, off_t Offset) const
{
    ssize_t Got = -1;
    if (!FWatch->GivenUp()) {
        const StorageWatch::Request Asking(*FWatch);
        Got = pread(FFile, Buffer, Bytes, Offset);
        if (const SongReadHold Hold = ReadHold.load(); Hold && (Got = Hold(Got)) < 0)
            errno = EIO;
    }
    // What an abandoned reader was given is not used: it reads no further.
    if (FWatch->GivenUp()) {
        errno = ECANCELED;
        return -1;
    }
    return Got;
}
