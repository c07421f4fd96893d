#pragma once

// Scans a song in a thread of its own once it has opened, for what only a scan gives: the seek index
// that makes every seek exact and quick, and the length counting every frame that can be decoded
// (damage laid over the song shortens it, parts joined at other rates change it).

#include "MpegFrames.h"
#include "SongFile.h"
#include "SongLength.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

struct mpg123_handle_struct;

class BackgroundScan {
public:
    // Tells Length what the scan found when it has run through; Rate is the song's output rate.
    BackgroundScan(std::shared_ptr<const SongFile> File, long Rate, std::shared_ptr<SongLength> Length);
    BackgroundScan(const BackgroundScan&) = delete;
    BackgroundScan& operator=(const BackgroundScan&) = delete;
    // Ends the scan at its next read that returns, without waiting for it: a read of storage that
    // stopped answering may never come back, and the scan's thread keeps what it uses until it ends.
    ~BackgroundScan();

    // Gives the finished scan's index to Handle; false while the scan runs, or when it found nothing.
    bool HandTo(mpg123_handle_struct* Handle);

private:
    struct Work;
    static void Run(Work& Scan, long Rate);

    std::shared_ptr<Work> FWork;
};
