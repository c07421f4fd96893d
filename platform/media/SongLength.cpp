#include "SongLength.h"

#include <utility>

void SongLength::Learn(int64_t Frames)
{
    std::lock_guard Lock(FMutex);
    if (FFrames.exchange(Frames) != Frames && FListener)
        FListener();
}

void SongLength::Listen(std::function<void()> Listener)
{
    std::lock_guard Lock(FMutex);
    FListener = std::move(Listener);
}
