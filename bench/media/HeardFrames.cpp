// Plays each file named through the media service to an output that takes everything at once, and
// prints what it was given: milliseconds heard and the loudest sample, one line a file
// ("FILE MS PEAK", or "FILE refused CODE"). For comparing with another decoder on the same files.
#include "AudioOutput.h"
#include "Mci.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

struct Heard {
    int64_t Frames = 0;
    int Peak = 0;
    long Rate = 1;
};
Heard Played;

class CountingOutput final : public AudioOutput {
public:
    bool Start(long Rate, int Channels) override
    {
        Played.Rate = Rate;
        FFrameBytes = static_cast<size_t>(Channels) * 2;
        return true;
    }
    bool Write(const unsigned char* Data, size_t Bytes) override
    {
        for (size_t I = 0; I + 1 < Bytes; I += 2)
            Played.Peak = std::max(Played.Peak, std::abs(int(int16_t(Data[I] | Data[I + 1] << 8))));
        Played.Frames += static_cast<int64_t>(Bytes / FFrameBytes);
        return true;
    }
    void Interrupt() override {}
    int64_t Delay(Clock::time_point) override { return 0; }
    void Drop() override {}
    void Close() override {}

private:
    size_t FFrameBytes = 4;
};

class EndNotice final : public MciNotifySink {
public:
    void Notify(MCIDEVICEID, uint32_t) override
    {
        std::lock_guard Lock(FMutex);
        FEnded = true;
        FChanged.notify_all();
    }
    void Wait()
    {
        std::unique_lock Lock(FMutex);
        FChanged.wait(Lock, [this] { return FEnded; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    bool FEnded = false;
};

} // namespace

int main(int argc, char** argv)
{
    SetAudioOutputFactory([] { return std::make_unique<CountingOutput>(); });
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
        std::printf("%s %lld %d\n", argv[I], static_cast<long long>(Played.Frames * 1000 / Played.Rate), Played.Peak);
        MCI_GENERIC_PARMS Close{};
        mciSendCommand(Open.wDeviceID, MCI_CLOSE, MCI_WAIT, &Close);
    }
    return 0;
}
