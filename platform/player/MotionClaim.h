#pragma once

// The application scheduler's claim that something in sight moves by itself, held or let go as told.

#include "Scheduler.h"

#include <optional>

class TMotionClaim {
public:
    void Hold(bool Moving)
    {
        if (!Moving)
            FClaim.reset();
        else if (!FClaim)
            FClaim.emplace(TScheduler::OfApplication());
    }

private:
    std::optional<TScheduler::TClaim> FClaim;
};
