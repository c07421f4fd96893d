// Damage sounds the same whichever way the song is sought: the frames are followed afresh wherever a
// seek lands, forward or back, and every damaged stretch found stays silent on every pass.
#include "Decoder.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <vector>

namespace {

// The tone's peak is 16384; decoding the frame after a damaged stretch, short of its bit reservoir,
// may overshoot it a little. Noise decoded from the damage reaches full scale.
constexpr int TonePeakLimit = 16384 * 6 / 5;

// Samples From..To of the song, read after a seek to From.
std::vector<int16_t> Stretch(Decoder& Song, int64_t From, int64_t To)
{
    std::vector<int16_t> Out(static_cast<size_t>((To - From) * Song.Channels()));
    EXPECT_TRUE(Song.Seek(From));
    size_t Got = 0;
    auto* Bytes = reinterpret_cast<unsigned char*>(Out.data());
    while (Got < Out.size() * 2) {
        const size_t Done = Song.Read(Bytes + Got, Out.size() * 2 - Got);
        if (Done == 0)
            break;
        Got += Done;
    }
    Out.resize(Got / 2);
    return Out;
}

// Opens File and waits for the scan's word: its count leaves out the damaged frames, which the
// length reckoned at the open counts, so the scan's index numbers the frames otherwise. Every
// decoder here seeks by the scan's index.
void OpenScanned(Decoder& Song, const std::string& File)
{
    ASSERT_EQ(Song.Open(File), 0u);
    std::mutex Mutex;
    std::condition_variable Told;
    bool Scanned = false;
    Song.ListenToLength([&] {
        std::lock_guard Lock(Mutex);
        Scanned = true;
        Told.notify_all();
    });
    ASSERT_TRUE(Song.Seek(0));
    {
        std::unique_lock Lock(Mutex);
        ASSERT_TRUE(Told.wait_for(Lock, std::chrono::seconds(20), [&] { return Scanned; })) << "the scan tells no length";
    }
    Song.ListenToLength(nullptr);
}

int Peak(const std::vector<int16_t>& Samples)
{
    int Most = 0;
    for (const int16_t Sample : Samples)
        Most = std::max(Most, std::abs(int{Sample}));
    return Most;
}

TEST(DamageSeek, EachDamagedPlaceDecodesToTheSameSamplesWhicheverWayTheSongIsSought)
{
    FixtureDir Files;
    std::string Song = Files.Read(Files.Encode("tone.mp3", {40, 44100, 2, 440, "-b 128"}));
    // A bad download: 20 KB of random bytes at about 10 s and at 25 s (16 KB a second).
    std::mt19937 Random(11);
    for (const size_t At : {size_t{10 * 16000}, size_t{25 * 16000}})
        for (size_t I = 0; I < 20000; ++I)
            Song[At + I] = static_cast<char>(Random());
    const std::string File = Files.Write("damaged.mp3", Song);

    constexpr long Rate = 44100;
    // What a stretch gives when it is the first thing read after the open. Past a damaged place the
    // frames' count runs ahead of the samples read straight through, so each stretch is compared
    // with its own first reading, not with the song read from its start.
    const auto FirstReading = [&](int64_t From, int64_t To) {
        Decoder Fresh;
        OpenScanned(Fresh, File);
        return Stretch(Fresh, From, To);
    };
    EXPECT_LE(Peak(FirstReading(0, 30 * Rate)), TonePeakLimit) << "the damage read straight through is silent";

    struct Part {
        double From, To; // seconds
    };
    const std::vector<std::vector<Part>> Orders = {
        {{5, 13}, {20, 28}},            // forward over each
        {{20, 28}, {5, 13}},            // the later first, then back
        {{5, 28}, {8, 13}},             // through both, then back before the first
        {{22, 28}, {24, 28}, {8, 13}},  // back a little, then far back
        {{12, 14}, {26, 28}, {9, 13}},  // from inside the damage, then behind it
    };
    for (size_t Order = 0; Order < Orders.size(); ++Order) {
        Decoder Sought;
        OpenScanned(Sought, File);
        for (const Part& P : Orders[Order]) {
            const auto From = static_cast<int64_t>(P.From * Rate), To = static_cast<int64_t>(P.To * Rate);
            const std::vector<int16_t> Got = Stretch(Sought, From, To);
            ASSERT_EQ(Got.size(), static_cast<size_t>((To - From) * 2));
            EXPECT_LE(Peak(Got), TonePeakLimit) << "order " << Order << ", " << P.From << " s to " << P.To << " s";
            EXPECT_EQ(Got, FirstReading(From, To)) << "order " << Order << ", " << P.From << " s to " << P.To << " s";
        }
    }
}

} // namespace
