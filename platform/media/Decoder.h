#pragma once

// One MPEG audio file decoded by libmpg123 to 16-bit PCM at the rate and channel count it starts
// with. Positions count PCM frames (one sample per channel).

#include "Mci.h"
#include "SongFile.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <sys/types.h>

class BackgroundScan;
class FrameFilter;
struct mpg123_handle_struct;

class Decoder {
public:
    Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();

    // Opens and checks the file and learns its exact length; 0, or the code saying why it can't be played.
    MCIERROR Open(const std::string& FileName);

    long Rate() const { return FRate; }
    int Channels() const { return FChannels; }
    size_t FrameBytes() const { return static_cast<size_t>(FChannels) * 2; }
    // Read from any thread. A song opened on its Info header's word may learn a truer length from
    // the scan that follows the open.
    int64_t Length() const { return *FLength; }
    // At the end of the stream the frames actually decoded are the length, should the header have said otherwise.
    void SetLength(int64_t Frames) { *FLength = Frames; }

    // Moves to a frame within 0..Length, sample-accurate.
    bool Seek(int64_t Frame);
    // Fills Buffer with up to Bytes of whole frames; the count given, 0 at the end of the stream.
    size_t Read(unsigned char* Buffer, size_t Bytes);

private:
    MCIERROR OpenDecoder();
    MCIERROR LearnLength(bool HeaderTrusted);
    void TakeScannedIndex();

    mpg123_handle_struct* FHandle = nullptr;
    std::shared_ptr<const SongFile> FFile;
    std::unique_ptr<FrameFilter> FFrames; // what mpg123 reads the file through
    std::unique_ptr<BackgroundScan> FScan;
    long FRate = 0;
    int FChannels = 0;
    // Shared with the scan, which may store into it after the decoder has gone.
    std::shared_ptr<std::atomic<int64_t>> FLength = std::make_shared<std::atomic<int64_t>>(0);
    bool FEnded = false;
};
