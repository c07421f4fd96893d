#pragma once

// libmpg123 handles set up alike for playing and for scanning a file in the background: the same
// damage rules and the same reads through a FrameFilter, so both see the same frames.

#include <cstdint>

class FrameFilter;
struct mpg123_handle_struct;

void InitMpegLibrary();
// A handle that skips damage of any length and an ID3v2 tag (by seeking over it), decodes gaplessly
// and seeks to the exact sample with the decoder's state as it would be there; null when out of memory.
mpg123_handle_struct* NewMpegHandle();
// Opens the handle on what Frames serves; false when mpg123 refuses it.
bool OpenThrough(mpg123_handle_struct* Handle, FrameFilter& Frames);
// Decodes to 16-bit samples in this one format to the end, converting parts at other rates or
// channel counts.
void KeepFormat(mpg123_handle_struct* Handle, long Rate, int Channels);
// Reads every frame and counts the stream's samples at Rate, parts at other rates converted; 0
// when it cannot.
int64_t ScanLength(mpg123_handle_struct* Handle, const FrameFilter& Frames, long Rate);
