#pragma once

// Where a device's decoded audio goes. Which thread calls which member, and when: the contract at
// the top of MpegDevice.h. A call that waits on the device ends by the Deadline given, or for the
// members that take none, by AnswerLimit (MediaLimits.h) after it began.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

class AudioOutput {
public:
    using Clock = std::chrono::steady_clock;

    virtual ~AudioOutput() = default;

    // Opens the sound device for 16-bit samples at this rate and channel count; false when there is
    // none, or it did not answer by Deadline.
    virtual bool Start(long Rate, int Channels, Clock::time_point Deadline) = 0;
    // Queues whole frames, waiting while the device is full; false when the device failed.
    virtual bool Write(const unsigned char* Data, size_t Bytes) = 0;
    // Makes a waiting Write, and every Write until the next Drop, return at once; they may lose
    // what they had not queued. Delay meanwhile answers without asking the device.
    virtual void Interrupt() = 0;
    // Frames queued and not yet heard, as of Now; negative when the device failed, so nothing queued
    // will be heard.
    virtual int64_t Delay(Clock::time_point Now) = 0;
    // Whether the device was playing what it holds at the last Delay; false while it has yet to
    // start (a sound server's sink that starts a new stream late) or ran dry, so hearing stands still.
    virtual bool Hearing() const = 0;
    // Silences the device at once, forgetting what is queued; ends an Interrupt. False when the
    // device failed, or did not answer by Deadline (a sound server that stopped).
    virtual bool Drop(Clock::time_point Deadline) = 0;
    // Closes the device, silencing it first, waiting no later than Deadline; the next Start opens it
    // again.
    virtual void Close(Clock::time_point Deadline) = 0;

    // The level the stream plays at, in thousandths of the normal one (MCI_VOLUME_NORMAL). May come
    // at any time from any thread, as Interrupt may; a stream that plays takes it at once or within
    // its next call, and every Start opens at the last level given. An output nobody hears has none.
    virtual void SetVolume(uint32_t) {}
    // Told, inside a call of the output's, of a level set outside the program (the sound server's
    // mixer). Set before the first Start.
    void ListenToVolume(std::function<void(uint32_t Permille)> Listener) { FVolumeListener = std::move(Listener); }

protected:
    void TellVolume(uint32_t Permille) const
    {
        if (FVolumeListener)
            FVolumeListener(Permille);
    }

private:
    std::function<void(uint32_t)> FVolumeListener;
};

using AudioOutputFactory = std::function<std::unique_ptr<AudioOutput>()>;

// The output every device opened from now on plays through; the default takes PulseAudio, or ALSA
// when no sound server answers.
// Returns the previous factory. Tests put a null output here.
AudioOutputFactory SetAudioOutputFactory(AudioOutputFactory Factory);
std::unique_ptr<AudioOutput> MakeAudioOutput();

// Outputs that need no sound card: Paced takes audio at the pace of a card with a buffer of
// BufferMs; unpaced takes everything at once and has nothing queued.
std::unique_ptr<AudioOutput> MakeNullOutput(bool Paced, int BufferMs = 100);
