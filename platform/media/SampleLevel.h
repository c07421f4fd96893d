#pragma once

// The volume where a device has none of its own (ALSA through libout123): samples scaled by the level.

#include <cstddef>
#include <cstdint>

// Scales the native-endian 16-bit samples of Data, in place, to Level thousandths of what they were
// (MCI_VOLUME_NORMAL leaves them), rounding toward zero so silence stays silent.
void ScaleSamples(unsigned char* Data, size_t Bytes, uint32_t Level);
