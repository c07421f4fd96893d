#pragma once

// The outputs to a real sound device that the default factory chooses from, in its order.

#include "AudioOutput.h"

// A PulseAudio server (or PipeWire's stand-in for one); never starts a server of its own.
std::unique_ptr<AudioOutput> MakePulseOutput();
// ALSA, through libout123.
std::unique_ptr<AudioOutput> MakeAlsaOutput();
