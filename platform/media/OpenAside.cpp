#include "OpenAside.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Long enough for a slow share that answers; storage silent this long is taken for gone.
constexpr auto OpenLimit = std::chrono::seconds(5);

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
    std::thread([Shared, FileName] {
        auto Opened = std::make_unique<Decoder>();
        const MCIERROR Error = Opened->Open(FileName);
        std::lock_guard Lock(Shared->Mutex);
        Shared->Error = Error;
        if (Error == 0)
            Shared->Opened = std::move(Opened);
        Shared->Finished = true;
        Shared->Done.notify_all();
    }).detach();
    std::unique_lock Lock(Shared->Mutex);
    if (!Shared->Done.wait_for(Lock, OpenLimit, [&] { return Shared->Finished; }))
        return MCIERR_STORAGE_NO_ANSWER;
    Source = std::move(Shared->Opened);
    return Shared->Error;
}
