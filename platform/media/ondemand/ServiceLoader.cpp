// The media commands of a program that loads the service at its first command.
#include "ServiceEntry.h"

#include <cstdio>

#include <dlfcn.h>

namespace {

// Found from the program's own folder ($ORIGIN in the name). Never unloaded: its playback threads live
// as long as the program.
TServiceEntry LoadService()
{
    void* Module = dlopen(ORRELIN_MEDIA_MODULE, RTLD_NOW | RTLD_LOCAL);
    void* Entry = Module ? dlsym(Module, ServiceEntryName) : nullptr;
    if (!Entry)
        std::fprintf(stderr, "orrelin: %s\n", dlerror());
    return reinterpret_cast<TServiceEntry>(Entry);
}

} // namespace

MCIERROR mciSendCommand(MCIDEVICEID Device, uint32_t Command, uint32_t Flags, void* Params)
{
    static const TServiceEntry Entry = LoadService(); // a failed load is not tried again
    return Entry ? Entry(Device, Command, Flags, Params) : MCIERR_CANNOT_LOAD_DRIVER;
}
