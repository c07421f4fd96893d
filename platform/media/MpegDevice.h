#pragma once

// The MPEG audio device: one open file, played by a thread of its own, which alone reads the file
// once it is open, so storage that stops answering holds no command.
//
// Threads
//   UI        sends every command, one at a time, and reads the status.
//   open      OpenAside's: reads the stream's start and the tags at the end, however long the file,
//             and hands the decoder to the waiting Open. Given up on, it ends at its next read that
//             returns.
//   playback  Run: reads and decodes the file, writes to the output, publishes the heard position.
//   scan      BackgroundScan's, from the first Play or Seek: reads the whole file for the exact
//             length and seek index, each read only once no read of the playback thread is underway,
//             and tells the length sink, on its own thread, when the length differs, until Close
//             stops it.
//
// Where the playback thread is (FWhere), and what it touches there
//   Parked    waits for FWake, the lock let go; touches nothing.
//   Reading   in a read of the file (the decoder's Read or Seek), the lock let go; touches the decoder
//             and FBlock only. A read the kernel holds may never end, so no command waits for one.
//   Busy      holds the lock, or has let it go to call the output or to wait for FWake.
//   Gone      Run has returned; touches nothing.
// The output: the thread calls it with the lock let go only for a play that was its own when it let
// go (Write, Delay, Hearing), or to close one a command gave up on (FOutputLost, until which no play
// starts). Every other call, the thread's or a command's, is made under FMutex, and a command
// that takes the play (TakePlay) first waits until the thread is not Busy (Gone, when it quits)
// before it calls the output. Interrupt and SetVolume alone may come at any time.
// The fields from FMutex to FRunWritten are read and written under FMutex; FPlaying is also read
// without it. The decoder is the playback thread's, but for what never changes after the open, the
// length (atomic) and its listener (SongLength's lock). The heard position (FHeard) is written under
// FMutex only, by the thread only for a play still its own: a command that gave up waiting on the
// thread sets it, and the thread's late word cannot undo that. It is read from anywhere, never
// waiting. Sinks are told with no lock held.
//
// Locks, in the order they are taken: FMutex, then an output's own, then FVolumeMutex. StorageWatch's
// and OpenAside's are taken with no other held; SongLength's is held while the length sink is told,
// so the sink sends no command (Close waits for it). FVolumeMutex is held while the volume sink is
// told, inside a call of the output's (on any thread, FMutex held or not), so that sink sends no
// command either. The volume (FVolume) is read and written from anywhere, never waiting. The thread
// holds FMutex only for work that does not wait: what waits (a read, the output's answer) runs with
// the lock let go, and an output that failed is closed without waiting for it.
//
// Limits (MediaLimits.h), and the most a command takes in all
//   Play, Stop, Seek, Close   CommandLimit, 1 s, and what follows its deadline, which waits on
//                             nothing: the wait for the thread to leave the output and the output's
//                             own answer (start, flush, close) share one deadline. Past it the
//                             output is given up: Play, Stop and Seek answer MCIERR_NO_AUDIO_OUTPUT
//                             (Close too, while the thread is still in the output), and the
//                             position stays where it was heard.
//   Stop or Seek while stopped   the lock only. The status takes no lock.
//   SetVolume                 no lock of the device's; the output sends the level at once when no
//                             call of its own is under way, or leaves it to that call.
//   Open                      no bound while slow storage answers: it gives up once a request of
//                             the storage has had no answer for StorageSilenceLimit, 5 s.
//   the thread's own waits    AnswerLimit, 1 s, for each request of the sound server; one that is
//                             not answered fails the play.

#include "AudioOutput.h"
#include "Decoder.h"
#include "HeardClock.h"
#include "Mci.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class MpegDevice {
public:
    // Opens FileName; the device, or the code saying why it can't be played. LengthSink, when given,
    // hears each change of the length the scan makes, until the close.
    static MCIERROR Open(MCIDEVICEID Id, const std::string& FileName, MciNotifySink* LengthSink,
                         std::shared_ptr<MpegDevice>& Device);
    // Silences the output and ends the thread. A thread held in a read of the file is left behind:
    // it keeps the device alive through its own share until the read returns, then ends, touching
    // neither the output nor a sink. No notice comes after.
    MCIERROR Close();

    MCIERROR Play(MciNotifySink* Sink); // returns at once; the sink hears how the play ended
    MCIERROR Stop();                     // silences now; the position stays where it was heard
    MCIERROR Seek(int64_t Frame);        // sample-accurate, within 0..Length; playing goes on from there
    // Thousandths of the normal level, 0 to MCI_VOLUME_NORMAL; the output plays at it from now on,
    // and the next play starts at it.
    MCIERROR SetVolume(uint32_t Level);
    // The level given last, or set outside since (the sound server's mixer), of which Sink hears
    // until the close.
    uint32_t Volume() const { return FVolume; }
    void TellVolumeTo(MciNotifySink* Sink);
    // Positions count PCM frames at the song's own rate.
    long Rate() const { return FDecoder->Rate(); }
    int64_t Length() const { return FDecoder->Length(); }
    int64_t Position() const { return FHeard.Heard(HeardClock::Clock::now()); }
    bool Playing() const { return FPlaying; }

private:
    using Clock = HeardClock::Clock;
    enum class Step { Going, Unheard, Ended, Failed, Taken };
    enum class Where { Parked, Reading, Busy, Gone }; // see the top of this file

    struct Halted {
        int64_t Heard = 0; // the frame heard when the play was stopped
        bool Lost = false; // the output failed to silence, and is closed
    };

    MpegDevice(MCIDEVICEID Id, std::unique_ptr<Decoder> Source);
    void Run();
    void Park(std::unique_lock<std::mutex>& Lock);
    template <typename Reads>
    auto ReadUnlocked(std::unique_lock<std::mutex>& Lock, Reads Read);
    void MovePending(std::unique_lock<std::mutex>& Lock);
    Step PlayBlock(std::unique_lock<std::mutex>& Lock, uint64_t Generation);
    void FinishPlay(std::unique_lock<std::mutex>& Lock, uint64_t Generation);
    void FailPlay(std::unique_lock<std::mutex>& Lock);
    void AwaitHearing(std::unique_lock<std::mutex>& Lock, uint64_t Generation);
    struct OutputWord {
        int64_t Queued = -1; // frames it still holds; negative when it failed
        bool Hearing = false;
        HeardClock::Clock::time_point At{};
    };
    OutputWord AskOutput();
    void PublishHeard(const OutputWord& Said, int64_t Limit);
    std::optional<int64_t> FollowUnlocked(std::unique_lock<std::mutex>& Lock, uint64_t Generation, int64_t Limit);
    int64_t BlockFrames() const;
    void EndPlay(std::unique_lock<std::mutex>& Lock, uint32_t NotifyCode);
    bool TakePlay(std::unique_lock<std::mutex>& Lock, Clock::time_point Deadline);
    Halted Halt(std::unique_lock<std::mutex>& Lock, Clock::time_point Deadline); // stops the thread's play
    void CloseOutput(Clock::time_point Deadline);
    void MoveTo(int64_t Frame);
    void Resume();
    void Notify(MciNotifySink* Sink, uint32_t Code) const;
    void VolumeHeard(uint32_t Level);

    const MCIDEVICEID FId;
    std::unique_ptr<Decoder> FDecoder;
    std::unique_ptr<AudioOutput> FOutput;
    HeardClock FHeard;
    std::vector<unsigned char> FBlock;

    std::mutex FMutex;
    std::condition_variable FWake;   // to the thread: play, a command, quit
    std::condition_variable FParked; // from the thread: it moved on (FWhere)
    bool FPlay = false;              // the thread is to play
    Where FWhere = Where::Parked;
    bool FQuit = false;
    bool FOutputOpen = false;
    bool FOutputLost = false; // a command gave up on the thread in the output: the thread closes it
    std::optional<int64_t> FMoveTo; // where the decoder is to go before it reads on
    bool FUnplaced = false; // a read failed: the decoder is moved to the heard position before it reads
    uint64_t FGeneration = 0; // moves on with every command that takes the play from the thread
    MciNotifySink* FSink = nullptr;
    std::atomic<bool> FPlaying = false;
    int64_t FRunStart = 0;   // frame the current run of playing began at
    int64_t FRunWritten = 0; // frames given to the output since

    std::atomic<uint32_t> FVolume = MCI_VOLUME_NORMAL;
    std::mutex FVolumeMutex;
    MciNotifySink* FVolumeSink = nullptr; // under FVolumeMutex

    std::thread FThread;
};
