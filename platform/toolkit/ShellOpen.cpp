#include "ShellOpen.h"

#include "OwnEnvironment.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <system_error>
#include <thread>
#include <vector>

namespace {

TShellOpenEntry& CurrentEntry()
{
    static TShellOpenEntry Entry = RunDesktopOpener;
    return Entry;
}

// Starts Program with Target as its only argument; the opener gets a clean signal mask, not ours, and
// the user's environment without the program's own settings.
bool Spawn(const char* Program, const std::string& Target, pid_t& Child)
{
    posix_spawnattr_t Attributes;
    if (posix_spawnattr_init(&Attributes) != 0)
        return false;
    sigset_t NoSignals;
    sigemptyset(&NoSignals);
    posix_spawnattr_setsigmask(&Attributes, &NoSignals);
    posix_spawnattr_setflags(&Attributes, POSIX_SPAWN_SETSIGMASK);

    std::string Name = Program;
    std::string Argument = Target;
    char* Arguments[] = {Name.data(), Argument.data(), nullptr};
    std::vector<char*> Environment = OwnEnvironment::Users();
    const bool Started = posix_spawnp(&Child, Program, nullptr, &Attributes, Arguments, Environment.data()) == 0;
    posix_spawnattr_destroy(&Attributes);
    return Started;
}

// Waits for this one child only, so nobody else's SIGCHLD handling is disturbed.
void ReapInBackground(pid_t Child)
{
    try {
        std::thread([Child] {
            while (waitpid(Child, nullptr, 0) == -1 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the child stays a zombie until we exit, which harms nothing else.
    }
}

} // namespace

void ShellOpen(const std::string& Target)
{
    if (CurrentEntry())
        CurrentEntry()(Target);
}

TShellOpenEntry SetShellOpenEntry(TShellOpenEntry Entry)
{
    TShellOpenEntry Previous = std::move(CurrentEntry());
    CurrentEntry() = std::move(Entry);
    return Previous;
}

void RunDesktopOpener(const std::string& Target)
{
    const bool Mail = Target.rfind("mailto:", 0) == 0;
    pid_t Child = 0;
    if ((Mail && Spawn("xdg-email", Target, Child)) || Spawn("xdg-open", Target, Child))
        ReapInBackground(Child);
}
