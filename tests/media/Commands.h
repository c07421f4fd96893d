#pragma once

// The media commands as the media tests send them, and a sink that records the notices.
#include "Mci.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace media_test {

using namespace std::chrono_literals;

// Records the notices a device sends.
class Notices final : public MciNotifySink {
public:
    void Notify(MCIDEVICEID Device, uint32_t Code) override
    {
        std::lock_guard Lock(FMutex);
        FReceived.push_back({Device, Code});
        FChanged.notify_all();
    }
    // Waits up to Timeout for Count notices; what has come.
    std::vector<std::pair<MCIDEVICEID, uint32_t>> WaitFor(size_t Count, std::chrono::milliseconds Timeout = 5000ms)
    {
        std::unique_lock Lock(FMutex);
        FChanged.wait_for(Lock, Timeout, [&] { return FReceived.size() >= Count; });
        return FReceived;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    std::vector<std::pair<MCIDEVICEID, uint32_t>> FReceived;
};


inline MCIERROR OpenFile(const std::string& Name, MCIDEVICEID& Id)
{
    MCI_OPEN_PARMS Open{};
    Open.lpstrElementName = Name.c_str();
    const MCIERROR Error = mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &Open);
    Id = Open.wDeviceID;
    return Error;
}

inline uint32_t Status(MCIDEVICEID Id, uint32_t Item)
{
    MCI_STATUS_PARMS Status{};
    Status.dwItem = Item;
    EXPECT_EQ(mciSendCommand(Id, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, &Status), 0u);
    return static_cast<uint32_t>(Status.dwReturn);
}

inline uint32_t Position(MCIDEVICEID Id) { return Status(Id, MCI_STATUS_POSITION); }
inline uint32_t Length(MCIDEVICEID Id) { return Status(Id, MCI_STATUS_LENGTH); }

inline MCIERROR Play(MCIDEVICEID Id, MciNotifySink& Sink)
{
    MCI_PLAY_PARMS Play{};
    Play.dwCallback = reinterpret_cast<DWORD_PTR>(&Sink);
    return mciSendCommand(Id, MCI_PLAY, MCI_NOTIFY, &Play);
}

inline MCIERROR Stop(MCIDEVICEID Id)
{
    MCI_GENERIC_PARMS Stop{};
    return mciSendCommand(Id, MCI_STOP, MCI_WAIT, &Stop);
}

inline MCIERROR SeekTo(MCIDEVICEID Id, uint32_t To)
{
    MCI_SEEK_PARMS Seek{};
    Seek.dwTo = To;
    return mciSendCommand(Id, MCI_SEEK, MCI_WAIT | MCI_TO, &Seek);
}

inline MCIERROR SetFormat(MCIDEVICEID Id, uint32_t Format, uint32_t Flags = MCI_WAIT | MCI_SET_TIME_FORMAT)
{
    MCI_SET_PARMS Set{};
    Set.dwTimeFormat = Format;
    return mciSendCommand(Id, MCI_SET, Flags, &Set);
}

inline MCIERROR Close(MCIDEVICEID Id)
{
    MCI_GENERIC_PARMS Close{};
    return mciSendCommand(Id, MCI_CLOSE, MCI_WAIT, &Close);
}

} // namespace media_test
