#include "MpegDevice.h"

#include "MediaLimits.h"
#include "OpenAside.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <pthread.h>
#include <utility>

namespace {

// Audio goes to the output a second at a time, as much as a sound server asks for at once:
// one write, and one wake of the playback thread, for each of its requests. A stop doesn't wait
// for them, as it interrupts the output.
constexpr long BlocksPerSecond = 1;
// The first block of a run is this share of one: the output starts sooner, and says sooner whether
// it plays.
constexpr size_t FirstBlockShare = 5;
// While the output holds a block or more and has yet to play it, it is asked this often whether it
// plays: a full output takes the next block only once its server asks for more, which may come a
// block's time after it began to play.
constexpr auto HearingCheck = std::chrono::milliseconds(100);

} // namespace

MCIERROR MpegDevice::Open(MCIDEVICEID Id, const std::string& FileName, MciNotifySink* LengthSink,
                          std::shared_ptr<MpegDevice>& Device)
{
    std::unique_ptr<Decoder> Source;
    if (const MCIERROR Error = OpenAside(FileName, Source))
        return Error;
    if (LengthSink)
        Source->ListenToLength([LengthSink, Id] { LengthSink->LengthChanged(Id); });
    Device.reset(new MpegDevice(Id, std::move(Source)));
    Device->FThread = std::thread([Self = Device] { Self->Run(); });
    return 0;
}

MpegDevice::MpegDevice(MCIDEVICEID Id, std::unique_ptr<Decoder> Source)
    : FId(Id), FDecoder(std::move(Source)), FOutput(MakeAudioOutput()), FHeard(FDecoder->Rate()),
      FBlock(static_cast<size_t>(FDecoder->Rate() / BlocksPerSecond) * FDecoder->FrameBytes())
{
    FHeard.Hold(0);
    FOutput->ListenToVolume([this](uint32_t Level) { VolumeHeard(Level); });
}

MCIERROR MpegDevice::Close()
{
    const auto Deadline = Clock::now() + CommandLimit;
    FDecoder->ListenToLength(nullptr);
    TellVolumeTo(nullptr);
    std::unique_lock Lock(FMutex);
    MciNotifySink* Sink = FPlay ? std::exchange(FSink, nullptr) : nullptr;
    FQuit = true;
    const bool OutputFree = TakePlay(Lock, Deadline);
    // A thread still in the output past the limit keeps it, and it closes with the device.
    if (OutputFree)
        FOutput->Close(Deadline);
    const bool Ended = FWhere == Where::Gone;
    Lock.unlock();
    if (Ended)
        FThread.join();
    else
        FThread.detach();
    Notify(Sink, MCI_NOTIFY_ABORTED);
    return OutputFree ? 0 : MCIERR_NO_AUDIO_OUTPUT;
}

void MpegDevice::Notify(MciNotifySink* Sink, uint32_t Code) const
{
    if (Sink)
        Sink->Notify(FId, Code);
}

MCIERROR MpegDevice::Play(MciNotifySink* Sink)
{
    const auto Deadline = Clock::now() + CommandLimit;
    std::unique_lock Lock(FMutex);
    if (FPlay) {
        // Playing goes on; only the notice changes hands.
        MciNotifySink* Previous = std::exchange(FSink, Sink);
        Lock.unlock();
        Notify(Previous, MCI_NOTIFY_SUPERSEDED);
        return 0;
    }
    if (FOutputLost)
        return MCIERR_NO_AUDIO_OUTPUT;
    if (!FOutputOpen) {
        FOutputOpen = FOutput->Start(FDecoder->Rate(), FDecoder->Channels(), Deadline);
        if (!FOutputOpen)
            return MCIERR_NO_AUDIO_OUTPUT;
    }
    FSink = Sink;
    Resume();
    return 0;
}

// Under the lock.
void MpegDevice::Resume()
{
    FRunStart = FHeard.Heard(HeardClock::Clock::now());
    FRunWritten = 0;
    FHeard.Hold(FRunStart); // until the output says it plays
    FPlay = true;
    FPlaying = true;
    FWake.notify_all();
}

// Under the lock: takes the play from the thread and gets it out of the output, waiting by Deadline
// until it is (a read of the file it may be in need not end) and, once quitting, until it has gone.
// False when it is still in the output; the output is then the thread's.
bool MpegDevice::TakePlay(std::unique_lock<std::mutex>& Lock, Clock::time_point Deadline)
{
    FPlay = false;
    FPlaying = false;
    ++FGeneration;
    FOutput->Interrupt();
    FWake.notify_all();
    return FParked.wait_until(Lock, Deadline, [this] {
        return FWhere == Where::Gone || FWhere == Where::Reading || (FWhere == Where::Parked && !FQuit);
    });
}

// Under the lock: the output silenced, the play taken, by Deadline. One that does not silence (its
// server stopped answering) is closed, and the play it was giving counts as lost; so is one the
// thread does not come out of in time. Once the play is taken the thread cannot end it, so the
// command that halts it acts on what it read under this same taking of the lock.
MpegDevice::Halted MpegDevice::Halt(std::unique_lock<std::mutex>& Lock, Clock::time_point Deadline)
{
    const int64_t Heard = FHeard.Heard(Clock::now());
    if (!TakePlay(Lock, Deadline)) {
        FOutputLost = true;
        return {Heard, true};
    }
    if (FOutput->Drop(Deadline))
        return {Heard, false};
    CloseOutput(Deadline);
    return {Heard, true};
}

// Under the lock, the thread touching no output: the next Play opens it again.
void MpegDevice::CloseOutput(Clock::time_point Deadline)
{
    FOutput->Close(Deadline);
    FOutputOpen = false;
}

// Under the lock: the position stands at Frame at once; the thread moves the decoder there before
// it reads on.
void MpegDevice::MoveTo(int64_t Frame)
{
    FMoveTo = Frame;
    FHeard.Hold(Frame);
}

MCIERROR MpegDevice::Stop()
{
    const auto Deadline = Clock::now() + CommandLimit;
    std::unique_lock Lock(FMutex);
    if (!FPlay)
        return 0;
    MciNotifySink* Sink = std::exchange(FSink, nullptr);
    const Halted Stopped = Halt(Lock, Deadline);
    MoveTo(Stopped.Heard);
    Lock.unlock();
    Notify(Sink, Stopped.Lost ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_ABORTED);
    return Stopped.Lost ? MCIERR_NO_AUDIO_OUTPUT : 0;
}

MCIERROR MpegDevice::Seek(int64_t Frame)
{
    if (Frame < 0 || Frame > Length())
        return MCIERR_OUTOFRANGE;
    const auto Deadline = Clock::now() + CommandLimit;
    // One taking of the lock: a play that ends by itself before it is taken is not started again.
    std::unique_lock Lock(FMutex);
    const bool WasPlaying = FPlay;
    const Halted Stopped = WasPlaying ? Halt(Lock, Deadline) : Halted{};
    MoveTo(Frame);
    if (Stopped.Lost) {
        // The output is gone: the play the seek stopped ends as a failure.
        MciNotifySink* Sink = std::exchange(FSink, nullptr);
        Lock.unlock();
        Notify(Sink, MCI_NOTIFY_FAILURE);
        return MCIERR_NO_AUDIO_OUTPUT;
    }
    if (WasPlaying)
        Resume();
    else
        FWake.notify_all(); // the thread moves there now, so a Play later reads on at once
    return 0;
}

void MpegDevice::Run()
{
    pthread_setname_np(pthread_self(), "playback"); // tells it apart in the benchmarks' figures
    std::unique_lock Lock(FMutex);
    for (;;) {
        Park(Lock);
        if (FQuit)
            break;
        if (FUnplaced && !FMoveTo)
            FMoveTo = FHeard.Heard(Clock::now());
        if (FMoveTo) {
            MovePending(Lock);
            continue;
        }
        const uint64_t Generation = FGeneration;
        const Step Result = PlayBlock(Lock, Generation);
        if (Result == Step::Ended)
            FinishPlay(Lock, Generation);
        else if (Result == Step::Failed)
            FailPlay(Lock);
        else if (Result == Step::Unheard)
            AwaitHearing(Lock, Generation);
    }
    FWhere = Where::Gone;
    FParked.notify_all();
}

// Waits for something to do; an output a command gave up on is closed first, with the lock let go
// (it may wait on a server that stopped), as no command touches it meanwhile.
void MpegDevice::Park(std::unique_lock<std::mutex>& Lock)
{
    if (FOutputLost) {
        Lock.unlock();
        FOutput->Close(Clock::now() + AnswerLimit);
        Lock.lock();
        FOutputOpen = false;
        FOutputLost = false;
    }
    FWhere = Where::Parked;
    FParked.notify_all();
    FWake.wait(Lock, [this] { return FPlay || FMoveTo || FQuit; });
    FWhere = Where::Busy;
}

// Runs Read, which reads the file and may not return for long, with the lock let go and nothing
// else touched meanwhile, so commands go on around it.
template <typename Reads>
auto MpegDevice::ReadUnlocked(std::unique_lock<std::mutex>& Lock, Reads Read)
{
    FWhere = Where::Reading;
    FParked.notify_all();
    Lock.unlock();
    const auto Result = Read();
    Lock.lock();
    FWhere = Where::Busy;
    return Result;
}

// A move whose reads failed leaves the decoder nowhere known: the play under way fails, and the next
// one moves it to the heard position again before it reads.
void MpegDevice::MovePending(std::unique_lock<std::mutex>& Lock)
{
    const int64_t Frame = *std::exchange(FMoveTo, std::nullopt);
    const uint64_t Generation = FGeneration;
    FUnplaced = !ReadUnlocked(Lock, [this, Frame] { return FDecoder->Seek(Frame); });
    if (FUnplaced && FPlay && Generation == FGeneration)
        EndPlay(Lock, MCI_NOTIFY_FAILURE);
}

// Reads a block and gives it to the output; with the lock held on entry and on return.
MpegDevice::Step MpegDevice::PlayBlock(std::unique_lock<std::mutex>& Lock, uint64_t Generation)
{
    const size_t FrameBytes = FDecoder->FrameBytes();
    const size_t Wanted = FRunWritten == 0 ? FBlock.size() / FrameBytes / FirstBlockShare * FrameBytes : FBlock.size();
    const size_t Bytes = ReadUnlocked(Lock, [this, Wanted] { return FDecoder->Read(FBlock.data(), Wanted); });
    if (Generation != FGeneration)
        return Step::Taken; // what was read is dropped; a move is pending
    if (Bytes == 0)
        return Step::Ended;
    const auto Frames = static_cast<int64_t>(Bytes / FrameBytes);
    // An output whose buffer is smaller than a block plays the first of it before the write returns.
    FHeard.Allow(FRunStart + FRunWritten + Frames, Clock::now());
    Lock.unlock();
    const bool Written = FOutput->Write(FBlock.data(), Bytes);
    const OutputWord Said = Written ? AskOutput() : OutputWord{};
    Lock.lock();
    if (Generation != FGeneration)
        return Step::Taken;
    if (Said.Queued < 0)
        return Step::Failed;
    FRunWritten += Frames;
    PublishHeard(Said, FRunStart + FRunWritten);
    return !FOutput->Hearing() && Said.Queued >= BlockFrames() ? Step::Unheard : Step::Going;
}

int64_t MpegDevice::BlockFrames() const
{
    return static_cast<int64_t>(FBlock.size() / FDecoder->FrameBytes());
}

// The output holds plenty and plays none of it yet (a sink that starts late): the position stands
// until it plays, and follows it from then on, ready for a command meanwhile.
void MpegDevice::AwaitHearing(std::unique_lock<std::mutex>& Lock, uint64_t Generation)
{
    for (;;) {
        FWake.wait_for(Lock, HearingCheck);
        if (Generation != FGeneration)
            return;
        const std::optional<int64_t> Queued = FollowUnlocked(Lock, Generation, FRunStart + FRunWritten);
        if (!Queued)
            return;
        if (*Queued < 0) {
            FailPlay(Lock);
            return;
        }
        if (FOutput->Hearing() || *Queued < BlockFrames())
            return;
    }
}

// Outside the lock: the output may take its time to answer (a server that stopped).
MpegDevice::OutputWord MpegDevice::AskOutput()
{
    const auto Now = HeardClock::Clock::now();
    const int64_t Queued = FOutput->Delay(Now);
    return {Queued, Queued >= 0 && FOutput->Hearing(), Now};
}

// Under the lock, the play still the thread's (the heard position's rule: MpegDevice.h): what the
// output said is heard of the run's first Limit frames.
void MpegDevice::PublishHeard(const OutputWord& Said, int64_t Limit)
{
    if (Said.Hearing)
        FHeard.Run(Limit - Said.Queued, Limit, Said.At);
    else if (Said.Queued >= 0)
        FHeard.Hold(Limit - Said.Queued);
}

// Asks the output with the lock let go, so a command is not held behind its answer, and publishes
// what it said; the frames it still holds, negative when it failed. Nothing when a command took the
// play over meanwhile.
std::optional<int64_t> MpegDevice::FollowUnlocked(std::unique_lock<std::mutex>& Lock, uint64_t Generation, int64_t Limit)
{
    Lock.unlock();
    const OutputWord Said = AskOutput();
    Lock.lock();
    if (Generation != FGeneration)
        return std::nullopt;
    PublishHeard(Said, Limit);
    return Said.Queued;
}

// The song has been decoded to its end: wait, ready for a command, until the output has played it all.
// What was decoded is the length, whatever the file's header said, and the length sink hears of it
// when it differs; decoding that ended on a failed read ends the play as a failure, the length as it
// was. The output is asked again every block's time, so the position follows what it says is heard;
// one that fails meanwhile (its server went away) ends the play as a failure, held near what was
// heard, not as the song's end.
void MpegDevice::FinishPlay(std::unique_lock<std::mutex>& Lock, uint64_t Generation)
{
    const bool ReadFailed = FDecoder->Failed();
    const long Rate = FDecoder->Rate();
    const int64_t End = FRunStart + FRunWritten;
    for (;;) {
        const std::optional<int64_t> Left = FollowUnlocked(Lock, Generation, End);
        if (!Left)
            return;
        if (*Left < 0) {
            FailPlay(Lock);
            return;
        }
        if (*Left == 0)
            break;
        const auto Wait = std::chrono::microseconds(*Left * 1000000 / Rate + 1);
        FWake.wait_for(Lock, std::min<std::chrono::microseconds>(Wait, std::chrono::seconds(1) / BlocksPerSecond));
        if (Generation != FGeneration)
            return;
    }
    FHeard.Hold(End);
    FUnplaced = ReadFailed;
    if (!ReadFailed) {
        // The sink is told with the lock let go, the thread touching only the decoder's length.
        ReadUnlocked(Lock, [this, End] {
            FDecoder->EndedAt(End);
            return true;
        });
        if (Generation != FGeneration)
            return;
    }
    EndPlay(Lock, ReadFailed ? MCI_NOTIFY_FAILURE : MCI_NOTIFY_SUCCESSFUL);
}

// The output failed (its server went away): the song holds where it was heard, and the next play
// opens the output again. The lock keeps commands off the output meanwhile, so the failed output is
// closed without waiting for it; the decoder goes back to what was heard at the thread's next turn.
void MpegDevice::FailPlay(std::unique_lock<std::mutex>& Lock)
{
    FMoveTo = FHeard.Heard(Clock::now());
    FHeard.Hold(*FMoveTo);
    CloseOutput(Clock::now());
    EndPlay(Lock, MCI_NOTIFY_FAILURE);
}

// The thread ends its own play and tells the one waiting for it, outside the lock.
void MpegDevice::EndPlay(std::unique_lock<std::mutex>& Lock, uint32_t NotifyCode)
{
    FPlay = false;
    FPlaying = false;
    MciNotifySink* Sink = std::exchange(FSink, nullptr);
    Lock.unlock();
    Notify(Sink, NotifyCode);
    Lock.lock();
}
