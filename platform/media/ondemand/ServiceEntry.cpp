#include "ServiceEntry.h"

extern "C" __attribute__((visibility("default"))) MCIERROR OrrelinMediaCommand(MCIDEVICEID Device, uint32_t Command,
                                                                                uint32_t Flags, void* Params)
{
    return mciSendCommand(Device, Command, Flags, Params);
}
