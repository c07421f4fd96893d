// Arbitrary bytes named .mp3: open, seek, play to the end through an output that takes all at once,
// close. Nothing may crash, hang or leak.
#include "AudioOutput.h"
#include "Mci.h"
#include "Playing.h"

#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using media_test::EndNotice;

size_t ThreadCount()
{
    size_t Count = 0;
    if (DIR* Tasks = opendir("/proc/self/task")) {
        while (const dirent* Entry = readdir(Tasks))
            Count += Entry->d_name[0] != '.';
        closedir(Tasks);
    }
    return Count;
}

const std::string& InputFile()
{
    static const std::string Name = [] {
        SetAudioOutputFactory([] { return MakeNullOutput(false); });
        return "/tmp/fuzz_media_open." + std::to_string(getpid()) + ".mp3";
    }();
    return Name;
}

// An open or a length scan that a close leaves behind ends on its own a moment later. The leak check
// after each input does not look into threads still running, so what they hold would read as lost:
// they are given a second to end first.
void AwaitThreadsLeftBehind(size_t FuzzerThreads)
{
    const auto Limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (ThreadCount() > FuzzerThreads && std::chrono::steady_clock::now() < Limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    const std::string& Name = InputFile();
    static const size_t FuzzerThreads = ThreadCount(); // its own, counted before the first open
    if (FILE* Out = std::fopen(Name.c_str(), "wb")) {
        std::fwrite(Data, 1, Size, Out);
        std::fclose(Out);
    }
    MCI_OPEN_PARMS Open{};
    Open.lpstrElementName = Name.c_str();
    if (mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &Open) != 0) {
        AwaitThreadsLeftBehind(FuzzerThreads);
        return 0;
    }
    MCI_STATUS_PARMS Length{};
    Length.dwItem = MCI_STATUS_LENGTH;
    mciSendCommand(Open.wDeviceID, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, &Length);
    MCI_SEEK_PARMS Seek{};
    Seek.dwTo = static_cast<uint32_t>(Length.dwReturn / 3);
    mciSendCommand(Open.wDeviceID, MCI_SEEK, MCI_WAIT | MCI_TO, &Seek);
    EndNotice End;
    MCI_PLAY_PARMS Play{};
    Play.dwCallback = reinterpret_cast<DWORD_PTR>(&End);
    if (mciSendCommand(Open.wDeviceID, MCI_PLAY, MCI_NOTIFY, &Play) == 0)
        End.Wait();
    MCI_GENERIC_PARMS Close{};
    mciSendCommand(Open.wDeviceID, MCI_CLOSE, MCI_WAIT, &Close);
    AwaitThreadsLeftBehind(FuzzerThreads);
    return 0;
}
