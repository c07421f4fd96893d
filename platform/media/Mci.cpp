#include "Mci.h"

#include "MpegDevice.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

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

// Open devices by ID. IDs are never given twice, so a closed ID stays invalid. Commands come from
// one thread, the UI's, as the player sends them.
struct DeviceTable {
    std::map<MCIDEVICEID, std::unique_ptr<MpegDevice>> Devices;
    MCIDEVICEID LastId = 0;

    MpegDevice* Find(MCIDEVICEID Id)
    {
        const auto It = Devices.find(Id);
        return It == Devices.end() ? nullptr : It->second.get();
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
    std::unique_ptr<MpegDevice> Device;
    const MCIDEVICEID Id = Devices.LastId + 1;
    if (const MCIERROR Error = MpegDevice::Open(Id, Params->lpstrElementName, Device))
        return Error;
    Devices.LastId = Id;
    Devices.Devices.emplace(Id, std::move(Device));
    Params->wDeviceID = Id;
    return 0;
}

MCIERROR Status(MpegDevice& Device, uint32_t Flags, MCI_STATUS_PARMS* Params)
{
    if (Params == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if ((Flags & MCI_STATUS_ITEM) == 0)
        return MCIERR_MISSING_PARAMETER;
    switch (Params->dwItem) {
    case MCI_STATUS_LENGTH: Params->dwReturn = Device.LengthMs(); return 0;
    case MCI_STATUS_POSITION: Params->dwReturn = Device.PositionMs(); return 0;
    case MCI_STATUS_MODE: Params->dwReturn = Device.Playing() ? MCI_MODE_PLAY : MCI_MODE_STOP; return 0;
    default: return MCIERR_BAD_CONSTANT;
    }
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

MCIERROR Seek(MpegDevice& Device, uint32_t Flags, MCI_SEEK_PARMS* Params)
{
    const bool ToStart = Flags & MCI_SEEK_TO_START, To = Flags & MCI_TO;
    if (ToStart && To)
        return MCIERR_FLAGS_NOT_COMPATIBLE;
    if (ToStart)
        return Device.Seek(0);
    if (!To)
        return MCIERR_MISSING_PARAMETER;
    if (Params == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    return Device.Seek(Params->dwTo);
}

} // namespace

MCIERROR mciSendCommand(MCIDEVICEID Id, uint32_t Command, uint32_t Flags, void* Params)
{
    if (Command == MCI_OPEN)
        return OpenDevice(Flags, static_cast<MCI_OPEN_PARMS*>(Params));
    DeviceTable& Devices = Table();
    MpegDevice* Device = Devices.Find(Id);
    if (Device == nullptr)
        return MCIERR_INVALID_DEVICE_ID;
    switch (Command) {
    case MCI_CLOSE: Devices.Devices.erase(Id); return 0;
    case MCI_PLAY: return Play(*Device, Flags, static_cast<MCI_PLAY_PARMS*>(Params));
    case MCI_STOP: return Device->Stop();
    case MCI_SEEK: return Seek(*Device, Flags, static_cast<MCI_SEEK_PARMS*>(Params));
    case MCI_STATUS: return Status(*Device, Flags, static_cast<MCI_STATUS_PARMS*>(Params));
    case MCI_GETDEVCAPS: return Capabilities(Flags, static_cast<MCI_GETDEVCAPS_PARMS*>(Params));
    default: return MCIERR_UNRECOGNIZED_COMMAND;
    }
}
