// The program's own start-up with a watch on its steps: prints, as each step ends, the milliseconds
// since the start-up probe started it (or since main when run alone), the milliseconds of CPU the
// user-interface thread has used by then, and the step's name, to stderr, one line each
// ("step MS CPU_MS NAME"). Runs the program's start exactly; ends when the probe ends it.
#include "Startup.h"

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
std::function<void(const char*)> Print;

// The probe's clock reading just before it started this program, when it passes it.
Clock::time_point StartedAt()
{
    if (const char* Ns = std::getenv("STARTUP_PROBE_START_NS"))
        return Clock::time_point(std::chrono::nanoseconds(std::strtoll(Ns, nullptr, 10)));
    return Clock::now();
}

} // namespace

int main(int, char** argv)
{
    const Clock::time_point Start = StartedAt();
    Print = [Start](const char* Step) {
        const double Ms = std::chrono::duration<double, std::milli>(Clock::now() - Start).count();
        timespec Cpu{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Cpu);
        std::fprintf(stderr, "step %.2f %.2f %s\n", Ms, Cpu.tv_sec * 1e3 + Cpu.tv_nsec / 1e6, Step);
    };
    Print("main entered (program loaded)");
    // Qt runs these once its platform is up, in the middle of building the application object.
    qAddPreRoutine([] { Print("display connection, platform"); });
    return RunOrrelin(argv[0], Print);
}
