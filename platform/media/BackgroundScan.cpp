#include "BackgroundScan.h"

#include "MpegHandle.h"

#include <mpg123.h>

BackgroundScan::BackgroundScan(int File, off_t FileSize, long Rate, std::atomic<int64_t>& Length)
    : FFrames(File, FileSize), FThread(&BackgroundScan::Run, this, Rate, std::ref(Length))
{
}

BackgroundScan::~BackgroundScan()
{
    FFrames.Cancel();
    FThread.join();
}

void BackgroundScan::Run(long Rate, std::atomic<int64_t>& Length)
{
    mpg123_handle* Handle = NewMpegHandle();
    if (!Handle)
        return;
    if (OpenThrough(Handle, FFrames)) {
        const int64_t Scanned = ScanLength(Handle, FFrames, Rate);
        off_t* Offsets = nullptr;
        off_t Step = 0;
        size_t Fill = 0;
        if (Scanned > 0 && !FFrames.Cancelled() && mpg123_index(Handle, &Offsets, &Step, &Fill) == MPG123_OK && Fill > 0) {
            FOffsets.assign(Offsets, Offsets + Fill);
            FStep = Step;
            Length = Scanned;
            FDone = true;
        }
    }
    mpg123_delete(Handle);
}

bool BackgroundScan::HandTo(mpg123_handle* Handle)
{
    if (!FDone)
        return false;
    mpg123_set_index(Handle, FOffsets.data(), FStep, FOffsets.size());
    return true;
}
