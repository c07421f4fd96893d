// Randomised command sequences against the engine, many at once, each on its own device and fake
// server: what must always hold is checked after every step (EngineSequence.h). A failing
// sequence prints its seed; ORRELIN_SEED=<seed> ORRELIN_SEQUENCES=1 plays it again alone.
//   ORRELIN_SEQUENCES  how many (default 4000; 10000 for a long run)
//   ORRELIN_SEED       the first sequence's seed, the others follow it (default: from the clock)
//   ORRELIN_WORKERS    how many run at once (default 8; most of a sequence's time is waiting)
#include "EngineSequence.h"
#include "FakeServer.h"
#include "Fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace media_test;

uint64_t Setting(const char* Name, uint64_t Default)
{
    const char* Value = std::getenv(Name);
    return Value && *Value ? std::strtoull(Value, nullptr, 10) : Default;
}

class EngineSequences : public testing::Test {
protected:
    // Short songs, so that a play reaches the end within a few steps: one with an Info header, a
    // mono one at another rate with a varying bit rate, one whose length is only estimated until
    // it has been played.
    static void SetUpTestSuite()
    {
        Files = new FixtureDir;
        Songs = {Files->Encode("cbr.mp3", {0.5, 44100, 2, 440, "-b 128"}),
                 Files->Encode("vbr.mp3", {0.8, 22050, 1, 440, "-V 4"}),
                 Files->Encode("noinfo.mp3", {0.3, 48000, 2, 440, "-b 160 -t"})};
    }
    static void TearDownTestSuite() { delete Files; }
    void SetUp() override
    {
        Previous = SetAudioOutputFactory(&MakeFakeOutput);
        InstallFakeStorage();
    }
    void TearDown() override
    {
        RemoveFakeStorage();
        SetAudioOutputFactory(Previous);
    }

    static inline FixtureDir* Files;
    static inline std::vector<std::string> Songs;
    AudioOutputFactory Previous;
};

TEST_F(EngineSequences, EveryInvariantHoldsThroughRandomCommandsAndFaults)
{
    const uint64_t Count = Setting("ORRELIN_SEQUENCES", 4000);
    const uint64_t FirstSeed = Setting("ORRELIN_SEED", static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    const auto Workers = static_cast<unsigned>(std::max<uint64_t>(1, Setting("ORRELIN_WORKERS", 8)));
    std::printf("sequences %llu from seed %llu, %u at once\n", static_cast<unsigned long long>(Count),
                static_cast<unsigned long long>(FirstSeed), Workers);

    std::atomic<uint64_t> Next = 0;
    std::mutex Mutex;
    std::vector<std::string> Broken;
    std::vector<EngineSequence> Done; // kept: a notice may not come after its device closed
    Done.reserve(Count);
    const auto Began = std::chrono::steady_clock::now();
    std::vector<std::thread> Running;
    for (unsigned W = 0; W < Workers; ++W)
        Running.emplace_back([&] {
            for (uint64_t I; (I = Next++) < Count;) {
                EngineSequence Sequence(FirstSeed + I, Songs);
                const std::string What = Sequence.Run();
                std::lock_guard Lock(Mutex);
                if (!What.empty())
                    Broken.push_back(What);
                Done.push_back(std::move(Sequence));
            }
        });
    for (std::thread& T : Running)
        T.join();
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Began).count();

    int Late = 0;
    std::map<uint32_t, int> Ends; // of the plays accepted, by their notice
    std::map<std::string, int> Faults;
    const char* FaultNames[] = {"server goes", "server refuses", "late", "server freezes", "storage stalls"};
    for (const EngineSequence& Sequence : Done) {
        for (const Play& P : Sequence.Plays()) {
            Late += P.Notices->Count() != (P.Accepted ? 1 : 0);
            Ends[P.Accepted ? P.Notices->Last() : 0] += 1;
        }
        for (const char* Name : FaultNames)
            for (size_t At = Sequence.Steps().find(Name); At != std::string::npos; At = Sequence.Steps().find(Name, At + 1))
                ++Faults[Name];
    }
    std::printf("%llu sequences in %.1f s, %zu broke, %d plays with a notice after their close\n",
                static_cast<unsigned long long>(Count), Seconds, Broken.size(), Late);
    std::printf("plays: %d refused, %d ended, %d aborted, %d superseded, %d failed\n", Ends[0],
                Ends[MCI_NOTIFY_SUCCESSFUL], Ends[MCI_NOTIFY_ABORTED], Ends[MCI_NOTIFY_SUPERSEDED], Ends[MCI_NOTIFY_FAILURE]);
    std::printf("faults:");
    for (const char* Name : FaultNames)
        std::printf(" %s %d,", Name, Faults[Name]);
    std::printf("\n");
    for (size_t I = 0; I < Broken.size() && I < 5; ++I)
        ADD_FAILURE() << Broken[I];
    EXPECT_TRUE(Broken.empty()) << Broken.size() << " sequences broke; replay one with ORRELIN_SEED=<seed> ORRELIN_SEQUENCES=1";
    EXPECT_EQ(Late, 0);
}

} // namespace
