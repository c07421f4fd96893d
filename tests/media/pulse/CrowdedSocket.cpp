// Loaded into the driver (LD_PRELOAD): fifteen times in sixteen, the playback thread's sends of audio find
// the connection full, as with a sound server slow to read it, so a write goes out over several
// rounds of the output's loop.
#include <dlfcn.h>
#include <pthread.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr size_t AudioBytes = 4096; // larger than any command the output sends
constexpr unsigned TakenOneIn = 16;

bool OnPlaybackThread()
{
    char Name[16] = "";
    pthread_getname_np(pthread_self(), Name, sizeof Name);
    return std::strcmp(Name, "playback") == 0;
}

} // namespace

extern "C" ssize_t send(int Fd, const void* Data, size_t Bytes, int Flags)
{
    using Send = ssize_t (*)(int, const void*, size_t, int);
    static const auto RealSend = reinterpret_cast<Send>(dlsym(RTLD_NEXT, "send"));
    thread_local unsigned Tries = 0;
    if (Bytes > AudioBytes && OnPlaybackThread() && ++Tries % TakenOneIn != 0) {
        errno = EAGAIN;
        return -1;
    }
    return RealSend(Fd, Data, Bytes, Flags);
}
