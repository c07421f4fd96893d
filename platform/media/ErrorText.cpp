#include "Mci.h"

#include <cstring>

namespace {

struct ErrorEntry {
    MCIERROR Code;
    const char* Text;
};

constexpr ErrorEntry ErrorTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "No media file is open on this device. Open the file again."},
    {MCIERR_UNRECOGNIZED_COMMAND, "The media service does not know this command."},
    {MCIERR_OUT_OF_MEMORY, "There is not enough memory to play this file. Close other programs and try again."},
    {MCIERR_CANNOT_LOAD_DRIVER, "The media service cannot be loaded. Install the program again."},
    {MCIERR_MISSING_PARAMETER, "The command lacks a value it needs."},
    {MCIERR_UNSUPPORTED_FUNCTION, "This device cannot carry out the command."},
    {MCIERR_FILE_NOT_FOUND, "The file cannot be found. Check its name and folder."},
    {MCIERR_EXTENSION_NOT_FOUND,
     "No device plays files of this type. Choose an MPEG audio file (.mp3, .mp2, .mp1, .mpa, .mpga)."},
    {MCIERR_OUTOFRANGE, "The position lies beyond the end of the song."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The command's options cannot be used together."},
    {MCIERR_BAD_CONSTANT, "The command asks for a value this device does not have."},
    {MCIERR_BAD_TIME_FORMAT, "This device does not count positions in that time format."},
    {MCIERR_INVALID_FILE, "The file cannot be played: it is damaged, or it is not a file."},
    {MCIERR_NULL_PARAMETER_BLOCK, "The command came without its parameters."},
    {MCIERR_FILENAME_REQUIRED, "Name the file to open."},
    {MCIERR_NO_AUDIO_OUTPUT, "No sound output is available. Check that the sound server or sound card is working."},
    {MCIERR_FILE_READ, "The file cannot be read. Check that you may read it."},
    {MCIERR_NOT_MPEG_AUDIO, "The file cannot be played: it is not MPEG audio."},
    {MCIERR_STORAGE_NO_ANSWER, "The file cannot be read: its storage does not answer."},
};

} // namespace

bool mciGetErrorString(MCIERROR Code, char* Buffer, uint32_t Size)
{
    if (Buffer == nullptr || Size == 0)
        return false;
    Buffer[0] = '\0';
    for (const ErrorEntry& Entry : ErrorTexts) {
        if (Entry.Code != Code)
            continue;
        std::strncpy(Buffer, Entry.Text, Size - 1);
        Buffer[Size - 1] = '\0';
        return true;
    }
    return false;
}
