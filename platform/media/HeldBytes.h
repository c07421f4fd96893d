#pragma once

// The song's file as its open reads it: the stretch where the stream starts and the tags at the end
// are each read once and kept, so telling MPEG audio, the Info header, the length from the stream's
// start and mpg123's first frames share one read. Until Settle a read that runs on past the kept
// start extends it by one read of what is missing; afterwards what is not kept comes from the file.
// Used by one thread at a time.

#include "SongBytes.h"
#include "SongFile.h"

#include <memory>
#include <vector>

class HeldBytes final : public SongBytes {
public:
    explicit HeldBytes(std::shared_ptr<const SongFile> File);

    off_t Size() const override { return FFile->Size(); }
    ssize_t ReadAt(void* Buffer, size_t Bytes, off_t Offset) const override;
    off_t AudioStart() const override;
    // The open is done: nothing more is kept.
    void Settle() { FSettled = true; }

private:
    bool Extend(off_t To) const;
    const std::shared_ptr<const SongFile> FFile;
    bool FSettled = false;
    mutable off_t FStartAt = 0;
    mutable std::vector<unsigned char> FStart;
    mutable bool FTailRead = false;
    mutable std::vector<unsigned char> FTail;
    mutable off_t FAudioStart = -1;
};
