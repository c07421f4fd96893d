#include "SampleLevel.h"

#include "Mci.h"

#include <cstring>

void ScaleSamples(unsigned char* Data, size_t Bytes, uint32_t Level)
{
    const auto Scale = static_cast<int32_t>(Level);
    for (size_t At = 0; At + sizeof(int16_t) <= Bytes; At += sizeof(int16_t)) {
        int16_t Sample;
        std::memcpy(&Sample, Data + At, sizeof Sample);
        Sample = static_cast<int16_t>(int32_t{Sample} * Scale / static_cast<int32_t>(MCI_VOLUME_NORMAL));
        std::memcpy(Data + At, &Sample, sizeof Sample);
    }
}
