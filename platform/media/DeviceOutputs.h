#pragma once

// The outputs to a real sound device that the default factory chooses from, in its order.

#include "AudioOutput.h"

class DeviceOutput : public AudioOutput {
public:
    // After a Start that failed: the device is there but did not answer in time. No other output
    // is tried then, as ALSA's default may lead to the same sound server and wait on it without end.
    virtual bool NoAnswer() const = 0;
};

// A PulseAudio server (or PipeWire's stand-in for one); never starts a server of its own.
std::unique_ptr<DeviceOutput> MakePulseOutput();
// ALSA, through libout123.
std::unique_ptr<DeviceOutput> MakeAlsaOutput();
