#pragma once

// What the media module shows of itself: one command entry, mciSendCommand's, under this name.

#include "Mci.h"

inline constexpr char ServiceEntryName[] = "OrrelinMediaCommand";
using TServiceEntry = MCIERROR (*)(MCIDEVICEID Device, uint32_t Command, uint32_t Flags, void* Params);
