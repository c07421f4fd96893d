/*
 * Position arithmetic and all-or-nothing reads, built on the Size and Read that a derived stream
 * supplies.
 */
#include "Stream.h"

#include "Exceptions.h"

int64_t TStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    int64_t Base = 0;
    if (Origin == TSeekOrigin::soCurrent)
        Base = FPosition;
    else if (Origin == TSeekOrigin::soEnd)
        Base = Size();
    // Tested without overflowing; a position past the end is accepted.
    if (Offset < 0 ? Base + Offset < 0 : Base > INT64_MAX - Offset)
        return -1;
    FPosition = Base + Offset;
    return FPosition;
}

void TStream::ReadBuffer(void* Buffer, int64_t Count)
{
    if (Count != 0 && Read(Buffer, Count) != Count)
        throw EReadError("Stream read error");
}
