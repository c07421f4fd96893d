#include "FileStream.h"

#include "Exceptions.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TFileStream::TFileStream(const std::string& FileName, uint16_t /*Mode: always read-only, shared*/)
{
    // A name with a NUL in it would open a shorter name. O_NONBLOCK keeps the open of a FIFO from waiting
    // for a writer; such files are refused right after.
    if (FileName.find('\0') == std::string::npos)
        FHandle = ::open(FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat Info {};
    if (FHandle >= 0 && (::fstat(FHandle, &Info) != 0 || !S_ISREG(Info.st_mode))) {
        ::close(FHandle);
        FHandle = -1;
    }
    if (FHandle < 0)
        throw EFOpenError("Cannot open file " + FileName); // the whole name, a NUL in it included
    FSize = static_cast<int64_t>(Info.st_size);
}

TFileStream::~TFileStream()
{
    ::close(FHandle);
}

int64_t TFileStream::Read(void* Buffer, int64_t Count)
{
    auto* Bytes = static_cast<char*>(Buffer);
    int64_t Done = 0;
    while (Done < Count) {
        const ssize_t Got = ::pread(FHandle, Bytes + Done, static_cast<size_t>(Count - Done), FPosition + Done);
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got <= 0)
            break;
        Done += Got;
    }
    FPosition += Done;
    return Done;
}
