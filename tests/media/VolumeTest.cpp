// The volume command (MCI_SETAUDIO with the volume item) and its status: what the device takes and
// refuses, what its output is given and when, and a level set outside the program (a sound server's
// mixer), which the device reads back and tells its open's sink of; and the scaling of samples for a
// device with no volume of its own.
#include "AudioOutput.h"
#include "Commands.h"
#include "Fixtures.h"
#include "Mci.h"
#include "SampleLevel.h"

#include <gtest/gtest.h>

#include <cstring>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace media_test;

// What the outputs of the test were given, and a level the "mixer" sets, which the output in play
// tells at its next call.
struct Mixer {
    std::mutex Mutex;
    std::vector<uint32_t> Given;
    std::atomic<uint32_t> Set = 0; // 0: nothing set
};

// A paced null output that keeps the levels it is given and tells the mixer's.
class MixedOutput final : public AudioOutput {
public:
    explicit MixedOutput(Mixer& Into) : FMixer(Into) {}
    bool Start(long Rate, int Channels, Clock::time_point Deadline) override { return FPlay->Start(Rate, Channels, Deadline); }
    bool Write(const unsigned char* Data, size_t Bytes) override { return FPlay->Write(Data, Bytes); }
    void Interrupt() override { FPlay->Interrupt(); }
    int64_t Delay(Clock::time_point Now) override
    {
        if (const uint32_t Level = FMixer.Set.exchange(0))
            TellVolume(Level);
        return FPlay->Delay(Now);
    }
    bool Hearing() const override { return true; }
    bool Drop(Clock::time_point Deadline) override { return FPlay->Drop(Deadline); }
    void Close(Clock::time_point Deadline) override { FPlay->Close(Deadline); }
    void SetVolume(uint32_t Level) override
    {
        std::lock_guard Lock(FMixer.Mutex);
        FMixer.Given.push_back(Level);
    }

private:
    Mixer& FMixer;
    std::unique_ptr<AudioOutput> FPlay = MakeNullOutput(true);
};

// The devices whose volume notices came, in order.
class VolumeNotices final : public MciNotifySink {
public:
    void Notify(MCIDEVICEID, uint32_t) override {}
    void VolumeChanged(MCIDEVICEID Device) override
    {
        std::lock_guard Lock(FMutex);
        FTold.push_back(Device);
    }
    std::vector<MCIDEVICEID> Told()
    {
        std::lock_guard Lock(FMutex);
        return FTold;
    }

private:
    std::mutex FMutex;
    std::vector<MCIDEVICEID> FTold;
};

// Asks every 10 ms until Done or Limit has passed, a bound only a fault reaches.
template <class TDone>
bool WaitUntil(TDone Done, std::chrono::milliseconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    while (!Done()) {
        if (std::chrono::steady_clock::now() >= End)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

class VolumeTest : public testing::Test {
protected:
    void SetUp() override
    {
        Previous = SetAudioOutputFactory([this] { return std::make_unique<MixedOutput>(Levels); });
        Song = Files.Encode("song.mp3", {3, 44100, 2, 440, "-b 128"});
    }
    void TearDown() override { SetAudioOutputFactory(Previous); }

    MCIDEVICEID OpenWithSink(MciNotifySink& Sink)
    {
        MCI_OPEN_PARMS Open{};
        Open.dwCallback = reinterpret_cast<DWORD_PTR>(&Sink);
        Open.lpstrElementName = Song.c_str();
        EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_WAIT | MCI_OPEN_ELEMENT, &Open), 0u);
        return Open.wDeviceID;
    }
    std::vector<uint32_t> Given()
    {
        std::lock_guard Lock(Levels.Mutex);
        return Levels.Given;
    }

    Mixer Levels;
    AudioOutputFactory Previous;
    FixtureDir Files;
    std::string Song;
};

MCIERROR SetAudio(MCIDEVICEID Id, uint32_t Flags, uint32_t Item, uint32_t Value)
{
    MCI_DGV_SETAUDIO_PARMS Audio{};
    Audio.dwItem = Item;
    Audio.dwValue = Value;
    return mciSendCommand(Id, MCI_SETAUDIO, Flags, &Audio);
}

constexpr uint32_t VolumeFlags = MCI_WAIT | MCI_DGV_SETAUDIO_ITEM | MCI_DGV_SETAUDIO_VALUE;

TEST_F(VolumeTest, TheDeviceTakesThousandthsOfTheNormalLevelUpToIt)
{
    MCIDEVICEID Id = 0;
    ASSERT_EQ(OpenFile(Song, Id), 0u);
    EXPECT_EQ(Status(Id, MCI_DGV_STATUS_VOLUME), MCI_VOLUME_NORMAL) << "a device opens at the normal level";

    constexpr uint32_t Bass = 0x4001; // another audio item of the digital-video devices'
    const struct {
        uint32_t Flags, Item, Value;
        MCIERROR Expected;
    } Cases[] = {
        {VolumeFlags, MCI_DGV_SETAUDIO_VOLUME, 0, 0},
        {VolumeFlags, MCI_DGV_SETAUDIO_VOLUME, 1000, 0},
        {VolumeFlags, MCI_DGV_SETAUDIO_VOLUME, 1001, MCIERR_OUTOFRANGE},
        {MCI_WAIT | MCI_DGV_SETAUDIO_VALUE, MCI_DGV_SETAUDIO_VOLUME, 500, MCIERR_MISSING_PARAMETER},
        {MCI_WAIT | MCI_DGV_SETAUDIO_ITEM, MCI_DGV_SETAUDIO_VOLUME, 500, MCIERR_MISSING_PARAMETER},
        {VolumeFlags, Bass, 500, MCIERR_BAD_CONSTANT},
        {VolumeFlags, MCI_DGV_SETAUDIO_VOLUME, 250, 0},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(SetAudio(Id, C.Flags, C.Item, C.Value), C.Expected) << C.Flags << " " << C.Item << " " << C.Value;
    EXPECT_EQ(mciSendCommand(Id, MCI_SETAUDIO, VolumeFlags, nullptr), MCIERR_NULL_PARAMETER_BLOCK);
    EXPECT_EQ(Status(Id, MCI_DGV_STATUS_VOLUME), 250u) << "the last level taken";
    EXPECT_EQ(Given(), (std::vector<uint32_t>{0, 1000, 250})) << "the output is given each level taken";
    EXPECT_EQ(SetAudio(Id + 1, VolumeFlags, MCI_DGV_SETAUDIO_VOLUME, 500), MCIERR_INVALID_DEVICE_ID);

    MCI_GENERIC_PARMS Close{};
    EXPECT_EQ(mciSendCommand(Id, MCI_CLOSE, MCI_WAIT, &Close), 0u);
    ASSERT_EQ(OpenFile(Song, Id), 0u);
    EXPECT_EQ(Status(Id, MCI_DGV_STATUS_VOLUME), MCI_VOLUME_NORMAL) << "the next device opens at the normal level again";
    EXPECT_EQ(mciSendCommand(Id, MCI_CLOSE, MCI_WAIT, &Close), 0u);
}

// The mixer's level is told inside the output's calls while the song plays: the status reads it,
// and the sink hears of it once; a level the device already has is no news.
TEST_F(VolumeTest, ALevelSetOutsideIsReadBackAndToldOnce)
{
    VolumeNotices Sink;
    const MCIDEVICEID Id = OpenWithSink(Sink);
    ASSERT_EQ(SetAudio(Id, VolumeFlags, MCI_DGV_SETAUDIO_VOLUME, 600), 0u);
    Notices Ends;
    ASSERT_EQ(Play(Id, Ends), 0u);

    Levels.Set = 300;
    ASSERT_TRUE(WaitUntil([&] { return Status(Id, MCI_DGV_STATUS_VOLUME) == 300; }, 5s)) << "not read back";
    Levels.Set = 300;
    ASSERT_TRUE(WaitUntil([&] { return Levels.Set == 0; }, 5s)) << "the same level not told";
    Levels.Set = 1500; // a mixer may go past the normal level
    ASSERT_TRUE(WaitUntil([&] { return Status(Id, MCI_DGV_STATUS_VOLUME) == 1500; }, 5s));
    ASSERT_EQ(Stop(Id), 0u);
    EXPECT_EQ(Sink.Told(), (std::vector<MCIDEVICEID>{Id, Id}));

    MCI_GENERIC_PARMS Close{};
    EXPECT_EQ(mciSendCommand(Id, MCI_CLOSE, MCI_WAIT, &Close), 0u);
}

// Each sample is scaled alone, toward zero, the extremes included; a byte short of a sample is left.
TEST(SampleLevel, ScalesEachSampleByTheLevelTowardZero)
{
    const struct {
        int16_t Sample;
        uint32_t Level;
        int16_t Expected;
    } Cases[] = {
        {1000, 500, 500},    {-1000, 500, -500}, {32767, MCI_VOLUME_NORMAL, 32767}, {-32768, MCI_VOLUME_NORMAL, -32768},
        {-32768, 0, 0},      {32767, 250, 8191}, {1, 999, 0},                       {-1, 999, 0},
        {-32768, 1, -32},
    };
    std::vector<unsigned char> Data(std::size(Cases) * sizeof(int16_t) + 1, 0);
    for (size_t I = 0; I < std::size(Cases); ++I)
        std::memcpy(Data.data() + I * sizeof(int16_t), &Cases[I].Sample, sizeof(int16_t));
    Data.back() = 0x7f;
    for (size_t I = 0; I < std::size(Cases); ++I)
        ScaleSamples(Data.data() + I * sizeof(int16_t), sizeof(int16_t) + (I + 1 == std::size(Cases)), Cases[I].Level);
    for (size_t I = 0; I < std::size(Cases); ++I) {
        int16_t Got;
        std::memcpy(&Got, Data.data() + I * sizeof(int16_t), sizeof Got);
        EXPECT_EQ(Got, Cases[I].Expected) << Cases[I].Sample << " at " << Cases[I].Level;
    }
    EXPECT_EQ(Data.back(), 0x7f);
}

} // namespace
