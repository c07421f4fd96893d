#pragma once

// The media command vocabulary: commands, flags, items, notices and parameter records, with the
// numbers the media control interface gives them, and the two entry points of the service.

#include <cstdint>

using MCIDEVICEID = uint32_t;
using MCIERROR = uint32_t;
using DWORD_PTR = uintptr_t;

// Commands
constexpr uint32_t MCI_OPEN = 0x0803;
constexpr uint32_t MCI_CLOSE = 0x0804;
constexpr uint32_t MCI_PLAY = 0x0806;
constexpr uint32_t MCI_SEEK = 0x0807;
constexpr uint32_t MCI_STOP = 0x0808;
constexpr uint32_t MCI_GETDEVCAPS = 0x080B;
constexpr uint32_t MCI_SET = 0x080D;
constexpr uint32_t MCI_STATUS = 0x0814;
constexpr uint32_t MCI_SETAUDIO = 0x0873; // the digital-video devices' command, which audio devices take too

// Flags shared by every command
constexpr uint32_t MCI_NOTIFY = 0x1;
constexpr uint32_t MCI_WAIT = 0x2;
constexpr uint32_t MCI_FROM = 0x4;
constexpr uint32_t MCI_TO = 0x8;
// Flags of single commands
constexpr uint32_t MCI_OPEN_ELEMENT = 0x200;
constexpr uint32_t MCI_OPEN_TYPE = 0x2000;
constexpr uint32_t MCI_STATUS_ITEM = 0x100;
constexpr uint32_t MCI_SEEK_TO_START = 0x100;
constexpr uint32_t MCI_GETDEVCAPS_ITEM = 0x100;
constexpr uint32_t MCI_SET_TIME_FORMAT = 0x400;
constexpr uint32_t MCI_DGV_SETAUDIO_ITEM = 0x00800000;
constexpr uint32_t MCI_DGV_SETAUDIO_VALUE = 0x01000000;

// Status items
constexpr uint32_t MCI_STATUS_LENGTH = 1;
constexpr uint32_t MCI_STATUS_POSITION = 2;
constexpr uint32_t MCI_STATUS_MODE = 4;
constexpr uint32_t MCI_STATUS_TIME_FORMAT = 6;
constexpr uint32_t MCI_DGV_STATUS_VOLUME = 0x4019;

// Audio items (MCI_SETAUDIO)
constexpr uint32_t MCI_DGV_SETAUDIO_VOLUME = 0x4002;
// Volumes count thousandths of the normal level, which is the sound server's 100 %: a device opens
// at it, and takes 0 to it. Another program (the server's mixer) may set one above it.
constexpr uint32_t MCI_VOLUME_NORMAL = 1000;

// Time formats (MCI_SET_TIME_FORMAT, MCI_STATUS_TIME_FORMAT)
constexpr uint32_t MCI_FORMAT_MILLISECONDS = 0;
// Hundred-thousandths of the opened song's length, the format a device opens in when its length is
// known. The number is one the interface leaves unused.
constexpr uint32_t MCI_FORMAT_SONG_FRACTION = 0x100;

// Device capability items
constexpr uint32_t MCI_GETDEVCAPS_CAN_RECORD = 1;
constexpr uint32_t MCI_GETDEVCAPS_HAS_VIDEO = 3;
constexpr uint32_t MCI_GETDEVCAPS_DEVICE_TYPE = 4;
constexpr uint32_t MCI_GETDEVCAPS_CAN_EJECT = 7;
constexpr uint32_t MCI_GETDEVCAPS_CAN_PLAY = 8;

// Device modes (MCI_STATUS_MODE)
constexpr uint32_t MCI_MODE_STOP = 525;
constexpr uint32_t MCI_MODE_PLAY = 526;

// Device types (MCI_GETDEVCAPS_DEVICE_TYPE)
constexpr uint32_t MCI_DEVTYPE_WAVEFORM_AUDIO = 522;

// Result codes
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 261;
constexpr MCIERROR MCIERR_OUT_OF_MEMORY = 264;
// The service itself could not be loaded (a program that loads it at its first command).
constexpr MCIERROR MCIERR_CANNOT_LOAD_DRIVER = 266;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_FILE_NOT_FOUND = 275;
constexpr MCIERROR MCIERR_EXTENSION_NOT_FOUND = 281;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = 284;
constexpr MCIERROR MCIERR_BAD_CONSTANT = 290;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 293;
constexpr MCIERROR MCIERR_INVALID_FILE = 296;
constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = 297;
constexpr MCIERROR MCIERR_FILENAME_REQUIRED = 304;
// The interface's number for "no suitable wave output": no sound server or card could be opened, or
// the one in use stopped answering.
constexpr MCIERROR MCIERR_NO_AUDIO_OUTPUT = 326;
constexpr MCIERROR MCIERR_FILE_READ = 348;
// The first of the numbers the interface leaves to each device: the file holds no MPEG audio.
constexpr MCIERROR MCIERR_NOT_MPEG_AUDIO = 512;
// The next of them: the file's storage did not answer in time (a network share or other mount whose
// reads stopped coming back).
constexpr MCIERROR MCIERR_STORAGE_NO_ANSWER = 513;

// Completion notices
constexpr uint32_t MCI_NOTIFY_SUCCESSFUL = 0x1;
constexpr uint32_t MCI_NOTIFY_SUPERSEDED = 0x2;
constexpr uint32_t MCI_NOTIFY_ABORTED = 0x4;
constexpr uint32_t MCI_NOTIFY_FAILURE = 0x8;

// Parameter records. dwCallback holds an MciNotifySink* where MCI_NOTIFY is given.
struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};
struct MCI_OPEN_PARMS {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID;
    const char* lpstrDeviceType;
    const char* lpstrElementName;
    const char* lpstrAlias;
};
struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn;
    uint32_t dwItem;
    uint32_t dwTrack;
};
struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    uint32_t dwFrom;
    uint32_t dwTo;
};
struct MCI_SEEK_PARMS {
    DWORD_PTR dwCallback;
    uint32_t dwTo;
};
struct MCI_SET_PARMS {
    DWORD_PTR dwCallback;
    uint32_t dwTimeFormat;
    uint32_t dwAudio;
};
struct MCI_DGV_SETAUDIO_PARMS {
    DWORD_PTR dwCallback;
    uint32_t dwItem;
    uint32_t dwValue;
    uint32_t dwOver;
    const char* lpstrAlgorithm;
    const char* lpstrQuality;
};
struct MCI_GETDEVCAPS_PARMS {
    DWORD_PTR dwCallback;
    uint32_t dwReturn;
    uint32_t dwItem;
};

// Receives completion notices. Called on the service's playback thread, or inside the command that
// ends a play (a later play, a stop, a close); never after the device that sends them has been closed.
// The sink given as an open's callback also hears, on a thread of the service's, that the device's
// length changed by itself (a scan counted the song's frames after the open), and that its volume
// was set outside the program (the sound server's mixer); it sends no command meanwhile.
class MciNotifySink {
public:
    virtual void Notify(MCIDEVICEID Device, uint32_t NotifyCode) = 0;
    virtual void LengthChanged(MCIDEVICEID) {}
    virtual void VolumeChanged(MCIDEVICEID) {}

protected:
    ~MciNotifySink() = default;
};

// Carries out one command on a device (0 for MCI_OPEN); 0 on success, else an error code.
MCIERROR mciSendCommand(MCIDEVICEID Device, uint32_t Command, uint32_t Flags, void* Params);
// Copies the text for an error code into Buffer (always terminated); false when the code has none.
bool mciGetErrorString(MCIERROR Code, char* Buffer, uint32_t Size);
