#include "DeviceOutputs.h"
#include "Mci.h"

#include <array>

namespace {

// Plays through the first of the device outputs that starts, chosen again at every Start, so a
// sound server that has come back since is taken up again. One that is there and does not answer
// ends the choice.
class FirstThatStarts final : public AudioOutput {
public:
    bool Start(long Rate, int Channels, Clock::time_point Deadline) override
    {
        for (const auto Make : Choices) {
            FChosen = Make();
            FChosen->ListenToVolume([this](uint32_t Permille) { TellVolume(Permille); });
            FChosen->SetVolume(FVolume);
            if (FChosen->Start(Rate, Channels, Deadline))
                return true;
            if (FChosen->NoAnswer())
                return false;
        }
        return false;
    }

    bool Write(const unsigned char* Data, size_t Bytes) override { return FChosen->Write(Data, Bytes); }
    void Interrupt() override
    {
        if (FChosen)
            FChosen->Interrupt();
    }
    int64_t Delay(Clock::time_point Now) override { return FChosen->Delay(Now); }
    bool Hearing() const override { return FChosen->Hearing(); }
    bool Drop(Clock::time_point Deadline) override { return !FChosen || FChosen->Drop(Deadline); }
    void Close(Clock::time_point Deadline) override
    {
        if (FChosen)
            FChosen->Close(Deadline);
    }
    // From the commands' thread, as Start, so it never meets a replacement of the chosen output.
    void SetVolume(uint32_t Permille) override
    {
        FVolume = Permille;
        if (FChosen)
            FChosen->SetVolume(Permille);
    }

private:
    static constexpr std::array Choices{&MakePulseOutput, &MakeAlsaOutput};

    // Replaced only by Start, which no other call overlaps; the last one tried stays when none starts.
    std::unique_ptr<DeviceOutput> FChosen;
    uint32_t FVolume = MCI_VOLUME_NORMAL; // the level each output chosen starts at
};

AudioOutputFactory& Factory()
{
    static AudioOutputFactory Current = [] { return std::make_unique<FirstThatStarts>(); };
    return Current;
}

} // namespace

AudioOutputFactory SetAudioOutputFactory(AudioOutputFactory Next)
{
    AudioOutputFactory Previous = std::move(Factory());
    Factory() = std::move(Next);
    return Previous;
}

std::unique_ptr<AudioOutput> MakeAudioOutput()
{
    return Factory()();
}
