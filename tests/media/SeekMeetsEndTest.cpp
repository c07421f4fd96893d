// A seek that meets the song's end: the play ends by itself (its notice goes out) while a seek is
// under way. The seek must then leave the device stopped where it was asked, not start a play that
// no one will hear the end of. Seeks close to the end, again and again as a play reaches it, so
// that some land while it ends.
#include "EngineSequence.h"
#include "FakeServer.h"
#include "Fixtures.h"
#include "MediaLimits.h"
#include "MpegDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace media_test;

class SeekMeetsEnd : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Files = new FixtureDir;
        Song = Files->Encode("short.mp3", {0.3, 44100, 2, 440, "-b 128"});
    }
    static void TearDownTestSuite() { delete Files; }
    void SetUp() override { Previous = SetAudioOutputFactory(&MakeFakeOutput); }
    void TearDown() override { SetAudioOutputFactory(Previous); }

    static inline FixtureDir* Files;
    static inline std::string Song;
    AudioOutputFactory Previous;
};

TEST_F(SeekMeetsEnd, ASeekAsThePlayEndsStartsNoPlayThatOwesNoNotice)
{
    constexpr int Rounds = 300, SeeksARound = 200;
    int Met = 0; // seeks that found the play ended by the time they returned
    for (int Round = 0; Round < Rounds; ++Round) {
        NextFakeServer = std::make_shared<FakeServer>(FakeServer::Pace::Instant, 0);
        std::shared_ptr<MpegDevice> Device;
        ASSERT_EQ(MpegDevice::Open(1, Song, nullptr, Device), 0u);
        NextFakeServer.reset();
        PlayNotices Sink;
        ASSERT_EQ(Device->Play(&Sink), 0u);
        // Each seek starts the play again a few milliseconds from the end, which it soon reaches.
        const int64_t Frame = Device->Length() - Device->Rate() / 200;
        for (int Seek = 0; Seek < SeeksARound && Sink.Count() == 0; ++Seek) {
            // The gaps between seeks sweep the time the play takes to reach the end from there.
            const auto Next = std::chrono::steady_clock::now() + std::chrono::microseconds(Seek % 100 * 5);
            while (std::chrono::steady_clock::now() < Next) {
            }
            ASSERT_EQ(Device->Seek(Frame), 0u);
            if (Sink.Count() == 0)
                continue;
            ++Met;
            ASSERT_FALSE(Device->Playing()) << "round " << Round << ": the play ended during a seek, which started it again";
            // Where it was asked, or at the end of the play the seek started, which ended since.
            const int64_t At = Device->Position();
            ASSERT_TRUE(At == Frame || At == Device->Length()) << "round " << Round << ": stands at " << At;
        }
        EXPECT_EQ(Device->Stop(), 0u);
        // A play that ended by itself tells so once the thread has let the lock go, which may be just
        // after the Stop that found it over: the notice is waited for, as long as a command may take.
        const auto Owed = std::chrono::steady_clock::now() + CommandLimit;
        while (Sink.Count() == 0 && std::chrono::steady_clock::now() < Owed)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(Sink.Count(), 1) << "round " << Round;
        EXPECT_EQ(Device->Close(), 0u);
    }
    std::printf("%d of %d rounds ended during a seek\n", Met, Rounds);
}

} // namespace
