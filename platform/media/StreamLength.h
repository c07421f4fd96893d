#pragma once

// A song's length told by the first frames of its stream and the bytes between them and the end, for
// a song with no Info header to trust, and the places of its frames at one bit rate: the open reads
// a bounded amount whatever the file's length. The background scan's count of every frame replaces it.

#include "MpegFrames.h"

#include <cstdint>
#include <sys/types.h>

// Where the audio ends: the file's size less the tags behind it (ID3v1, APE, Lyrics3).
off_t AudioEnd(const SongBytes& File);

class StreamLength {
public:
    // Reads StartBytes of the frames at the start of the stream, the first of them at First.
    StreamLength(const SongBytes& File, off_t First, size_t StartBytes);

    // The frames from First to the audio's end; 0 when the start holds no frame. Exact to the frame
    // when all frames read share one bit rate, else from their mean size.
    int64_t Frames() const { return FFrames; }
    int64_t Samples() const { return FFrames * FFirst.Samples; } // at the first frames' rate
    bool OneBitRate() const { return FOneBitRate; }
    // Where frame Index starts, or up to two slots before it; for one bit rate only.
    off_t FrameAt(int64_t Index) const;

private:
    off_t FStart;
    FrameHeader FFirst;
    int64_t FFrames = 0;
    bool FOneBitRate = false;
};
