#pragma once

// The media player component: opens a file on the media service and plays, stops and seeks it
// with the exact commands the player relies on. It has no visible face. It alone knows when playback
// changed: it tells the application's scheduler, and whoever follows OnPlaybackChange.

#include "Component.h"
#include "Exceptions.h"
#include "Mci.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class EMCIDeviceError : public Exception {
    using Exception::Exception;
};

enum TMPNotifyValues { nvSuccessful, nvSuperseded, nvAborted, nvFailure };
enum TMPModes { mpNotReady, mpStopped, mpPlaying }; // the modes the media service reports
// What an OnPlaybackChange is for: a command (Open includes the close before it; Play's rewind at the
// song's end is a seek of its own), a device's notice, or the length changed.
enum TMPChanges { pcOpen, pcClose, pcPlay, pcStop, pcSeek, pcNotify, pcLength };

// Every command of every player goes through this entry; tests replace it to record commands.
using TMciCommandEntry = std::function<MCIERROR(MCIDEVICEID Device, uint32_t Command, uint32_t Flags, void* Params)>;

class TMediaPlayer : public TComponent {
public:
    explicit TMediaPlayer(TComponent* Owner);
    ~TMediaPlayer() override; // closes an open device, telling no one

    const std::string& FileName() const;
    void SetFileName(const std::string& Value); // stores the name; nothing else

    bool AutoRewind() const;
    void SetAutoRewind(bool Value);

    void Open();  // closes a device that is open, then opens FileName; EMCIDeviceError with the service's text
    void Close(); // MCI_CLOSE with MCI_WAIT when a device is open; the result is recorded only
    void Play();  // "No MCI device open" when none; AutoRewind at the end; MCI_PLAY with MCI_NOTIFY
    void Stop();  // "No MCI device open" when none; MCI_STOP with MCI_WAIT

    int32_t Position();                // MCI_STATUS position, without the open test
    void SetPosition(int32_t Value);   // "No MCI device open" when none; MCI_SEEK with MCI_WAIT | MCI_TO
    int32_t Length();                  // "No MCI device open" when none; MCI_STATUS length
    TMPModes Mode();                   // "No MCI device open" when none; MCI_STATUS mode
    // The unit of positions and lengths (MCI_FORMAT_*); "No MCI device open" when none. The write is
    // MCI_SET with MCI_SET_TIME_FORMAT, its result recorded only.
    uint32_t TimeFormat();
    void SetTimeFormat(uint32_t Value);

    // The open device's volume in thousandths of the normal level (MCI_VOLUME_NORMAL), as last set
    // or told; with none open, the level the next open starts at. The write stores it and, with a
    // device open, sends MCI_SETAUDIO with MCI_WAIT, its result recorded only. A device opens at the
    // normal level: after an open, a level other than that is sent so.
    uint32_t Volume() const;
    void SetVolume(uint32_t Value);
    // The open device's volume was set outside the program (the sound server's mixer); on the UI
    // thread, Volume telling the new level.
    std::function<void(TObject* Sender)> OnVolumeChange;

    MCIDEVICEID DeviceID() const; // 0 when no device is open
    MCIERROR Error() const;       // result of the last command sent
    TMPNotifyValues NotifyValue() const;
    std::function<void(TObject* Sender)> OnNotify;
    // The open device's length changed by itself (its scan counted the song after the open); on the
    // UI thread. Positions in the song-fraction unit move with it.
    std::function<void(TObject* Sender)> OnLengthChange;
    // Playback may have changed: a command that can change what plays or where went out, whatever its
    // result (not a query, nor a command refused for want of a device), or a notice or a length change
    // of the open device came in; on the UI thread, once the change is made and before OnNotify or
    // OnLengthChange. PlaybackChange tells which (pcClose before the first).
    std::function<void(TObject* Sender)> OnPlaybackChange;
    TMPChanges PlaybackChange() const;

    // Replaces the command entry for every player; returns the previous one. The default is mciSendCommand.
    static TMciCommandEntry SetCommandEntry(TMciCommandEntry Entry);

private:
    struct TState;
    MCIERROR Send(uint32_t Command, uint32_t Flags, void* Params); // through the entry; records the result
    void CheckOpen() const;
    void CloseDevice(); // when one is open; the command's part of Close
    void Changed(TMPChanges Change);
    void ReadDeviceFacts();
    DWORD_PTR Status(uint32_t Item);
    bool AtEnd();
    void Deliver(MCIDEVICEID Device, uint32_t NotifyCode);
    void DeliverLength(MCIDEVICEID Device);
    void SendVolume();
    void DeliverVolume(MCIDEVICEID Device);

    std::unique_ptr<TState> FState;
    uint32_t FVolume = MCI_VOLUME_NORMAL;
};
