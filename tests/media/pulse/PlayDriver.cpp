// Plays a file through the command layer and its real output, for the sound-server checks. Positions
// are given in milliseconds.
//   PlayDriver stop FILE MS   plays MS milliseconds, stops, holds 600 ms; prints the position at the stop
//   PlayDriver end FILE       plays to the natural end; prints position and length
//   PlayDriver lose FILE      plays until the output fails (the script stops the server); prints the
//                             held position and the CPU seconds spent in the second after the failure
//   PlayDriver none FILE      prints the result of play when no output can be opened
//   PlayDriver commands FILE  reads play, stop, seek (to 1 s), position, notice and quit from its
//                             input, one a line, and answers each on a line: the result (or the value
//                             asked for), the milliseconds the command took, and of those the
//                             milliseconds the commanding thread was ready to run but waited for a
//                             processor (a busy machine's share, not the program's); quit closes the
//                             file, answers so, and ends the driver
#include "Mci.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

class Notices final : public MciNotifySink {
public:
    void Notify(MCIDEVICEID, uint32_t Code) override
    {
        std::lock_guard Lock(FMutex);
        FLast = Code;
        FChanged.notify_all();
    }
    uint32_t Last()
    {
        std::lock_guard Lock(FMutex);
        return FLast;
    }
    uint32_t Wait(std::chrono::milliseconds Timeout)
    {
        std::unique_lock Lock(FMutex);
        FChanged.wait_for(Lock, Timeout, [this] { return FLast != 0; });
        return FLast;
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    uint32_t FLast = 0;
};

uint32_t Status(MCIDEVICEID Id, uint32_t Item)
{
    MCI_STATUS_PARMS Status{};
    Status.dwItem = Item;
    mciSendCommand(Id, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, &Status);
    return static_cast<uint32_t>(Status.dwReturn);
}

double CpuSeconds()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec + (Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
}

// The milliseconds this thread has been ready to run but waited for a processor, as the kernel counts
// them; 0 where it does not.
double QueuedMilliseconds()
{
    std::ifstream Stat("/proc/thread-self/schedstat");
    double OnCpu = 0, Waiting = 0;
    return Stat >> OnCpu >> Waiting ? Waiting / 1e6 : 0;
}

// Each command line answered as it comes, so a script can act between them (stop the server). The
// close's result, at quit or the input's end.
MCIERROR Commands(MCIDEVICEID Id, Notices& Sink)
{
    char Line[64];
    for (;;) {
        const bool Quit = !std::fgets(Line, sizeof Line, stdin);
        const std::string Command = Quit ? "quit" : std::string(Line, std::strcspn(Line, "\n"));
        const auto Began = std::chrono::steady_clock::now();
        const double QueuedBefore = QueuedMilliseconds();
        uint32_t Answer = 0;
        if (Command == "quit") {
            MCI_GENERIC_PARMS Close{};
            Answer = mciSendCommand(Id, MCI_CLOSE, MCI_WAIT, &Close);
        } else if (Command == "play") {
            MCI_PLAY_PARMS Play{};
            Play.dwCallback = reinterpret_cast<DWORD_PTR>(&Sink);
            Answer = mciSendCommand(Id, MCI_PLAY, MCI_NOTIFY, &Play);
        } else if (Command == "stop") {
            MCI_GENERIC_PARMS Stop{};
            Answer = mciSendCommand(Id, MCI_STOP, MCI_WAIT, &Stop);
        } else if (Command == "seek") {
            MCI_SEEK_PARMS Seek{};
            Seek.dwTo = 1000;
            Answer = mciSendCommand(Id, MCI_SEEK, MCI_WAIT | MCI_TO, &Seek);
        } else if (Command == "position") {
            Answer = Status(Id, MCI_STATUS_POSITION);
        } else if (Command == "notice") {
            Answer = Sink.Last();
        }
        const std::chrono::duration<double, std::milli> Took = std::chrono::steady_clock::now() - Began;
        std::printf("%u %.1f %.1f\n", Answer, Took.count(), QueuedMilliseconds() - QueuedBefore);
        std::fflush(stdout);
        if (Command == "quit")
            return Answer;
    }
}

int Fail(const char* What)
{
    std::fprintf(stderr, "%s\n", What);
    return 1;
}

// Closes the device however the driver ends, before the sink its notices go to is gone.
struct ClosesAtEnd {
    MCIDEVICEID Id;
    ~ClosesAtEnd()
    {
        MCI_GENERIC_PARMS Close{};
        mciSendCommand(Id, MCI_CLOSE, MCI_WAIT, &Close);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Fail("usage: PlayDriver stop|end|lose|none|commands FILE [MS]");
    const std::string Mode = argv[1];
    MCI_OPEN_PARMS Open{};
    Open.lpstrElementName = argv[2];
    if (mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &Open) != 0)
        return Fail("open failed");
    const MCIDEVICEID Id = Open.wDeviceID;
    MCI_SET_PARMS Milliseconds{};
    Milliseconds.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    mciSendCommand(Id, MCI_SET, MCI_WAIT | MCI_SET_TIME_FORMAT, &Milliseconds);
    Notices Sink;
    const ClosesAtEnd Closer{Id};
    if (Mode == "commands")
        return Commands(Id, Sink) == 0 ? 0 : 1;
    MCI_PLAY_PARMS Play{};
    Play.dwCallback = reinterpret_cast<DWORD_PTR>(&Sink);
    const MCIERROR Played = mciSendCommand(Id, MCI_PLAY, MCI_NOTIFY, &Play);
    if (Mode == "none") {
        std::printf("%u\n", Played);
    } else if (Played != 0) {
        return Fail("play failed");
    } else if (Mode == "stop") {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(argc > 3 ? argv[3] : "1000")));
        MCI_GENERIC_PARMS Stop{};
        mciSendCommand(Id, MCI_STOP, MCI_WAIT, &Stop);
        std::printf("%u\n", Status(Id, MCI_STATUS_POSITION));
        std::this_thread::sleep_for(600ms);
    } else if (Mode == "end") {
        // However long the song, and then some: the end is told once the last of it has sounded.
        if (Sink.Wait(std::chrono::milliseconds(Status(Id, MCI_STATUS_LENGTH)) + 30s) != MCI_NOTIFY_SUCCESSFUL)
            return Fail("no successful notice");
        std::printf("%u %u\n", Status(Id, MCI_STATUS_POSITION), Status(Id, MCI_STATUS_LENGTH));
        std::this_thread::sleep_for(300ms); // open, as in the player, while the last of it sounds
    } else if (Mode == "lose") {
        if (Sink.Wait(30s) != MCI_NOTIFY_FAILURE)
            return Fail("no failure notice");
        const uint32_t Held = Status(Id, MCI_STATUS_POSITION);
        const double Before = CpuSeconds();
        std::this_thread::sleep_for(1s);
        if (Status(Id, MCI_STATUS_POSITION) != Held)
            return Fail("position moved after the failure");
        std::printf("%u %.3f\n", Held, CpuSeconds() - Before);
    }
    return 0;
}
