#include "DeviceOutputs.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// The server asks for more only once RequestMs has played, so it wakes us four times a second
// rather than forty, and holds about twice that in the stream. With the latency adjusted, it gives
// the sink half of what the target leaves over those two requests: SinkMs, small as before, so what
// the sink has taken is little (a sink that cannot take it back plays it out after a stop; the null
// sink's monitor lost the start of short songs with a sink buffer of 250 ms). The position does not
// depend on the sizes: it comes from the server's own count of what is queued.
constexpr uint32_t RequestMs = 250;
constexpr uint32_t SinkMs = 25;
constexpr uint32_t TargetMs = 2 * RequestMs + 2 * SinkMs;

class PulseOutput final : public AudioOutput {
public:
    ~PulseOutput() override { Close(); }

    bool Start(long Rate, int Channels) override
    {
        std::lock_guard Lock(FCallMutex);
        FSpec = {PA_SAMPLE_S16NE, static_cast<uint32_t>(Rate), static_cast<uint8_t>(Channels)};
        if (!pa_sample_spec_valid(&FSpec))
            return false;
        FFrameBytes = pa_frame_size(&FSpec);
        if (!Open()) {
            Release();
            return false;
        }
        return true;
    }

    bool Write(const unsigned char* Data, size_t Bytes) override
    {
        if (!FLoop)
            return false;
        const LoopLock Lock(FLoop);
        size_t Done = 0;
        while (Done < Bytes && !FInterrupted) {
            if (Failed())
                return false;
            const size_t Room = pa_stream_writable_size(FStream) / FFrameBytes * FFrameBytes;
            if (Room == 0) {
                pa_threaded_mainloop_wait(FLoop);
                continue;
            }
            const size_t Size = std::min(Room, Bytes - Done);
            if (pa_stream_write(FStream, Data + Done, Size, nullptr, 0, PA_SEEK_RELATIVE) < 0)
                return false;
            Done += Size;
            FWritten += static_cast<int64_t>(Size / FFrameBytes);
            FDry = false;
        }
        if (Done > 0 && FStartPending && FPrebuffered)
            Trigger();
        return true;
    }

    void Interrupt() override
    {
        FInterrupted = true;
        std::lock_guard Lock(FCallMutex);
        if (FLoop) {
            const LoopLock Loop(FLoop);
            pa_threaded_mainloop_signal(FLoop, 0);
        }
    }

    // By the server's count, asked for afresh; never more than was written since the last drop:
    // what a flush left in the sink must not pull the position back before a seek's target.
    int64_t Delay(Clock::time_point) override
    {
        if (!FLoop)
            return 0;
        const LoopLock Lock(FLoop);
        if (Failed())
            return -1;
        int64_t Queued = 0;
        if (!Count(Queued))
            return FWritten; // no count from the server: all of it is still queued
        return std::clamp<int64_t>(Queued, 0, FWritten);
    }

    void Drop() override
    {
        if (FLoop) {
            const LoopLock Lock(FLoop);
            Flush();
        }
        FInterrupted = false;
    }

    void Close() override
    {
        std::lock_guard Lock(FCallMutex);
        Release();
    }

private:
    class LoopLock {
    public:
        explicit LoopLock(pa_threaded_mainloop* Loop) : FLoop(Loop) { pa_threaded_mainloop_lock(FLoop); }
        ~LoopLock() { pa_threaded_mainloop_unlock(FLoop); }
        LoopLock(const LoopLock&) = delete;
        LoopLock& operator=(const LoopLock&) = delete;

    private:
        pa_threaded_mainloop* const FLoop;
    };

    // A context, then a stream on it, each waited for until it is ready.
    bool Open()
    {
        FLoop = pa_threaded_mainloop_new();
        if (!FLoop)
            return false;
        FContext = pa_context_new(pa_threaded_mainloop_get_api(FLoop), "Orrelin");
        if (!FContext)
            return false;
        pa_context_set_state_callback(FContext, Wake, this);
        if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
            pa_threaded_mainloop_start(FLoop) < 0)
            return false;
        const LoopLock Lock(FLoop);
        if (!AwaitReady())
            return false;
        FStream = pa_stream_new(FContext, "Playback", &FSpec, nullptr);
        if (!FStream)
            return false;
        pa_stream_set_state_callback(FStream, Wake, this);
        pa_stream_set_write_callback(FStream, Writable, this);
        pa_stream_set_underflow_callback(FStream, Underflowed, this);
        const pa_buffer_attr Buffer = Attributes();
        if (pa_stream_connect_playback(FStream, nullptr, &Buffer, Flags, nullptr, nullptr) < 0 ||
            !AwaitReady())
            return false;
        const pa_buffer_attr* Granted = pa_stream_get_buffer_attr(FStream);
        FPrebuffered = !Granted || Granted->prebuf > FFrameBytes;
        FWritten = 0;
        FDry = false;
        FStartPending = true;
        return true;
    }

    // A prebuffer of one frame cannot hold back the end of a song. (A user's own PULSE_LATENCY_MSEC
    // makes libpulse put the server's default back; Trigger sees to that.)
    pa_buffer_attr Attributes() const
    {
        const auto Bytes = [this](uint32_t Ms) {
            return static_cast<uint32_t>(pa_usec_to_bytes(Ms * PA_USEC_PER_MSEC, &FSpec));
        };
        return {.maxlength = static_cast<uint32_t>(-1),
                .tlength = Bytes(TargetMs),
                .prebuf = static_cast<uint32_t>(FFrameBytes),
                .minreq = Bytes(RequestMs),
                .fragsize = static_cast<uint32_t>(-1)};
    }

    static constexpr auto Flags = PA_STREAM_ADJUST_LATENCY;

    // Under the loop lock.
    bool AwaitReady()
    {
        for (;;) {
            const pa_context_state_t Context = pa_context_get_state(FContext);
            const pa_stream_state_t Stream = FStream ? pa_stream_get_state(FStream) : PA_STREAM_READY;
            if (!PA_CONTEXT_IS_GOOD(Context) || !PA_STREAM_IS_GOOD(Stream))
                return false;
            if (Context == PA_CONTEXT_READY && Stream == PA_STREAM_READY)
                return true;
            pa_threaded_mainloop_wait(FLoop);
        }
    }

    // Under the loop lock: the server went away, or dropped the stream.
    bool Failed() const
    {
        return pa_context_get_state(FContext) != PA_CONTEXT_READY || pa_stream_get_state(FStream) != PA_STREAM_READY;
    }

    // Under the loop lock.
    void Flush()
    {
        if (!Failed())
            Await(pa_stream_flush(FStream, Completed, this));
        FWritten = 0;
        FDry = false;
        FStartPending = true;
    }

    // Under the loop lock. Starts playing what was written even when the prebuffer, which comes
    // back with every flush and underrun, is larger: the end of a song may never fill it.
    void Trigger()
    {
        if (pa_operation* Operation = pa_stream_trigger(FStream, nullptr, nullptr))
            pa_operation_unref(Operation);
        FStartPending = false;
    }

    // Under the loop lock: what is queued and not yet heard, as the server counts it now; false when
    // it cannot say. Our last frame is heard once what the stream holds has gone through the sink's
    // buffer; after the stream ran dry, that buffer ends in the silence the sink was given since.
    // (libpulse's own latency takes no more of the sink's buffer than the stream has played, though
    // a new stream waits behind all of it, and takes that silence for ours.)
    bool Count(int64_t& Queued)
    {
        Await(pa_stream_update_timing_info(FStream, Completed, this));
        const pa_timing_info* Timing = pa_stream_get_timing_info(FStream);
        if (!Timing || Timing->write_index_corrupt || Timing->read_index_corrupt)
            return false;
        const auto Frames = [this](int64_t Bytes) { return Bytes / static_cast<int64_t>(FFrameBytes); };
        const int64_t SinkUsec = static_cast<int64_t>(Timing->sink_usec) - static_cast<int64_t>(Timing->transport_usec);
        Queued = Frames(Timing->write_index - Timing->read_index) + SinkUsec * FSpec.rate / 1000000;
        if (FDry && !Timing->playing)
            Queued -= Frames(Timing->since_underrun);
        return true;
    }

    // Under the loop lock: until the operation is done, or the server is gone.
    void Await(pa_operation* Operation)
    {
        if (!Operation)
            return;
        while (pa_operation_get_state(Operation) == PA_OPERATION_RUNNING && !Failed())
            pa_threaded_mainloop_wait(FLoop);
        pa_operation_unref(Operation);
    }

    // Flushing first keeps what is queued from playing out while the stream goes.
    void Release()
    {
        if (!FLoop)
            return;
        if (FContext) {
            const LoopLock Lock(FLoop);
            if (FStream) {
                Flush();
                pa_stream_disconnect(FStream);
                pa_stream_unref(FStream);
                FStream = nullptr;
            }
            pa_context_disconnect(FContext);
            pa_context_unref(FContext);
            FContext = nullptr;
        }
        pa_threaded_mainloop_stop(FLoop);
        pa_threaded_mainloop_free(FLoop);
        FLoop = nullptr;
    }

    // The callbacks run on the main loop's thread, under its lock.
    template <typename Object>
    static void Wake(Object*, void* Self)
    {
        pa_threaded_mainloop_signal(static_cast<PulseOutput*>(Self)->FLoop, 0);
    }
    static void Writable(pa_stream* Stream, size_t, void* Self) { Wake(Stream, Self); }
    static void Completed(pa_stream* Stream, int, void* Self) { Wake(Stream, Self); }
    static void Underflowed(pa_stream*, void* Self)
    {
        auto* Output = static_cast<PulseOutput*>(Self);
        Output->FDry = true;
        Output->FStartPending = true;
    }

    std::mutex FCallMutex; // keeps Interrupt off the main loop while Start or Close makes or ends it
    pa_threaded_mainloop* FLoop = nullptr;
    pa_context* FContext = nullptr;
    pa_stream* FStream = nullptr;
    pa_sample_spec FSpec{};
    size_t FFrameBytes = 4;
    std::atomic<bool> FInterrupted = false;
    // Under the loop lock.
    int64_t FWritten = 0; // frames since the stream began or was last flushed
    bool FDry = false;    // the queue ran dry, and nothing was written since
    bool FStartPending = false; // the next write starts playing
    bool FPrebuffered = false;  // the server holds playback back until more than a frame is queued
};

} // namespace

std::unique_ptr<AudioOutput> MakePulseOutput()
{
    return std::make_unique<PulseOutput>();
}
