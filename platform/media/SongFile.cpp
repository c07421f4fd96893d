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

MCIERROR SongFile::Open(const std::string& Name, std::shared_ptr<const SongFile>& File)
{
    // Non-blocking, so a FIFO or device is refused at once instead of waiting for a writer.
    const int Descriptor = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (Descriptor < 0)
        return OpenFailure(errno);
    struct stat Info {};
    if (fstat(Descriptor, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        ::close(Descriptor);
        return MCIERR_INVALID_FILE;
    }
    File = std::make_shared<const SongFile>(Descriptor, Info.st_size);
    return 0;
}

SongFile::~SongFile()
{
    ::close(FFile);
}

ssize_t SongFile::ReadAt(void* Buffer, size_t Bytes, off_t Offset) const
{
    if (const SongReadHold Hold = ReadHold.load())
        Hold();
    return pread(FFile, Buffer, Bytes, Offset);
}
