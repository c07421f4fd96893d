#include "BackgroundScan.h"

#include "MpegHandle.h"

#include <mpg123.h>

#include <pthread.h>
#include <thread>
#include <utility>

namespace {

// Small, so that a read of the play that comes while one of the scan's is underway waits little
// (0.1 s on a link of 40 KB a second).
constexpr size_t ScanWindowBytes = 4096;

// The song's file read at leisure: only while the play's and the commands' reads leave it free.
class LeisureReads final : public SongBytes {
public:
    explicit LeisureReads(std::shared_ptr<const SongFile> File) : FFile(std::move(File)) {}
    off_t Size() const override { return FFile->Size(); }
    ssize_t ReadAt(void* Buffer, size_t Bytes, off_t Offset) const override
    {
        return FFile->ReadAtLeisure(Buffer, Bytes, Offset);
    }

private:
    const std::shared_ptr<const SongFile> FFile;
};

} // namespace

// What the scan's thread uses, shared with it.
struct BackgroundScan::Work {
    Work(std::shared_ptr<const SongFile> Song, std::shared_ptr<SongLength> Into)
        : File(std::move(Song)), Frames(File, File.Size(), ScanWindowBytes), Length(std::move(Into))
    {
    }

    const LeisureReads File;
    FrameFilter Frames;
    const std::shared_ptr<SongLength> Length;
    std::vector<off_t> Offsets;
    off_t Step = 0;
    std::atomic<bool> Done = false;
};

BackgroundScan::BackgroundScan(std::shared_ptr<const SongFile> File, long Rate, std::shared_ptr<SongLength> Length)
    : FWork(std::make_shared<Work>(std::move(File), std::move(Length)))
{
    std::thread([Scan = FWork, Rate] { Run(*Scan, Rate); }).detach();
}

BackgroundScan::~BackgroundScan()
{
    FWork->Frames.Cancel();
}

void BackgroundScan::Run(Work& Scan, long Rate)
{
    pthread_setname_np(pthread_self(), "scan");
    mpg123_handle* Handle = NewMpegHandle();
    if (!Handle)
        return;
    if (OpenThrough(Handle, Scan.Frames)) {
        const int64_t Scanned = ScanLength(Handle, Scan.Frames, Rate);
        off_t* Offsets = nullptr;
        off_t Step = 0;
        size_t Fill = 0;
        if (Scanned > 0 && !Scan.Frames.Cancelled() && mpg123_index(Handle, &Offsets, &Step, &Fill) == MPG123_OK && Fill > 0) {
            Scan.Offsets.assign(Offsets, Offsets + Fill);
            Scan.Step = Step;
            Scan.Done = true;
            Scan.Length->Learn(Scanned);
        }
    }
    mpg123_delete(Handle);
}

bool BackgroundScan::HandTo(mpg123_handle* Handle)
{
    if (!FWork->Done)
        return false;
    mpg123_set_index(Handle, FWork->Offsets.data(), FWork->Step, FWork->Offsets.size());
    return true;
}
