#pragma once

// One randomised sequence of commands and events against a device playing to a fake server: open,
// play, seek (near the song's end too), stop, close, the song's end, the server hearing, refusing,
// going, answering late or freezing, the storage stalling. After every step it checks what must
// always hold, and tells what broke with the steps that led there; its seed makes it again.
#include "FakeServer.h"
#include "Mci.h"
#include "MpegDevice.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace media_test {

// The sink of one play: every notice it hears.
class PlayNotices final : public MciNotifySink {
public:
    void Notify(MCIDEVICEID, uint32_t Code) override
    {
        FLast = Code;
        ++FCount;
    }
    int Count() const { return FCount; }
    uint32_t Last() const { return FLast; }

private:
    std::atomic<int> FCount = 0;
    std::atomic<uint32_t> FLast = 0;
};

struct Play {
    std::shared_ptr<PlayNotices> Notices;
    bool Accepted = false; // Play answered 0, so one notice is owed
};

class EngineSequence {
public:
    EngineSequence(uint64_t Seed, const std::vector<std::string>& Songs);
    // Runs it to its close; the first thing that broke, with the steps before it, or empty.
    std::string Run();
    // The plays it made, for a last look once every device has gone: no notice may come late.
    const std::vector<Play>& Plays() const { return FAllPlays; }
    const std::string& Steps() const { return FLog; } // one line a step

private:
    // Where the device must stand: exactly somewhere while stopped, or within what the server heard
    // of the run under way.
    struct Standing {
        bool Known = false;
        int64_t At = 0;
    };
    struct RunHeard {
        bool Tracked = false;
        int64_t Start = 0;   // where the run began
        int64_t Base = 0;    // what the server had heard by then
        int64_t Answers = 0; // the server's answers by then
    };

    bool Open();
    void Step();
    void SendPlay();
    void SendStop();
    void SendSeek(int64_t Frame);
    void SendClose();
    void ServerEvent(int Choice);
    int64_t NearEnd();
    void SeekAsTheEndComes();
    void Pause();

    template <typename Command>
    MCIERROR Timed(const char* Name, Command Send);
    int Outstanding() const;
    bool NoticesCome() const;
    void CheckAlways(bool Uncommanded);
    int Ended(uint32_t How) const; // plays whose notice says How
    void CheckStopped(const char* After);
    void CheckEverySinkHeardOnce(const char* After);
    void Break(const std::string& What);
    void Log(const std::string& Step);
    template <typename T>
    T Pick(T Low, T High); // uniform in Low..High
    bool Chance(int Percent);

    const uint64_t FSeed;
    const std::vector<std::string>& FSongs;
    std::mt19937_64 FRandom;
    std::shared_ptr<FakeServer> FServer;
    std::shared_ptr<MpegDevice> FDevice;
    std::vector<Play> FPlays;    // of the open device
    std::vector<Play> FAllPlays; // of every device the sequence opened
    Standing FStanding;
    RunHeard FRun;
    int FEnds = 0, FFails = 0; // as of the last look
    bool FSeenPlaying = false; // at the last look
    bool FFreezeDue = false; // the server freezes for the next command only
    std::string FLog;
    std::string FBroken;
};

} // namespace media_test
