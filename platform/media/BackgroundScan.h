#pragma once

// Scans a song in a thread of its own once it has opened on its Info header's word, for what only a
// scan gives: the seek index that makes the first far seek quick, and the length counting every
// frame that can be decoded (damage laid over the song shortens it).

#include "MpegFrames.h"

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

struct mpg123_handle_struct;

class BackgroundScan {
public:
    // Stores the length into Length when the scan has run through; Rate is the song's output rate.
    BackgroundScan(int File, off_t FileSize, long Rate, std::atomic<int64_t>& Length);
    BackgroundScan(const BackgroundScan&) = delete;
    BackgroundScan& operator=(const BackgroundScan&) = delete;
    ~BackgroundScan(); // ends the scan at its next read and waits for it

    // Gives the finished scan's index to Handle; false while the scan runs, or when it found nothing.
    bool HandTo(mpg123_handle_struct* Handle);

private:
    void Run(long Rate, std::atomic<int64_t>& Length);

    FrameFilter FFrames;
    std::vector<off_t> FOffsets;
    off_t FStep = 0;
    std::atomic<bool> FDone = false;
    std::thread FThread;
};
