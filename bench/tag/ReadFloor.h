#pragma once

// The least any tag reader must do per file: open it, learn its size, read its last 128 bytes, close it.
// Returns a checksum of the bytes read, so the work cannot be skipped.
#ifdef __cplusplus
extern "C"
#endif
    unsigned long ReadFloor(const char* const* Names, int Count);
