#pragma once

// The MPEG audio device: one open file, played by a thread of its own. Commands come from one thread
// at a time; status reads come from anywhere and never wait.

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
    // Opens FileName; the device, or the code saying why it can't be played.
    static MCIERROR Open(MCIDEVICEID Id, const std::string& FileName, std::unique_ptr<MpegDevice>& Device);
    ~MpegDevice(); // silences the output and joins the thread

    MCIERROR Play(MciNotifySink* Sink); // returns at once; the sink hears how the play ended
    MCIERROR Stop();                     // silences now; the position stays where it was heard
    MCIERROR Seek(int64_t Frame);        // sample-accurate, within 0..Length; playing goes on from there
    // Positions count PCM frames at the song's own rate.
    long Rate() const { return FDecoder->Rate(); }
    int64_t Length() const { return FDecoder->Length(); }
    int64_t Position() const { return FHeard.Heard(HeardClock::Clock::now()); }
    bool Playing() const { return FPlaying; }

private:
    enum class Step { Going, Unheard, Ended, Failed };
    struct Halted {
        int64_t Heard = 0; // the frame heard when the play was stopped
        bool Lost = false; // the output failed to silence, and is closed
    };

    MpegDevice(MCIDEVICEID Id, std::unique_ptr<Decoder> Source);
    void Run();
    Step PlayBlock();
    void FinishPlay(std::unique_lock<std::mutex>& Lock, uint64_t Generation);
    void FailPlay(std::unique_lock<std::mutex>& Lock);
    void AwaitHearing(std::unique_lock<std::mutex>& Lock, uint64_t Generation);
    int64_t Follow(int64_t Limit);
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
    std::unique_ptr<Decoder> FDecoder;
    std::unique_ptr<AudioOutput> FOutput;
    HeardClock FHeard;
    std::vector<unsigned char> FBlock;

    std::mutex FMutex;
    std::condition_variable FWake;   // to the thread: play, a command, quit
    std::condition_variable FParked; // from the thread: it no longer plays
    bool FPlay = false;              // the thread is to play
    bool FParkedNow = true;          // the thread touches neither decoder nor output
    bool FQuit = false;
    bool FOutputOpen = false;
    uint64_t FGeneration = 0; // moves on with every command that takes the play from the thread
    MciNotifySink* FSink = nullptr;
    std::atomic<bool> FPlaying = false;

    // Owned by the thread while it plays, by commands while it is parked.
    int64_t FRunStart = 0;   // frame the current run of playing began at
    int64_t FRunWritten = 0; // frames given to the output since

    std::thread FThread;
};
