#pragma once

// The MPEG audio device: one open file, played by a thread of its own, which alone reads the file
// once it is open, so storage that stops answering holds no command. Commands come from one thread
// at a time; status reads come from anywhere and never wait. The heard position is written under the
// device's lock only, by the thread only while the play it follows is still its own: a command that
// gave up waiting on the thread sets it, and the thread's late word cannot undo that.
//
// Threads: the command's (the UI's); the open's, which reads the stream's start and the tags at the
// end and no more, however long the file; the playback thread; the scan's, which reads the whole file
// in the background for the exact length and seek index, and tells the open's callback when the
// length it found differs. Limits count silence, never slowness: an open gives up once a request of
// the song's storage has had no answer for 5 s, however long the requests that did answer took, and
// a command waits 1 s at most for the playback thread to come out of the output (it never waits for
// a read). A thread given up on stops at its next read that returns; a read the kernel holds (a FUSE
// request its server has taken) cannot be stopped, and its thread ends only when the storage answers.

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
    // Opens FileName; the device, or the code saying why it can't be played. The open reads the
    // file on a thread of its own and gives up on storage that has not answered by its limit.
    // LengthSink, when given, hears each change of the length the scan makes, until the close.
    static MCIERROR Open(MCIDEVICEID Id, const std::string& FileName, MciNotifySink* LengthSink,
                         std::shared_ptr<MpegDevice>& Device);
    // Silences the output and ends the thread, within the command limit. A thread held in a read of
    // the file is left behind: it keeps the device alive through its own share until the read
    // returns, then ends, touching neither the output nor a sink. No notice comes after.
    MCIERROR Close();

    MCIERROR Play(MciNotifySink* Sink); // returns at once; the sink hears how the play ended
    MCIERROR Stop();                     // silences now; the position stays where it was heard
    MCIERROR Seek(int64_t Frame);        // sample-accurate, within 0..Length; playing goes on from there
    // Positions count PCM frames at the song's own rate.
    long Rate() const { return FDecoder->Rate(); }
    int64_t Length() const { return FDecoder->Length(); }
    int64_t Position() const { return FHeard.Heard(HeardClock::Clock::now()); }
    bool Playing() const { return FPlaying; }

private:
    enum class Step { Going, Unheard, Ended, Failed, Taken };
    // Where the thread is, which tells what a command may touch. Reading: in a read of the file,
    // outside the lock, touching nothing else until it takes the lock again.
    enum class Where { Parked, Reading, Busy, Gone };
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
    Halted Halt(); // stops the thread's play
    void CloseOutput();
    MCIERROR LosePlay();
    void MoveTo(int64_t Frame);
    void Resume();
    void Notify(MciNotifySink* Sink, uint32_t Code) const;

    const MCIDEVICEID FId;
    std::unique_ptr<Decoder> FDecoder; // the thread's alone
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
    // A command gave up waiting for the thread to come out of the output: the thread closes it
    // when it does, and until then no play can start.
    bool FOutputLost = false;
    std::optional<int64_t> FMoveTo; // where the decoder is to go before it reads on
    uint64_t FGeneration = 0; // moves on with every command that takes the play from the thread
    MciNotifySink* FSink = nullptr;
    std::atomic<bool> FPlaying = false;

    // Owned by the thread while it is busy with a play, by commands otherwise.
    int64_t FRunStart = 0;   // frame the current run of playing began at
    int64_t FRunWritten = 0; // frames given to the output since

    std::thread FThread;
};
