// The device's volume: a level of the output's stream, kept here so the next play starts at it.

#include "MpegDevice.h"

MCIERROR MpegDevice::SetVolume(uint32_t Level)
{
    FVolume = Level;
    FOutput->SetVolume(Level);
    return 0;
}

void MpegDevice::TellVolumeTo(MciNotifySink* Sink)
{
    std::lock_guard Lock(FVolumeMutex);
    FVolumeSink = Sink;
}

// Inside a call of the output's: the sink only hears of it.
void MpegDevice::VolumeHeard(uint32_t Level)
{
    if (FVolume.exchange(Level) == Level)
        return;
    std::lock_guard Lock(FVolumeMutex);
    if (FVolumeSink)
        FVolumeSink->VolumeChanged(FId);
}
