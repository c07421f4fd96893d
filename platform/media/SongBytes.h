#pragma once

// What reads a song's bytes: the file itself, or a view that keeps the stretches its open reads.

#include <cstddef>
#include <sys/types.h>

class SongBytes {
public:
    virtual off_t Size() const = 0;
    // As pread(2): may give fewer bytes than asked only at the end of the file or on a failure.
    virtual ssize_t ReadAt(void* Buffer, size_t Bytes, off_t Offset) const = 0;
    // Where the audio starts: after the ID3v2 tags in front, however many, or 0.
    virtual off_t AudioStart() const;

protected:
    ~SongBytes() = default;
};
