#include "HeldBytes.h"

#include <algorithm>
#include <cstring>

namespace {

// The first read: a tag of a few KB and enough frames to be sure of them at the highest bit rate.
constexpr off_t FirstBytes = 32 << 10;
// What a read that runs on past the kept start adds at least.
constexpr off_t StepBytes = 16 << 10;
// The open keeps no more than this of the start; the worst case is junk before the first frame,
// which the test of MPEG audio follows for 256 KB at most.
constexpr off_t MostKept = 1 << 20;
// The end's tags: an ID3v1 tag, an APE footer before it, a Lyrics3 end.
constexpr off_t TailBytes = 1024;

} // namespace

HeldBytes::HeldBytes(std::shared_ptr<const SongFile> File) : FFile(std::move(File)) {}

// Reads the file's start, then, when its tags run past what was read, the start of what follows them.
off_t HeldBytes::AudioStart() const
{
    if (FAudioStart >= 0)
        return FAudioStart;
    FStartAt = 0;
    FStart.clear();
    Extend(std::min(FirstBytes, Size()));
    FAudioStart = SongBytes::AudioStart();
    if (FAudioStart >= FStartAt + static_cast<off_t>(FStart.size()) && FAudioStart < Size()) {
        FStartAt = FAudioStart;
        FStart.clear();
        Extend(std::min(FAudioStart + FirstBytes, Size()));
    }
    return FAudioStart;
}

// Makes the kept start reach To, reading what is missing at once; false when it cannot.
bool HeldBytes::Extend(off_t To) const
{
    const off_t End = FStartAt + static_cast<off_t>(FStart.size());
    if (To <= End)
        return true;
    if (FSettled || To - FStartAt > MostKept)
        return false;
    const off_t Until = std::min(Size(), std::max(To, End + StepBytes));
    const size_t Had = FStart.size();
    FStart.resize(static_cast<size_t>(Until - FStartAt));
    const ssize_t Got = FFile->ReadAt(FStart.data() + Had, FStart.size() - Had, End);
    FStart.resize(Had + static_cast<size_t>(std::max<ssize_t>(Got, 0)));
    return Got >= 0 && FStartAt + static_cast<off_t>(FStart.size()) >= std::min(To, Size());
}

ssize_t HeldBytes::ReadAt(void* Buffer, size_t Bytes, off_t Offset) const
{
    const off_t Size = this->Size();
    const off_t Want = std::min<off_t>(static_cast<off_t>(Bytes), std::max<off_t>(Size - Offset, 0));
    if (Want == 0)
        return 0;
    const off_t StartEnd = FStartAt + static_cast<off_t>(FStart.size());
    if (Offset >= FStartAt && Offset <= StartEnd && (Extend(Offset + Want) || Offset < StartEnd)) {
        const off_t Kept = std::min(Want, FStartAt + static_cast<off_t>(FStart.size()) - Offset);
        std::memcpy(Buffer, FStart.data() + (Offset - FStartAt), static_cast<size_t>(Kept));
        if (Kept == Want)
            return static_cast<ssize_t>(Kept);
        auto* Beyond = static_cast<unsigned char*>(Buffer) + Kept;
        const ssize_t Rest = FFile->ReadAt(Beyond, static_cast<size_t>(Want - Kept), Offset + Kept);
        return Rest < 0 ? Rest : static_cast<ssize_t>(Kept + Rest);
    }
    const off_t TailAt = std::max<off_t>(Size - TailBytes, 0);
    if (Offset >= TailAt && (FTailRead || !FSettled)) {
        if (!FTailRead) {
            FTail.resize(static_cast<size_t>(Size - TailAt));
            const ssize_t Got = FFile->ReadAt(FTail.data(), FTail.size(), TailAt);
            if (Got != static_cast<ssize_t>(FTail.size()))
                return Got < 0 ? Got : FFile->ReadAt(Buffer, Bytes, Offset);
            FTailRead = true;
        }
        std::memcpy(Buffer, FTail.data() + (Offset - TailAt), static_cast<size_t>(Want));
        return static_cast<ssize_t>(Want);
    }
    return FFile->ReadAt(Buffer, Bytes, Offset);
}
