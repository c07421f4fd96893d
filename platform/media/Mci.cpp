#include "Mci.h"

#include "MpegDevice.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

// The MPEG audio device serves these extensions, whatever their case.
bool HasMpegExtension(const std::string& Name)
{
    static const char* const Extensions[] = {".mp3", ".mp2", ".mp1", ".mpa", ".mpga"};
    const auto Dot = Name.find_last_of("./");
    if (Dot == std::string::npos || Name[Dot] != '.')
        return false;
    std::string Extension = Name.substr(Dot);
    std::transform(Extension.begin(), Extension.end(), Extension.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return std::find(std::begin(Extensions), std::end(Extensions), Extension) != std::end(Extensions);
}

// An open device and the time format its positions are given in. A format is a scale: Units of it
// stand for Frames of the song. Song fractions count hundred-thousandths of the length, so any song
// spans the track bar's fixed range; milliseconds count at the song's rate.
// The device closes with its entry, at the latest when the table goes at the program's end.
struct OpenMedia {
    OpenMedia(std::shared_ptr<MpegDevice> Opened, uint32_t Format) : Device(std::move(Opened)), TimeFormat(Format) {}
    OpenMedia(OpenMedia&&) = default;
    ~OpenMedia()
    {
        if (Device)
            Device->Close();
    }

    std::shared_ptr<MpegDevice> Device;
    uint32_t TimeFormat = MCI_FORMAT_MILLISECONDS;

    struct Scale {
        int64_t Units, Frames;
    };
    Scale InForce() const
    {
        if (TimeFormat == MCI_FORMAT_SONG_FRACTION)
            return {SongFractionUnits, Device->Length()};
        return {1000, Device->Rate()};
    }
    // The last unit that has begun by Frame, so the end reads as the whole length.
    uint32_t UnitsOf(int64_t Frame) const
    {
        const Scale S = InForce();
        return S.Frames > 0 ? static_cast<uint32_t>(Frame * S.Units / S.Frames) : 0;
    }
    // The first frame of Units, so a seek reads back as its target wherever a unit spans a frame or more.
    int64_t FrameOf(uint32_t Units) const
    {
        const Scale S = InForce();
        return std::min(Device->Length(), (int64_t{Units} * S.Frames + S.Units - 1) / S.Units);
    }

    static constexpr int64_t SongFractionUnits = 100000;
};

// Open devices by ID. IDs are never given twice, so a closed ID stays invalid. Commands come from
// one thread, the UI's, as the player sends them.
struct DeviceTable {
    std::map<MCIDEVICEID, OpenMedia> Devices;
    MCIDEVICEID LastId = 0;

    OpenMedia* Find(MCIDEVICEID Id)
    {
        const auto It = Devices.find(Id);
        return It == Devices.end() ? nullptr : &It->second;
    }
};

DeviceTable& Table()
{
    static DeviceTable Instance;
    return Instance;
}

MCIERROR OpenDevice(uint32_t Flags, MCI_OPEN_PARMS* Params)
{
    if (Params == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (Flags & MCI_OPEN_TYPE)
        return MCIERR_UNSUPPORTED_FUNCTION; // the device is chosen by the file's extension
    if ((Flags & MCI_OPEN_ELEMENT) == 0 || Params->lpstrElementName == nullptr)
        return MCIERR_FILENAME_REQUIRED;
    if (!HasMpegExtension(Params->lpstrElementName))
        return MCIERR_EXTENSION_NOT_FOUND;
    DeviceTable& Devices = Table();
    std::shared_ptr<MpegDevice> Device;
    const MCIDEVICEID Id = Devices.LastId + 1;
    auto* Sink = reinterpret_cast<MciNotifySink*>(Params->dwCallback);
    if (const MCIERROR Error = MpegDevice::Open(Id, Params->lpstrElementName, Sink, Device))
        return Error;
    Devices.LastId = Id;
    Device->TellVolumeTo(Sink);
    // Song fractions need a length to be fractions of.
    const uint32_t Format = Device->Length() > 0 ? MCI_FORMAT_SONG_FRACTION : MCI_FORMAT_MILLISECONDS;
    Devices.Devices.emplace(Id, OpenMedia(std::move(Device), Format));
    Params->wDeviceID = Id;
    return 0;
}

MCIERROR Status(const OpenMedia& Media, uint32_t Flags, MCI_STATUS_PARMS* Params)
{
    if (Params == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if ((Flags & MCI_STATUS_ITEM) == 0)
        return MCIERR_MISSING_PARAMETER;
    const MpegDevice& Device = *Media.Device;
    switch (Params->dwItem) {
    case MCI_STATUS_LENGTH: Params->dwReturn = Media.UnitsOf(Device.Length()); return 0;
    case MCI_STATUS_POSITION: Params->dwReturn = Media.UnitsOf(Device.Position()); return 0;
    case MCI_STATUS_MODE: Params->dwReturn = Device.Playing() ? MCI_MODE_PLAY : MCI_MODE_STOP; return 0;
    case MCI_STATUS_TIME_FORMAT: Params->dwReturn = Media.TimeFormat; return 0;
    case MCI_DGV_STATUS_VOLUME: Params->dwReturn = Device.Volume(); return 0;
    default: return MCIERR_BAD_CONSTANT;
    }
}

// Only the time format can be set, to either format at any time.
MCIERROR Set(OpenMedia& Media, uint32_t Flags, MCI_SET_PARMS* Params)
{
    if ((Flags & MCI_SET_TIME_FORMAT) == 0)
        return MCIERR_MISSING_PARAMETER;
    if (Params == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (Params->dwTimeFormat != MCI_FORMAT_MILLISECONDS && Params->dwTimeFormat != MCI_FORMAT_SONG_FRACTION)
        return MCIERR_BAD_TIME_FORMAT;
    Media.TimeFormat = Params->dwTimeFormat;
    return 0;
}

// The volume is the one audio item.
MCIERROR SetAudio(MpegDevice& Device, uint32_t Flags, MCI_DGV_SETAUDIO_PARMS* Params)
{
    if (Params == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if ((Flags & MCI_DGV_SETAUDIO_ITEM) == 0 || (Flags & MCI_DGV_SETAUDIO_VALUE) == 0)
        return MCIERR_MISSING_PARAMETER;
    if (Params->dwItem != MCI_DGV_SETAUDIO_VOLUME)
        return MCIERR_BAD_CONSTANT;
    if (Params->dwValue > MCI_VOLUME_NORMAL)
        return MCIERR_OUTOFRANGE;
    Device.SetVolume(Params->dwValue);
    return 0;
}

MCIERROR Capabilities(uint32_t Flags, MCI_GETDEVCAPS_PARMS* Params)
{
    if (Params == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if ((Flags & MCI_GETDEVCAPS_ITEM) == 0)
        return MCIERR_MISSING_PARAMETER;
    switch (Params->dwItem) {
    case MCI_GETDEVCAPS_CAN_PLAY: Params->dwReturn = 1; return 0;
    case MCI_GETDEVCAPS_CAN_RECORD:
    case MCI_GETDEVCAPS_CAN_EJECT:
    case MCI_GETDEVCAPS_HAS_VIDEO: Params->dwReturn = 0; return 0;
    case MCI_GETDEVCAPS_DEVICE_TYPE: Params->dwReturn = MCI_DEVTYPE_WAVEFORM_AUDIO; return 0;
    default: return MCIERR_BAD_CONSTANT;
    }
}

// Plays from the current position to the end; no range, and never waiting for the end.
MCIERROR Play(MpegDevice& Device, uint32_t Flags, MCI_PLAY_PARMS* Params)
{
    if (Flags & (MCI_FROM | MCI_TO | MCI_WAIT))
        return MCIERR_UNSUPPORTED_FUNCTION;
    MciNotifySink* Sink = nullptr;
    if (Flags & MCI_NOTIFY) {
        if (Params == nullptr)
            return MCIERR_NULL_PARAMETER_BLOCK;
        Sink = reinterpret_cast<MciNotifySink*>(Params->dwCallback);
    }
    return Device.Play(Sink);
}

MCIERROR Seek(const OpenMedia& Media, uint32_t Flags, MCI_SEEK_PARMS* Params)
{
    MpegDevice& Device = *Media.Device;
    const bool ToStart = Flags & MCI_SEEK_TO_START, To = Flags & MCI_TO;
    if (ToStart && To)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (ToStart)
        return Device.Seek(0);
    if (!To)
        return MCIERR_MISSING_PARAMETER;
    if (Params == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (Params->dwTo > Media.UnitsOf(Device.Length()))
        return MCIERR_OUTOFRANGE;
    return Device.Seek(Media.FrameOf(Params->dwTo));
}

} // namespace

MCIERROR mciSendCommand(MCIDEVICEID Id, uint32_t Command, uint32_t Flags, void* Params)
{
    if (Command == MCI_OPEN)
        return OpenDevice(Flags, static_cast<MCI_OPEN_PARMS*>(Params));
    DeviceTable& Devices = Table();
    OpenMedia* Media = Devices.Find(Id);
    if (Media == nullptr)
        return MCIERR_INVALID_DEVICE_ID;
    MpegDevice* Device = Media->Device.get();
    switch (Command) {
    case MCI_CLOSE: {
        const std::shared_ptr<MpegDevice> Closing = std::move(Media->Device);
        Devices.Devices.erase(Id);
        return Closing->Close();
    }
    case MCI_PLAY: return Play(*Device, Flags, static_cast<MCI_PLAY_PARMS*>(Params));
    case MCI_STOP: return Device->Stop();
    case MCI_SEEK: return Seek(*Media, Flags, static_cast<MCI_SEEK_PARMS*>(Params));
    case MCI_STATUS: return Status(*Media, Flags, static_cast<MCI_STATUS_PARMS*>(Params));
    case MCI_SET: return Set(*Media, Flags, static_cast<MCI_SET_PARMS*>(Params));
    case MCI_SETAUDIO: return SetAudio(*Device, Flags, static_cast<MCI_DGV_SETAUDIO_PARMS*>(Params));
    case MCI_GETDEVCAPS: return Capabilities(Flags, static_cast<MCI_GETDEVCAPS_PARMS*>(Params));
    default: return MCIERR_UNRECOGNIZED_COMMAND;
    }
}
