#include "OpenAside.h"

#include "MediaLimits.h"
#include "StorageWatch.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Shared by the waiting command and the opening thread, so either may go first.
struct Opening {
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    MCIERROR Error = 0;
    std::unique_ptr<Decoder> Opened;
};

} // namespace

MCIERROR OpenAside(const std::string& FileName, std::unique_ptr<Decoder>& Source)
{
    auto Shared = std::make_shared<Opening>();
    auto Watch = std::make_shared<StorageWatch>();
    std::thread([Shared, Watch, FileName] {
        auto Opened = std::make_unique<Decoder>();
        const MCIERROR Error = Opened->Open(FileName, Watch);
        std::lock_guard Lock(Shared->Mutex);
        Shared->Error = Error;
        if (Error == 0)
            Shared->Opened = std::move(Opened);
        Shared->Finished = true;
        Shared->Done.notify_all();
    }).detach();
    std::unique_lock Lock(Shared->Mutex);
    while (!Shared->Finished) {
        const auto Silent = Watch->Silence(StorageWatch::Clock::now());
        if (Silent >= StorageSilenceLimit) {
            Watch->GiveUp();
            return MCIERR_STORAGE_NO_ANSWER;
        }
        Shared->Done.wait_for(Lock, StorageSilenceLimit - Silent);
    }
    Source = std::move(Shared->Opened);
    return Shared->Error;
}
