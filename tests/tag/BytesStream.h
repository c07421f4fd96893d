#pragma once

#include "Stream.h"

#include <algorithm>
#include <cstring>
#include <string>

// A stream over bytes in memory, for reading tags without files.
class TBytesStream : public TStream {
public:
    explicit TBytesStream(std::string Bytes) : FBytes(std::move(Bytes)) {}

    int64_t Size() override { return static_cast<int64_t>(FBytes.size()); }
    int64_t Read(void* Buffer, int64_t Count) override
    {
        const int64_t Available = std::max<int64_t>(0, Size() - FPosition);
        const int64_t Done = std::clamp<int64_t>(Count, 0, Available);
        if (Done > 0)
            std::memcpy(Buffer, FBytes.data() + FPosition, static_cast<size_t>(Done));
        FPosition += Done;
        return Done;
    }

private:
    std::string FBytes;
};
