#include "Mci.h"

#include <algorithm>
#include <cctype>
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

MCIERROR OpenDevice(uint32_t Flags, MCI_OPEN_PARMS* Params)
{
    if (Params == nullptr)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if ((Flags & MCI_OPEN_ELEMENT) == 0 || Params->lpstrElementName == nullptr)
        return MCIERR_FILENAME_REQUIRED;
    if (!HasMpegExtension(Params->lpstrElementName))
        return MCIERR_EXTENSION_NOT_FOUND;
    return MCIERR_UNSUPPORTED_FUNCTION;
}

} // namespace

MCIERROR mciSendCommand(MCIDEVICEID Device, uint32_t Command, uint32_t Flags, void* Params)
{
    if (Command == MCI_OPEN)
        return OpenDevice(Flags, static_cast<MCI_OPEN_PARMS*>(Params));
    (void)Device;
    return MCIERR_INVALID_DEVICE_ID;
}
