#include "EngineSequence.h"

#include "MediaLimits.h"

#include <sstream>
#include <thread>

namespace media_test {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Each late answer is a small share of the limit, so a command that meets a few of them still has
// the most of its limit left; a frozen server costs a command its whole limit, and what follows its
// deadline waits on nothing, so half the limit again is room to spare.
constexpr auto LateAnswer = CommandLimit / 50;
constexpr auto FrozenBound = CommandLimit + CommandLimit / 2;
// The storage stalls longer than any command may take, so a command that waited for it shows.
constexpr auto StorageStall = 2 * CommandLimit;

} // namespace

EngineSequence::EngineSequence(uint64_t Seed, const std::vector<std::string>& Songs)
    : FSeed(Seed), FSongs(Songs), FRandom(Seed)
{
}

template <typename T>
T EngineSequence::Pick(T Low, T High)
{
    return std::uniform_int_distribution<T>(Low, High)(FRandom);
}

bool EngineSequence::Chance(int Percent)
{
    return Pick(1, 100) <= Percent;
}

void EngineSequence::Log(const std::string& Step)
{
    FLog += "  " + Step + "\n";
}

void EngineSequence::Break(const std::string& What)
{
    if (!FBroken.empty())
        return;
    std::ostringstream Text;
    Text << "seed " << FSeed << ": " << What << "\n  (position " << (FDevice ? FDevice->Position() : -1)
         << ", length " << (FDevice ? FDevice->Length() : -1) << ", playing " << (FDevice && FDevice->Playing())
         << ", plays owed a notice " << Outstanding() << ") after\n"
         << FLog;
    FBroken = Text.str();
}

std::string EngineSequence::Run()
{
    const int Steps = Pick(4, 24);
    if (!Open())
        return FBroken;
    for (int I = 0; I < Steps && FBroken.empty(); ++I)
        Step();
    FServer->Thaws();
    SendClose();
    return FBroken;
}

bool EngineSequence::Open()
{
    const std::string& Song = FSongs[Pick<size_t>(0, FSongs.size() - 1)];
    const int Kind = Pick(1, 100);
    const auto Paced = Kind <= 45 ? FakeServer::Pace::Instant : Kind <= 75 ? FakeServer::Pace::Timed : FakeServer::Pace::Told;
    const int64_t Capacity = Pick<int64_t>(1024, 16384);
    const bool SaysHearing = Chance(50);
    FServer = std::make_shared<FakeServer>(Paced, Capacity, SaysHearing);
    std::ostringstream Step;
    const char* Names[] = {"at once", "at the rate", "as told"};
    Step << "open " << Song.substr(Song.rfind('/') + 1) << ", server hears " << Names[static_cast<int>(Paced)]
         << (Paced == FakeServer::Pace::Instant ? "" : ", holding " + std::to_string(Capacity))
         << (FServer->MayHear() && SaysHearing ? ", says it hears when dry" : "");
    Log(Step.str());
    NextFakeServer = FServer;
    const MCIERROR Error = MpegDevice::Open(1, Song, nullptr, FDevice);
    NextFakeServer.reset();
    if (Error != 0) {
        Break("the open failed: " + std::to_string(Error));
        return false;
    }
    FPlays.clear();
    FStanding = {true, 0};
    FRun = {};
    FEnds = FFails = 0;
    FSeenPlaying = false;
    CheckAlways(false);
    return FBroken.empty();
}

void EngineSequence::Step()
{
    const int Choice = Pick(1, 100);
    if (Choice <= 22)
        SendPlay();
    else if (Choice <= 32)
        SendStop();
    else if (Choice <= 42)
        SendSeek(Pick<int64_t>(0, FDevice->Length()));
    else if (Choice <= 49)
        SendSeek(NearEnd());
    else if (Choice <= 56)
        SeekAsTheEndComes();
    else if (Choice <= 58)
        SendSeek(FDevice->Length() + Pick<int64_t>(1, 1000));
    else if (Choice <= 72)
        Pause();
    else if (Choice <= 97)
        ServerEvent(Pick(1, 100));
    else {
        SendClose();
        Open();
    }
    CheckAlways(Choice > 58 && Choice <= 97);
}

int64_t EngineSequence::NearEnd()
{
    return std::max<int64_t>(0, FDevice->Length() - Pick<int64_t>(0, FDevice->Rate() / 20));
}

// Seeks near the end again and again, a little longer apart each time, as long as a play takes to
// reach the end from there: one may come as the play ends by itself.
void EngineSequence::SeekAsTheEndComes()
{
    const int Seeks = Pick(2, 12);
    for (int I = 0; I < Seeks && FBroken.empty(); ++I) {
        const auto Next = Clock::now() + std::chrono::microseconds(I * 40);
        while (Clock::now() < Next) {
        }
        SendSeek(NearEnd());
        CheckAlways(false);
    }
}

// Lets the playback thread on: the song may end meanwhile.
void EngineSequence::Pause()
{
    const int Micros = Pick(0, 3000);
    Log("pause " + std::to_string(Micros) + " us");
    if (Micros < 100)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::microseconds(Micros));
}

void EngineSequence::ServerEvent(int Choice)
{
    if (Choice <= 40) {
        const int64_t Frames = Pick<int64_t>(1, 20000);
        Log("server hears " + std::to_string(Frames));
        FServer->Plays(Frames);
    } else if (Choice <= 52) {
        Log("server goes");
        FServer->Goes();
    } else if (Choice <= 70) {
        Log("server returns");
        FServer->Returns();
    } else if (Choice <= 78) {
        const bool Refusing = Chance(50);
        Log(Refusing ? "server refuses new streams" : "server takes new streams");
        FServer->Refuses(Refusing);
    } else if (Choice <= 95) {
        const auto Each = std::chrono::milliseconds(Pick<int64_t>(1, LateAnswer.count()));
        const int Requests = Pick(1, 4);
        Log("server answers " + std::to_string(Requests) + " requests " + std::to_string(Each.count()) + " ms late");
        FServer->Stalls(Each, Requests);
    } else if (Choice <= 99) {
        const bool Stalls = Chance(60);
        Log(Stalls ? "storage stalls" : "storage answers again");
        FServer->StallsStorage(Stalls ? std::chrono::duration_cast<std::chrono::milliseconds>(StorageStall) : 0ms);
    } else if (Chance(20)) {
        // A freeze costs the next command its whole limit: rare, so a run stays short.
        Log("server freezes");
        FServer->Freezes();
        FFreezeDue = true;
    }
}

template <typename Command>
MCIERROR EngineSequence::Timed(const char* Name, Command Send)
{
    const bool Frozen = FFreezeDue;
    const auto Began = Clock::now();
    const MCIERROR Result = Send();
    const auto Took = Clock::now() - Began;
    if (FFreezeDue) {
        FServer->Thaws();
        FFreezeDue = false;
    }
    const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(Took).count();
    Log(std::string(Name) + " -> " + std::to_string(Result) + " in " + std::to_string(Ms) + " ms");
    if (Took > (Frozen ? FrozenBound : CommandLimit))
        Break(std::string(Name) + " took " + std::to_string(Ms) + " ms, past its limit");
    return Result;
}

// Every play owed a notice hears it within a command's limit.
bool EngineSequence::NoticesCome() const
{
    const auto Deadline = Clock::now() + CommandLimit;
    while (Outstanding() > 0 && Clock::now() < Deadline)
        std::this_thread::sleep_for(1ms);
    return Outstanding() == 0;
}

int EngineSequence::Outstanding() const
{
    int Owed = 0;
    for (const Play& P : FPlays)
        Owed += P.Accepted && P.Notices->Count() == 0;
    return Owed;
}

void EngineSequence::SendPlay()
{
    const bool Stopped = Outstanding() == 0;
    const int64_t From = FDevice->Position();
    const FakeServer::Count Before = FServer->Counted();
    Play P{std::make_shared<PlayNotices>()};
    const MCIERROR Result = Timed("play", [&] { return FDevice->Play(P.Notices.get()); });
    P.Accepted = Result == 0;
    FPlays.push_back(P);
    FAllPlays.push_back(P);
    // A play that ended just now may yet be telling its sink; one still under way is never refused.
    if (Result == MCIERR_NO_AUDIO_OUTPUT && !Stopped && !NoticesCome())
        Break("a play under way was refused");
    else if (Result != 0 && Result != MCIERR_NO_AUDIO_OUTPUT)
        Break("play answered " + std::to_string(Result));
    if (Result != 0)
        return;
    if (!FDevice->Playing() && !NoticesCome())
        Break("a play was taken, and neither plays nor ends");
    // A play that was under way goes on, or ended just now: where the run began is not known.
    FRun = {Stopped, From, Before.Heard, Before.Answers};
    FStanding.Known = false;
}

void EngineSequence::SendStop()
{
    const MCIERROR Result = Timed("stop", [&] { return FDevice->Stop(); });
    if (Result != 0 && Result != MCIERR_NO_AUDIO_OUTPUT)
        Break("stop answered " + std::to_string(Result));
    if (FDevice->Playing())
        Break("playing after a stop");
    CheckStopped("stop");
}

void EngineSequence::SendSeek(int64_t Frame)
{
    const bool Stopped = Outstanding() == 0;
    const int64_t LengthBefore = FDevice->Length();
    const MCIERROR Result = Timed(("seek " + std::to_string(Frame)).c_str(), [&] { return FDevice->Seek(Frame); });
    if (Result == MCIERR_OUTOFRANGE) {
        if (Frame >= 0 && Frame <= LengthBefore && Frame <= FDevice->Length())
            Break("a seek within the song was refused");
        return;
    }
    if (Frame > LengthBefore && Frame > FDevice->Length())
        Break("a seek past the end was taken");
    if (Result == MCIERR_NO_AUDIO_OUTPUT) {
        if (Stopped)
            Break("a seek while stopped lost the output");
        if (FDevice->Playing())
            Break("playing after a seek that lost the output");
        if (FDevice->Position() != Frame)
            Break("a seek that lost the output does not stand where it was asked");
        FStanding = {true, Frame};
        FRun.Tracked = false;
        return;
    }
    if (Result != 0) {
        Break("seek answered " + std::to_string(Result));
        return;
    }
    if (Stopped) {
        FStanding = {true, Frame};
        FRun.Tracked = false;
        return;
    }
    // The run starts again at Frame, from what the seek's drop left heard.
    const FakeServer::Count Now = FServer->Counted();
    FRun = {true, Frame, Now.HeardAtDrop, Now.Answers};
}

void EngineSequence::SendClose()
{
    if (!FDevice)
        return;
    const bool Frozen = FServer->Frozen();
    const MCIERROR Result = Timed("close", [&] { return FDevice->Close(); });
    if (Result != 0 && !(Result == MCIERR_NO_AUDIO_OUTPUT && Frozen))
        Break("close answered " + std::to_string(Result));
    CheckEverySinkHeardOnce("close");
    FServer->Thaws();
    FDevice.reset();
}

// After a command that ends any play: the position stands where the play was heard.
void EngineSequence::CheckStopped(const char* After)
{
    const int64_t At = FDevice->Position();
    if (FRun.Tracked) {
        const FakeServer::Count Heard = FServer->Counted();
        const int64_t Low = FRun.Start + (Heard.Answers >= FRun.Answers + 2 ? Heard.HeardAtAnswer[1] - FRun.Base : 0);
        if (At < Low)
            Break(std::string("after the ") + After + ", the position " + std::to_string(At) +
                  " is behind what the server was heard to play, " + std::to_string(Low));
    }
    FStanding = {true, At};
    FRun.Tracked = false;
}

void EngineSequence::CheckEverySinkHeardOnce(const char* After)
{
    for (const Play& P : FPlays)
        if (P.Notices->Count() != (P.Accepted ? 1 : 0))
            Break(std::string("after the ") + After + ", a play " + (P.Accepted ? "accepted" : "refused") +
                  " had " + std::to_string(P.Notices->Count()) + " notices");
}

int EngineSequence::Ended(uint32_t How) const
{
    int Count = 0;
    for (const Play& P : FPlays)
        Count += P.Notices->Last() == How;
    return Count;
}

// What holds after every step, however the threads fall. Uncommanded: no command was sent since
// the last look, so a play that ended meanwhile ended by itself.
void EngineSequence::CheckAlways(bool Uncommanded)
{
    if (!FDevice)
        return;
    for (const Play& P : FPlays)
        if (P.Notices->Count() > 1)
            Break("a play had " + std::to_string(P.Notices->Count()) + " notices");
    const int Owed = Outstanding();
    if (Owed == 0 && FDevice->Playing())
        Break("playing, and no play is owed a notice");
    // Seen playing at the last look, and no command since: an end or a failure is the play's own,
    // and the device stands where it ended from then on.
    const int EndsNow = Ended(MCI_NOTIFY_SUCCESSFUL), FailsNow = Ended(MCI_NOTIFY_FAILURE);
    const bool ByItself = Uncommanded && FSeenPlaying && (EndsNow > FEnds || FailsNow > FFails);
    const bool AtTheEnd = ByItself && EndsNow > FEnds;
    FEnds = EndsNow;
    FFails = FailsNow;
    FSeenPlaying = FDevice->Playing();
    const int64_t At = FDevice->Position();
    const int64_t Length = FDevice->Length();
    if (At < 0 || At > Length)
        Break("the position " + std::to_string(At) + " is outside the song, 0.." + std::to_string(Length));
    if (FStanding.Known && Owed == 0 && At != FStanding.At)
        Break("stopped at " + std::to_string(FStanding.At) + ", the position moved to " + std::to_string(At));
    if (AtTheEnd && At != Length)
        Break("the song ended at " + std::to_string(At) + ", not at its length " + std::to_string(Length));
    if (FRun.Tracked) {
        const FakeServer::Count Heard = FServer->Counted();
        // A server that says it hears is followed at the rate from the moment a write is on its
        // way, a little before the server takes it: the position may be ahead by the 50 ms it may
        // be off what is heard, never more.
        const int64_t Ahead = FServer->MayHear() ? FDevice->Rate() / 20 : 0;
        const int64_t High = FRun.Start + Heard.Heard - FRun.Base + Ahead;
        if (At < FRun.Start || At > High)
            Break("the position " + std::to_string(At) + " is not within what the server heard of the run, " +
                  std::to_string(FRun.Start) + ".." + std::to_string(High));
    }
    if (ByItself && Outstanding() == 0 && !FDevice->Playing()) {
        FStanding = {true, At};
        FRun.Tracked = false;
    }
}

} // namespace media_test
