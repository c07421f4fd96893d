// The player's volume: the open device's, and kept for the next open while none is.

#include "MediaPlayer.h"

uint32_t TMediaPlayer::Volume() const
{
    return FVolume;
}

void TMediaPlayer::SetVolume(uint32_t Value)
{
    FVolume = Value;
    if (DeviceID() != 0)
        SendVolume();
}

void TMediaPlayer::SendVolume()
{
    MCI_DGV_SETAUDIO_PARMS Audio{};
    Audio.dwItem = MCI_DGV_SETAUDIO_VOLUME;
    Audio.dwValue = FVolume;
    Send(MCI_SETAUDIO, MCI_WAIT | MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE, &Audio);
}

// Runs on the UI thread. Notices of a device this player no longer holds are stale.
void TMediaPlayer::DeliverVolume(MCIDEVICEID Device)
{
    if (Device == 0 || Device != DeviceID())
        return;
    FVolume = static_cast<uint32_t>(Status(MCI_DGV_STATUS_VOLUME));
    if (OnVolumeChange)
        OnVolumeChange(this);
}
