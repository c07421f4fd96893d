#include "StorageWatch.h"

StorageWatch::Request::Request(StorageWatch& Watch) : FWatch(Watch)
{
    std::lock_guard Lock(FWatch.FMutex);
    if (FWatch.FUnderway++ == 0)
        FWatch.FHeard = Clock::now();
}

StorageWatch::Request::~Request()
{
    std::lock_guard Lock(FWatch.FMutex);
    --FWatch.FUnderway;
    FWatch.FHeard = Clock::now();
}

StorageWatch::Clock::duration StorageWatch::Silence(Clock::time_point Now) const
{
    std::lock_guard Lock(FMutex);
    return FUnderway > 0 ? Now - FHeard : Clock::duration::zero();
}

void StorageWatch::GiveUp()
{
    std::lock_guard Lock(FMutex);
    FGivenUp = true;
}

bool StorageWatch::GivenUp() const
{
    std::lock_guard Lock(FMutex);
    return FGivenUp;
}
