#pragma once

// One MPEG audio file decoded by libmpg123 to 16-bit PCM at its own rate and channel count.
// Positions count PCM frames (one sample per channel).

#include "Mci.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct mpg123_handle_struct;

class Decoder {
public:
    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder();

    // Opens and checks the file and learns its exact length; 0, or the code saying why it can't be played.
    MCIERROR Open(const std::string& FileName);

    long Rate() const { return FRate; }
    int Channels() const { return FChannels; }
    size_t FrameBytes() const { return static_cast<size_t>(FChannels) * 2; }
    int64_t Length() const { return FLength; }
    // At the end of the stream the frames actually decoded are the length, should the header have said otherwise.
    void SetLength(int64_t Frames) { FLength = Frames; }

    // Moves to a frame within 0..Length, sample-accurate.
    bool Seek(int64_t Frame);
    // Fills Buffer with up to Bytes of whole frames; the count given, 0 at the end of the stream.
    size_t Read(unsigned char* Buffer, size_t Bytes);

private:
    MCIERROR OpenDecoder();
    MCIERROR LearnLength(bool HeaderTrusted);

    mpg123_handle_struct* FHandle = nullptr;
    int FFile = -1;
    long FRate = 0;
    int FChannels = 0;
    int64_t FLength = 0;
    bool FEnded = false;
};
