#pragma once

// A song's open, which reads its file, on a thread of its own: the file may sit on storage that has
// stopped answering (a network share whose server went away), and the command waiting for the open
// must not wait without end. Storage that is slow but answers is waited for.

#include "Decoder.h"
#include "Mci.h"

#include <memory>
#include <string>

// Opens FileName into Source; 0, the code saying why it can't be played, or MCIERR_STORAGE_NO_ANSWER
// once a request of the song's storage has had no answer for StorageSilenceLimit (MediaLimits.h),
// long enough for a share that answers late. That open is given up on: its thread stops at its next
// request that returns (one the kernel holds ends only when the storage answers), and what it
// opened goes with it.
MCIERROR OpenAside(const std::string& FileName, std::unique_ptr<Decoder>& Source);
