// Figures for the media service on two generated 10-minute files, one with an Info header and one
// without, each against bare libmpg123 measured in the same run:
//   open latency (the exact length learnt), seek latency over 100 random positions (the seek and the
//   first decoded block), the first far seek after an open on the Info header's word (at once, and
//   250 ms later, as soon as a hand could drag the thumb), one position query, and stop latency while
//   playing into a paced null output. The device's playback thread moves the decoder at the next
//   Play, so a device's seek counts from the seek command to the first block its output is given,
//   Play sent at once after the seek.
#include "AudioOutput.h"
#include "FirstBlockOutput.h"
#include "Mci.h"

#include <mpg123.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

struct Figures {
    double Median, Max;
};

Figures Summary(std::vector<double> Samples)
{
    std::sort(Samples.begin(), Samples.end());
    return {Samples[Samples.size() / 2], Samples.back()};
}

// From the seek command to the first block the output is given, Play sent at once after it; the
// play is stopped again.
double SeekToFirstBlockMs(MCIDEVICEID Id, uint32_t To)
{
    FirstBlockOutput::Forget();
    MCI_SEEK_PARMS Seek{};
    Seek.dwTo = To;
    MCI_PLAY_PARMS Play{};
    const auto Start = Clock::now();
    mciSendCommand(Id, MCI_SEEK, MCI_WAIT | MCI_TO, &Seek);
    mciSendCommand(Id, MCI_PLAY, 0, &Play);
    FirstBlockOutput::AwaitBlock(std::chrono::seconds(10));
    const double Took = Ms(Clock::now() - Start);
    MCI_GENERIC_PARMS Stop{};
    mciSendCommand(Id, MCI_STOP, MCI_WAIT, &Stop);
    return Took;
}

MCIDEVICEID OpenDevice(const std::string& File)
{
    MCI_OPEN_PARMS Open{};
    Open.lpstrElementName = File.c_str();
    if (mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &Open) != 0) {
        std::fprintf(stderr, "cannot open %s\n", File.c_str());
        std::exit(1);
    }
    MCI_SET_PARMS Milliseconds{};
    Milliseconds.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
    mciSendCommand(Open.wDeviceID, MCI_SET, MCI_WAIT | MCI_SET_TIME_FORMAT, &Milliseconds);
    return Open.wDeviceID;
}

void CloseDevice(MCIDEVICEID Id)
{
    MCI_GENERIC_PARMS Close{};
    mciSendCommand(Id, MCI_CLOSE, MCI_WAIT, &Close);
}

uint32_t Query(MCIDEVICEID Id, uint32_t Item)
{
    MCI_STATUS_PARMS Status{};
    Status.dwItem = Item;
    mciSendCommand(Id, MCI_STATUS, MCI_WAIT | MCI_STATUS_ITEM, &Status);
    return static_cast<uint32_t>(Status.dwReturn);
}

// The bare library's open, as a baseline: the handle, its format read, optionally the whole file scanned.
mpg123_handle* BareOpen(const std::string& File, bool Scan, long& Rate)
{
    mpg123_handle* Handle = mpg123_new(nullptr, nullptr);
    mpg123_param(Handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
    mpg123_open(Handle, File.c_str());
    int Channels, Encoding;
    mpg123_getformat(Handle, &Rate, &Channels, &Encoding);
    if (Scan)
        mpg123_scan(Handle);
    return Handle;
}

double BareOpenMs(const std::string& File, bool Scan)
{
    const auto Start = Clock::now();
    long Rate;
    mpg123_handle* Handle = BareOpen(File, Scan, Rate);
    mpg123_length(Handle);
    const double Took = Ms(Clock::now() - Start);
    mpg123_delete(Handle);
    return Took;
}

double DeviceOpenMs(const std::string& File)
{
    const auto Start = Clock::now();
    const MCIDEVICEID Id = OpenDevice(File);
    const double Took = Ms(Clock::now() - Start);
    CloseDevice(Id);
    return Took;
}

std::vector<uint32_t> RandomPositions(uint32_t LengthMs)
{
    std::mt19937 Random(42);
    std::uniform_int_distribution<uint32_t> Pick(0, LengthMs);
    std::vector<uint32_t> Positions(100);
    for (uint32_t& P : Positions)
        P = Pick(Random);
    return Positions;
}

Figures DeviceSeeks(const std::string& File)
{
    const MCIDEVICEID Id = OpenDevice(File);
    std::vector<double> Took;
    for (uint32_t To : RandomPositions(Query(Id, MCI_STATUS_LENGTH)))
        Took.push_back(SeekToFirstBlockMs(Id, To));
    CloseDevice(Id);
    return Summary(Took);
}

Figures BareSeeks(const std::string& File, bool Scan)
{
    long Rate;
    mpg123_handle* Handle = BareOpen(File, Scan, Rate);
    std::vector<unsigned char> Block(static_cast<size_t>(Rate / 10) * 4);
    std::vector<double> Took;
    for (uint32_t To : RandomPositions(static_cast<uint32_t>(mpg123_length(Handle) * 1000 / Rate))) {
        const auto Start = Clock::now();
        mpg123_seek(Handle, static_cast<off_t>(int64_t(To) * Rate / 1000), SEEK_SET);
        size_t Done = 0;
        mpg123_read(Handle, Block.data(), Block.size(), &Done);
        Took.push_back(Ms(Clock::now() - Start));
    }
    mpg123_delete(Handle);
    return Summary(Took);
}

// The first seek far into a song just opened: Wait after the open, then to 95 % of it. Ten opens.
Figures DeviceFirstFarSeeks(const std::string& File, std::chrono::milliseconds Wait)
{
    std::vector<double> Took;
    for (int I = 0; I < 10; ++I) {
        const MCIDEVICEID Id = OpenDevice(File);
        std::this_thread::sleep_for(Wait);
        Took.push_back(SeekToFirstBlockMs(Id, Query(Id, MCI_STATUS_LENGTH) / 20 * 19));
        CloseDevice(Id);
    }
    return Summary(Took);
}

Figures BareFirstFarSeeks(const std::string& File)
{
    std::vector<double> Took;
    for (int I = 0; I < 10; ++I) {
        long Rate;
        mpg123_handle* Handle = BareOpen(File, false, Rate);
        const auto Start = Clock::now();
        mpg123_seek(Handle, mpg123_length(Handle) / 20 * 19, SEEK_SET);
        Took.push_back(Ms(Clock::now() - Start));
        mpg123_delete(Handle);
    }
    return Summary(Took);
}

double PositionQueryNs(const std::string& File, bool Playing)
{
    const MCIDEVICEID Id = OpenDevice(File);
    MCI_PLAY_PARMS Play{};
    if (Playing)
        mciSendCommand(Id, MCI_PLAY, 0, &Play);
    constexpr int Count = 1000000;
    uint64_t Sum = 0;
    const auto Start = Clock::now();
    for (int I = 0; I < Count; ++I)
        Sum += Query(Id, MCI_STATUS_POSITION);
    const double Took = std::chrono::duration<double, std::nano>(Clock::now() - Start).count() / Count;
    CloseDevice(Id);
    return Sum == 0 && Playing ? -1 : Took;
}

Figures StopLatency(const std::string& File)
{
    const MCIDEVICEID Id = OpenDevice(File);
    std::vector<double> Took;
    for (int I = 0; I < 20; ++I) {
        MCI_PLAY_PARMS Play{};
        mciSendCommand(Id, MCI_PLAY, 0, &Play);
        std::this_thread::sleep_for(std::chrono::milliseconds(150 + 7 * I));
        MCI_GENERIC_PARMS Stop{};
        const auto Start = Clock::now();
        mciSendCommand(Id, MCI_STOP, MCI_WAIT, &Stop);
        Took.push_back(Ms(Clock::now() - Start));
    }
    CloseDevice(Id);
    return Summary(Took);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: media_bench WITH_INFO.mp3 WITHOUT_INFO.mp3\n");
        return 2;
    }
    const std::string WithInfo = argv[1], WithoutInfo = argv[2];
    const AudioOutputFactory Default = SetAudioOutputFactory([] { return std::make_unique<FirstBlockOutput>(); });
    mpg123_init();

    const double InfoOpen = DeviceOpenMs(WithInfo), BareInfoOpen = BareOpenMs(WithInfo, false);
    const double ScanOpen = DeviceOpenMs(WithoutInfo), BareScanOpen = BareOpenMs(WithoutInfo, true);
    std::printf("open, Info header:      %7.2f ms   (bare mpg123_open %.2f ms)\n", InfoOpen, BareInfoOpen);
    std::printf("open, no Info header:   %7.2f ms   (bare mpg123_open + mpg123_scan %.2f ms, ratio %.2f)\n", ScanOpen,
                BareScanOpen, ScanOpen / BareScanOpen);

    const Figures InfoSeek = DeviceSeeks(WithInfo), BareInfoSeek = BareSeeks(WithInfo, false);
    const Figures ScanSeek = DeviceSeeks(WithoutInfo), BareScanSeek = BareSeeks(WithoutInfo, true);
    std::printf("seek + Play to the first block, Info header: median %.3f ms, max %.2f ms   (bare seek + first block, no scan: median %.3f, max %.2f)\n",
                InfoSeek.Median, InfoSeek.Max, BareInfoSeek.Median, BareInfoSeek.Max);
    std::printf("seek + Play to the first block, scanned:     median %.3f ms, max %.2f ms   (bare seek + first block after scan: median %.3f, max %.2f)\n",
                ScanSeek.Median, ScanSeek.Max, BareScanSeek.Median, BareScanSeek.Max);

    using std::chrono_literals::operator""ms;
    const Figures FirstAtOnce = DeviceFirstFarSeeks(WithInfo, 0ms), FirstLater = DeviceFirstFarSeeks(WithInfo, 250ms);
    const Figures BareFirst = BareFirstFarSeeks(WithInfo);
    std::printf("first far seek (95 %%) + Play to the first block, Info header: at once after open median %.2f ms, max %.2f ms; 250 ms after open "
                "median %.3f ms, max %.3f ms   (bare mpg123, no scan: median %.2f, max %.2f; ratio of maxima %.3f)\n",
                FirstAtOnce.Median, FirstAtOnce.Max, FirstLater.Median, FirstLater.Max, BareFirst.Median, BareFirst.Max,
                FirstLater.Max / BareFirst.Max);

    std::printf("position query:         %.1f ns stopped, %.1f ns playing\n", PositionQueryNs(WithInfo, false),
                PositionQueryNs(WithInfo, true));
    const Figures Stop = StopLatency(WithInfo);
    std::printf("stop, paced null output: median %.3f ms, max %.3f ms over 20 stops\n", Stop.Median, Stop.Max);
    if (std::getenv("PULSE_SERVER")) {
        SetAudioOutputFactory(Default);
        const Figures Server = StopLatency(WithInfo);
        std::printf("stop, sound server:      median %.3f ms, max %.3f ms over 20 stops\n", Server.Median, Server.Max);
    }
    return 0;
}
