// Figures for the open of songs of any length, each against what reading the whole song costs
// (bare libmpg123's open and scan, which the open did before it read only the stream's start),
// measured in the same run:
//   open to playable (the open command, then Play to the first block the output is given), the
//   bytes the open read (counted as the song's file gives them, on the open's thread), the length
//   at the open and once the background scan has counted the song, and the first far seek (95 %)
//   right after the open, before the scan has ended: its time and the bytes it read.
//   open_bench FILE...
// With OPEN_BENCH_BARE=0 the bare open and scan are left out (on a slow share they take minutes).
#include "AudioOutput.h"
#include "FirstBlockOutput.h"
#include "Decoder.h"
#include "Mci.h"
#include "SongFile.h"

#include <mpg123.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

double OpenToPlayableMs(const std::string& File)
{
    FirstBlockOutput::Forget();
    const auto Start = Clock::now();
    MCI_OPEN_PARMS Open{};
    Open.lpstrElementName = File.c_str();
    if (mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &Open) != 0)
        return -1;
    MCI_PLAY_PARMS Play{};
    mciSendCommand(Open.wDeviceID, MCI_PLAY, 0, &Play);
    FirstBlockOutput::AwaitBlock(std::chrono::seconds(30));
    const double Took = Ms(Clock::now() - Start);
    MCI_GENERIC_PARMS Close{};
    mciSendCommand(Open.wDeviceID, MCI_CLOSE, MCI_WAIT, &Close);
    return Took;
}

double BareOpenAndScanMs(const std::string& File)
{
    const auto Start = Clock::now();
    mpg123_handle* Handle = mpg123_new(nullptr, nullptr);
    mpg123_param(Handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.);
    mpg123_open(Handle, File.c_str());
    long Rate;
    int Channels, Encoding;
    mpg123_getformat(Handle, &Rate, &Channels, &Encoding);
    mpg123_scan(Handle);
    mpg123_length(Handle);
    const double Took = Ms(Clock::now() - Start);
    mpg123_delete(Handle);
    return Took;
}

std::thread::id Counted;
std::atomic<long long> CountedBytes = 0;
ssize_t CountRead(ssize_t Got)
{
    if (Got > 0 && std::this_thread::get_id() == Counted)
        CountedBytes += Got;
    return Got;
}

struct OpenFigures {
    long long Bytes = 0, FarSeekBytes = 0;
    int64_t Opened = 0, Scanned = 0;
    double FarSeekMs = 0;
};

OpenFigures DecoderFigures(const std::string& File)
{
    OpenFigures Got;
    {
        Decoder Song;
        std::mutex Mutex;
        std::condition_variable Changed;
        bool Told = false;
        Song.ListenToLength([&] {
            std::lock_guard Lock(Mutex);
            Told = true;
            Changed.notify_all();
        });
        Counted = std::this_thread::get_id();
        CountedBytes = 0;
        SetSongReadHold(&CountRead);
        if (Song.Open(File) != 0)
            return Got;
        Got.Bytes = CountedBytes;
        SetSongReadHold(nullptr);
        Got.Opened = Song.Length();
        std::vector<unsigned char> Block(static_cast<size_t>(Song.Rate() / 10) * Song.FrameBytes());
        CountedBytes = 0;
        SetSongReadHold(&CountRead);
        const auto Start = Clock::now();
        Song.Seek(Got.Opened / 20 * 19);
        Song.Read(Block.data(), Block.size());
        Got.FarSeekMs = Ms(Clock::now() - Start);
        SetSongReadHold(nullptr);
        Got.FarSeekBytes = CountedBytes;
        // The scan tells only of a length that differs; its end is waited for either way.
        std::unique_lock Lock(Mutex);
        Changed.wait_for(Lock, std::chrono::seconds(15), [&] { return Told; });
        Got.Scanned = Song.Length();
    }
    return Got;
}

} // namespace

int main(int argc, char** argv)
{
    SetAudioOutputFactory([] { return std::make_unique<FirstBlockOutput>(); });
    mpg123_init();
    for (int I = 1; I < argc; ++I) {
        const std::string File = argv[I];
        std::FILE* Size = std::fopen(File.c_str(), "rb");
        std::fseek(Size, 0, SEEK_END);
        const long long FileBytes = std::ftell(Size);
        std::fclose(Size);
        const char* Bare0 = std::getenv("OPEN_BENCH_BARE");
        const bool WithBare = !Bare0 || std::string(Bare0) != "0";
        const double Playable = OpenToPlayableMs(File), Bare = WithBare ? BareOpenAndScanMs(File) : 0;
        const OpenFigures F = DecoderFigures(File);
        std::printf("%s (%lld bytes)\n", File.c_str(), FileBytes);
        if (WithBare)
            std::printf("  open to playable:      %8.2f ms   (bare mpg123 open + scan %.2f ms, ratio %.3f)\n", Playable,
                        Bare, Playable / Bare);
        else
            std::printf("  open to playable:      %8.2f ms\n", Playable);
        std::printf("  bytes read by the open: %lld   (the whole file %lld, ratio %.4f)\n", F.Bytes, FileBytes,
                    double(F.Bytes) / double(FileBytes));
        std::printf("  length at the open %lld samples, after the scan %lld: %s by %lld samples\n", (long long)F.Opened,
                    (long long)F.Scanned, F.Opened == F.Scanned ? "agree" : "differ", (long long)(F.Scanned - F.Opened));
        std::printf("  first far seek (95 %%) + first block, unscanned: %.2f ms, %lld bytes read\n", F.FarSeekMs,
                    F.FarSeekBytes);
    }
    return 0;
}
