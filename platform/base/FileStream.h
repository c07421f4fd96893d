#pragma once

#include "Stream.h"

#include <cstdint>
#include <string>

// Open modes; read-only with sharing allowed is the one this system uses.
constexpr uint16_t fmOpenRead = 0x0000;
constexpr uint16_t fmShareDenyNone = 0x0040;

// A regular file opened for reading only. Anything else (a missing file, a directory, a FIFO, a device)
// raises EFOpenError "Cannot open file <name>" at once; opening never blocks. Closed by the destructor.
// Size is the file's size when it was opened: the check that refuses other files learns it anyway, and
// asking the system again would cost a tag read a fifth of its time.
class TFileStream : public TStream {
public:
    TFileStream(const std::string& FileName, uint16_t Mode);
    ~TFileStream() override;

    int64_t Size() override { return FSize; }
    int64_t Read(void* Buffer, int64_t Count) override;

private:
    int FHandle = -1;
    int64_t FSize = 0;
};
