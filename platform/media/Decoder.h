#pragma once

// One MPEG audio file decoded by libmpg123 to 16-bit PCM at the rate and channel count it starts
// with. Positions count PCM frames (one sample per channel).

#include "Mci.h"
#include "SongFile.h"
#include "SongLength.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <functional>
#include <sys/types.h>

class BackgroundScan;
class FrameFilter;
class HeldBytes;
struct mpg123_handle_struct;

// An Info/Xing header in the stream's first frame: none, one whose count the file bears out, or one
// it does not (a cut-off file, songs joined end to end).
enum class InfoHeader { None, Untrusted, Trusted };

class Decoder {
public:
    Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();

    // Opens and checks the file and learns its length, every request of its storage told to Watch;
    // 0, or the code saying why it can't be played. The open reads the stream's start and the tags
    // at its end, whatever the file's length; a scan in the background starts with the first Seek or
    // Read, and reads only while the decoder's reads leave the file free.
    MCIERROR Open(const std::string& FileName, std::shared_ptr<StorageWatch> Watch = std::make_shared<StorageWatch>());

    long Rate() const { return FRate; }
    int Channels() const { return FChannels; }
    size_t FrameBytes() const { return static_cast<size_t>(FChannels) * 2; }
    // Read from any thread. The open's length is the Info header's word, or told by the stream's
    // start (exact to the frame at one bit rate, else an estimate); the scan that follows the open
    // replaces it with the count of every frame that can be decoded.
    int64_t Length() const { return FLength->Frames(); }
    // Decoding ended at Frames, short of the length or past it: that is the length from now on, and
    // the listener hears of it when it differs.
    void EndedAt(int64_t Frames) { FLength->Learn(Frames); }
    // From any thread: Listener hears, on the scan's thread, that the scan changed the length; an
    // empty one stops it, and none is under way once this returns.
    void ListenToLength(std::function<void()> Listener) { FLength->Listen(std::move(Listener)); }

    // Moves to a frame within 0..Length, sample-accurate; false when a read of the file failed on the
    // way. A frame past the stream's true end (a length estimated too long) leaves it at the end.
    bool Seek(int64_t Frame);
    // Fills Buffer with up to Bytes of whole frames; the count given, 0 at the end of the stream or
    // once a read of the file failed.
    size_t Read(unsigned char* Buffer, size_t Bytes);
    // The last Seek or Read met a read of the file that failed: the song is not known to end there.
    bool Failed() const { return FFailed; }

private:
    MCIERROR OpenDecoder();
    MCIERROR LearnLength(InfoHeader Header);
    int64_t LengthFromStart(InfoHeader Header);
    void FollowScan();

    mpg123_handle_struct* FHandle = nullptr;
    std::shared_ptr<const SongFile> FFile;
    std::unique_ptr<HeldBytes> FHeld;     // the open's reads, kept
    std::unique_ptr<FrameFilter> FFrames; // what mpg123 reads the file through, FHeld
    std::unique_ptr<BackgroundScan> FScan;
    bool FScanStarted = false;
    long FRate = 0;
    int FChannels = 0;
    // Shared with the scan, which may store into it after the decoder has gone.
    std::shared_ptr<SongLength> FLength = std::make_shared<SongLength>();
    bool FEnded = false;
    bool FFailed = false;
};
