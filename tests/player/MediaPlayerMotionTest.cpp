// The media player component tells the scheduler when its song moves by itself: from an accepted Play
// until the device's notice of that play, or a Close; and every command stirs the scheduler.
#include "MediaPlayer.h"

#include "TickProbe.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace TickProbe;

namespace {

// Stands in for the media service: accepts every command, unless told to refuse plays, and sends the
// notices a device sends for its plays.
class Device {
public:
    Device()
    {
        FPrevious = TMediaPlayer::SetCommandEntry([this](MCIDEVICEID Id, uint32_t Command, uint32_t, void* Params) {
            return Take(Id, Command, Params);
        });
    }
    ~Device() { TMediaPlayer::SetCommandEntry(FPrevious); }

    bool RefusePlay = false;
    void End(uint32_t NotifyCode) { Notify(NotifyCode); }

private:
    MCIERROR Take(MCIDEVICEID Id, uint32_t Command, void* Params)
    {
        switch (Command) {
        case MCI_OPEN: static_cast<MCI_OPEN_PARMS*>(Params)->wDeviceID = FId = Id + 7; break;
        case MCI_PLAY:
            if (RefusePlay)
                return MCIERR_NO_AUDIO_OUTPUT;
            Notify(MCI_NOTIFY_SUPERSEDED); // a play under way changes hands
            FSink = reinterpret_cast<MciNotifySink*>(static_cast<MCI_PLAY_PARMS*>(Params)->dwCallback);
            break;
        case MCI_STOP: Notify(MCI_NOTIFY_ABORTED); break;
        case MCI_CLOSE: Notify(MCI_NOTIFY_ABORTED); break;
        }
        return 0;
    }
    void Notify(uint32_t Code)
    {
        if (MciNotifySink* Sink = std::exchange(FSink, nullptr))
            Sink->Notify(FId, Code);
    }

    TMciCommandEntry FPrevious;
    MCIDEVICEID FId = 0;
    MciNotifySink* FSink = nullptr;
};

struct TMotionCase {
    const char* Name;
    void (*Act)(TMediaPlayer& Player, Device& Service);
    Clock::duration Pace; // once the commands' stir has settled
};
void PrintTo(const TMotionCase& Case, std::ostream* Out) { *Out << Case.Name; }

class MediaPlayerMotion : public testing::TestWithParam<TMotionCase> {};

TEST_P(MediaPlayerMotion, ClaimsMotionWhilePlaying)
{
    Window InSight;
    Device Service;
    TMediaPlayer Player(nullptr);
    Player.SetFileName("song.mp3");
    Player.Open();
    GetParam().Act(Player, Service);
    RunFor(TScheduler::StirTime + 50ms); // the notices come in meanwhile
    EXPECT_EQ(PaceNow(), GetParam().Pace);
}

INSTANTIATE_TEST_SUITE_P(MediaPlayer, MediaPlayerMotion,
    testing::Values(TMotionCase{"Opened", [](TMediaPlayer&, Device&) {}, 1s},
        TMotionCase{"Playing", [](TMediaPlayer& P, Device&) { P.Play(); }, TScheduler::FastPeriod},
        TMotionCase{"PlayedAgain", [](TMediaPlayer& P, Device&) { P.Play(); P.Play(); }, TScheduler::FastPeriod},
        TMotionCase{"Stopped", [](TMediaPlayer& P, Device&) { P.Play(); P.Stop(); }, 1s},
        TMotionCase{"StoppedAndPlayed", [](TMediaPlayer& P, Device&) { P.Play(); P.Stop(); P.Play(); },
            TScheduler::FastPeriod},
        TMotionCase{"Ended", [](TMediaPlayer& P, Device& D) { P.Play(); D.End(MCI_NOTIFY_SUCCESSFUL); },
            1s},
        TMotionCase{"Failed", [](TMediaPlayer& P, Device& D) { P.Play(); D.End(MCI_NOTIFY_FAILURE); },
            1s},
        TMotionCase{"Closed", [](TMediaPlayer& P, Device&) { P.Play(); P.Close(); }, 1s},
        TMotionCase{"Reopened", [](TMediaPlayer& P, Device&) { P.Play(); P.Open(); }, 1s},
        TMotionCase{"Refused", [](TMediaPlayer& P, Device& D) { D.RefusePlay = true; P.Play(); },
            1s}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A command shows its outcome at once: the pace is fast for a moment after it, playing or not.
TEST(MediaPlayer, CommandsStirTheScheduler)
{
    Window InSight;
    Device Service;
    TMediaPlayer Player(nullptr);
    Player.SetFileName("song.mp3");
    Player.Open();
    RunFor(TScheduler::StirTime + 50ms);
    Player.SetPosition(500);
    EXPECT_EQ(PaceNow(), TScheduler::FastPeriod);
}

} // namespace
