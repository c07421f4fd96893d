#pragma once

// What a file holds, told by its MPEG audio frames themselves (a frame header, its length, the next
// header there): where its audio starts, whether it is MPEG audio at all, and which of its bytes
// belong to chains of frames. All reads are positioned, so readers can share one file.

#include "SongBytes.h"

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <map>
#include <sys/types.h>
#include <vector>

// One MPEG audio frame header, as its four bytes tell it.
struct FrameHeader {
    size_t Length = 0; // in bytes; 0 when the bytes are no frame header
    uint32_t Kind = 0; // what the frames of one chain share: version, layer, sample rate
    uint32_t Rate = 0, Samples = 0;
    uint32_t BitRate = 0; // bits a second
    uint32_t Slot = 1;    // the bytes padding adds
};
FrameHeader ParseFrameHeader(const unsigned char* P);

// True once a long chain of frames of one kind (or one that runs to the audio's end) starts within
// the first stretch of the data, tags and leading junk aside: a few frames amid noise are accidents.
// A RIFF/WAVE file is MPEG audio only when its format tag says so.
bool HoldsMpegAudio(const SongBytes& File);

// Serves a file to libmpg123 with every byte outside a chain of frames read as zero, which mpg123
// skips like any damage: junk that looks like a frame header (another layer's, say) is never
// decoded into noise. A chain is a few frames in a row of one kind (version, layer, sample rate);
// a new kind with a chain of its own, as where songs are joined, is a new part, not junk.
class FrameFilter {
public:
    // Serves File as if it ended at FileSize, reading it in windows of WindowBytes. The file must
    // outlive the filter.
    FrameFilter(const SongBytes& File, off_t FileSize, size_t WindowBytes);
    void Widen(size_t WindowBytes) { FWindowBytes = WindowBytes; }
    // Where a chain of at least Frames frames (or one that runs to the end) first starts within
    // From..Before; the file's size when none does.
    off_t ChainOf(int Frames, off_t From, off_t Before);

    // As read(2) and lseek(2) on the file from where its audio starts: the ID3v2 tags in front are
    // never served, so mpg123 neither reads them nor needs to tell one from a frame.
    ssize_t Read(void* Buffer, size_t Bytes);
    // From any thread: every read from now on finds the end of the file.
    void Cancel() { FCancelled = true; }
    bool Cancelled() const { return FCancelled; }
    // A read of the file failed (not an end, nor a cancel) since the failures were last forgotten.
    bool ReadFailed() const { return FReadFailed; }
    void ForgetFailure() { FReadFailed = false; }
    off_t Seek(off_t Offset, int Whence);
    // The decoder tells a seek of its own is under way (mpg123_seek): every move in it is a landing.
    void Seeking(bool Under) { FSeeking = Under; }
    off_t Start() const { return FStart; } // in the file
    // Where reads first met a chain (the file's size before that).
    off_t FirstChain() const { return FFirstChain; }
    // Samples of the chained frames at Rate that reads have met since the last landing.
    int64_t SamplesAt(long Rate) const;

private:
    using Header = FrameHeader;
    bool Cover(off_t At, size_t Bytes);
    Header HeaderAt(off_t At);
    bool ChainRuns(off_t At, int Frames);
    off_t NextChain(off_t From);
    void Walk(unsigned char* Buffer, off_t From, off_t To);
    void Count(const Header& Frame);
    void Remember(off_t From, off_t To);
    void Forget(off_t From, off_t To);
    void Silence(unsigned char* Buffer, off_t From, off_t To) const;

    const SongBytes& FFile;
    size_t FWindowBytes;
    const off_t FSize;
    const off_t FStart;
    off_t FOffset = 0;
    std::atomic<bool> FCancelled = false;
    bool FReadFailed = false;
    off_t FBoundary;      // where the next frame is due, as far as reads have come
    bool FInChain = false;
    uint32_t FKind = 0;
    std::map<off_t, off_t> FDamage; // the stretches found outside chains, From to To, none touching
    bool FSeeking = false;
    off_t FFirstChain;
    struct RateSamples {
        uint32_t Rate = 0;
        int64_t Samples = 0;
    };
    RateSamples FSamples[9]; // one for each rate of MPEG 1, 2 and 2.5
    // The file's bytes around where headers were last looked for.
    off_t FWindowAt = 0;
    std::vector<unsigned char> FWindow;
};
