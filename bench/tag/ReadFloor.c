/*
 * Sums the last byte of each listed file, passing over those it cannot open or read and those
 * shorter than 128 bytes.
 */
#include "ReadFloor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

unsigned long ReadFloor(const char* const* Names, int Count)
{
    unsigned long Sum = 0;
    unsigned char Block[128];
    for (int I = 0; I < Count; ++I) {
        int Handle = open(Names[I], O_RDONLY | O_CLOEXEC);
        struct stat Info;
        if (Handle < 0)
            continue;
        /* Testing the size first keeps the read offset from going negative. */
        if (fstat(Handle, &Info) == 0 && Info.st_size >= 128 &&
            pread(Handle, Block, sizeof Block, Info.st_size - 128) == (ssize_t)sizeof Block)
            Sum += Block[127];
        close(Handle);
    }
    return Sum;
}
