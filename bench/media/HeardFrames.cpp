// Plays each file named through the media service to an output that takes everything at once, and
// prints what it was given: milliseconds heard and the loudest sample, one line a file
// ("FILE MS PEAK", or "FILE refused CODE"). For comparing with another decoder on the same files.
#include "AudioOutput.h"
#include "Mci.h"
#include "Playing.h"

#include <cstdio>

using namespace media_test;

int main(int argc, char** argv)
{
    Heard Played;
    SetAudioOutputFactory([&Played] { return std::make_unique<CountingOutput>(Played); });
    for (int I = 1; I < argc; ++I) {
        MCI_OPEN_PARMS Open{};
        Open.lpstrElementName = argv[I];
        if (const MCIERROR Error = mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &Open)) {
            std::printf("%s refused %u\n", argv[I], Error);
            continue;
        }
        Played = {};
        EndNotice End;
        MCI_PLAY_PARMS Play{};
        Play.dwCallback = reinterpret_cast<DWORD_PTR>(&End);
        if (mciSendCommand(Open.wDeviceID, MCI_PLAY, MCI_NOTIFY, &Play) == 0)
            End.Wait();
        std::printf("%s %lld %d\n", argv[I], static_cast<long long>(Played.Ms()), Played.Peak);
        MCI_GENERIC_PARMS Close{};
        mciSendCommand(Open.wDeviceID, MCI_CLOSE, MCI_WAIT, &Close);
    }
    return 0;
}
