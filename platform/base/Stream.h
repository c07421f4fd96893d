#pragma once

#include "Object.h"

#include <cstdint>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A readable, seekable run of bytes. Sizes and positions are 64-bit, so files of 2 GiB and more work.
class TStream : public TObject {
public:
    virtual int64_t Size() = 0;
    int64_t Position() const { return FPosition; }
    // Moves to Offset from Origin and returns the new position; a position before the start is refused
    // and leaves the stream where it was (the result is then -1).
    int64_t Seek(int64_t Offset, TSeekOrigin Origin);
    // Reads up to Count bytes at the position and moves past them; returns how many were read
    // (fewer at the end or when the system fails the read).
    virtual int64_t Read(void* Buffer, int64_t Count) = 0;
    // Reads exactly Count bytes or raises EReadError "Stream read error".
    void ReadBuffer(void* Buffer, int64_t Count);

protected:
    int64_t FPosition = 0;
};
