#include "DeviceOutputs.h"
#include "MediaLimits.h"
#include "Mci.h"

#include <pulse/pulseaudio.h>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <initializer_list>
#include <mutex>
#include <utility>

namespace {

using namespace std::chrono_literals;

// The server asks for more only once RequestMs has played, so it wakes us once a second rather
// than forty, and holds about twice that in the stream. With the latency adjusted, it gives
// the sink half of what the target leaves over those two requests: SinkMs, small, so what the sink
// has taken is little (a sink that cannot take it back plays it out after a stop; the null
// sink's monitor lost the start of short songs with a sink buffer of 250 ms). The position does not
// depend on the sizes: it comes from the server's own count of what is queued.
constexpr uint32_t RequestMs = 1000;
constexpr uint32_t SinkMs = 25;
constexpr uint32_t TargetMs = 2 * RequestMs + 2 * SinkMs;

// Rounds of the loop, none waiting, that a write gives the connection before it waits for it.
constexpr int FreeSendRounds = 8;
// A count of what is queued holds for this long while the stream is fed and playing: in between,
// the queue goes down at the rate, so no round trip to the server (and no wake of its own) is
// needed for every block. A sound card's clock strays from ours by a fraction of a millisecond
// over that span.
constexpr auto CountLife = 4s;

// The server's volumes against MCI's thousandths of the normal level, rounded to the nearest: a
// level given comes back the same from the server.
pa_volume_t ServerVolume(uint32_t Permille)
{
    return static_cast<pa_volume_t>((uint64_t{Permille} * PA_VOLUME_NORM + 500) / 1000);
}

uint32_t Permille(pa_volume_t Volume)
{
    return static_cast<uint32_t>((uint64_t{Volume} * 1000 + PA_VOLUME_NORM / 2) / PA_VOLUME_NORM);
}

// What the server sees: a music player, under the program's name and icon.
pa_proplist* Properties(std::initializer_list<std::pair<const char*, const char*>> Pairs)
{
    pa_proplist* List = pa_proplist_new();
    for (const auto& [Key, Value] : Pairs)
        pa_proplist_sets(List, Key, Value);
    return List;
}

// The main loop is ours, not a thread of libpulse's: it runs only inside our own waits, on the thread
// that calls, so a block of audio costs one wake-up (the server's request) instead of a handful passed
// between two threads. No two threads use the output at once; Interrupt only wakes the loop, through
// a descriptor of our own that stays readable until the loop has seen it. SetVolume, from another
// thread, sends the level itself when no call is under way, or leaves it to the call that is: the
// loop sends it at its next round, the call at its end at the latest. The volume is the stream's
// own on the server, so the samples go as decoded.
class PulseOutput final : public DeviceOutput {
public:
    PulseOutput() : FInterruptFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
    ~PulseOutput() override
    {
        Release(Clock::now() + AnswerLimit);
        if (FInterruptFd >= 0)
            close(FInterruptFd);
    }
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    bool Start(long Rate, int Channels, Clock::time_point Deadline) override
    {
        const InUse Call(*this);
        if (FInterruptFd < 0)
            return false;
        FSpec = {PA_SAMPLE_S16NE, static_cast<uint32_t>(Rate), static_cast<uint8_t>(Channels)};
        if (!pa_sample_spec_valid(&FSpec))
            return false;
        FFrameBytes = pa_frame_size(&FSpec);
        FNoAnswer = false;
        FLoopFailed = false;
        FInterrupted = false;
        if (!Open(Deadline)) {
            Release(Deadline);
            return false;
        }
        return true;
    }

    bool NoAnswer() const override { return FNoAnswer; }

    bool Write(const unsigned char* Data, size_t Bytes) override
    {
        const InUse Call(*this);
        if (!FLoop)
            return false;
        size_t Done = 0;
        while (Done < Bytes && !FInterrupted) {
            if (Failed())
                return false;
            const size_t Room = pa_stream_writable_size(FStream) / FFrameBytes * FFrameBytes;
            if (Room == 0) {
                AwaitRoom();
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
        Send();
        return true;
    }

    // From another thread.
    void Interrupt() override
    {
        FInterrupted = true;
        const uint64_t One = 1;
        (void)!write(FInterruptFd, &One, sizeof One);
    }

    // By the server's count, never more than was written since the last drop: what a flush left in
    // the sink must not pull the position back before a seek's target.
    int64_t Delay(Clock::time_point Now) override
    {
        const InUse Call(*this);
        if (!FLoop)
            return 0;
        if (!Failed() && CountStale(Now) && !FInterrupted)
            Recount();
        if (Failed())
            return -1;
        FHearing = !FCount.Valid || FCount.Playing;
        return Foreseen(Now);
    }

    bool Hearing() const override { return FHearing; }

    bool Drop(Clock::time_point Deadline) override
    {
        const InUse Call(*this);
        if (!FLoop)
            return true;
        Flush(Deadline);
        return !Failed();
    }

    void Close(Clock::time_point Deadline) override
    {
        const InUse Call(*this);
        Release(Deadline);
    }

    void SetVolume(uint32_t Level) override
    {
        FVolume = Level;
        FVolumePending = true;
        if (FInUse.try_lock()) {
            LeaveUse();
            return;
        }
        const uint64_t One = 1;
        (void)!write(FInterruptFd, &One, sizeof One); // the loop's next round sends it
    }

private:
    // Held through each call but Interrupt's and the queries' that touch no connection.
    class InUse {
    public:
        explicit InUse(PulseOutput& Output) : FOutput(Output) { Output.FInUse.lock(); }
        ~InUse() { FOutput.LeaveUse(); }
        InUse(const InUse&) = delete;
        InUse& operator=(const InUse&) = delete;

    private:
        PulseOutput& FOutput;
    };

    // A level that came meanwhile goes before the output is let go; one that came as it was let go
    // goes now, unless another call has taken the output, which sends it. Without a stream ready it
    // waits for one: a Start opens at it.
    void LeaveUse()
    {
        for (;;) {
            if (RequestVolume())
                Send();
            FInUse.unlock();
            if (!FVolumePending || !FInUse.try_lock())
                return;
            if (!StreamReady()) {
                FInUse.unlock();
                return;
            }
        }
    }

    bool StreamReady() const { return FStream && pa_stream_get_state(FStream) == PA_STREAM_READY; }

    // Asks the server for the level last given, if it has yet to be asked; the request goes with
    // the loop's next round.
    bool RequestVolume()
    {
        if (!FVolumePending || !StreamReady())
            return false;
        FVolumePending = false;
        pa_cvolume Level;
        pa_cvolume_set(&Level, FSpec.channels, ServerVolume(FVolume));
        pa_operation* Operation = pa_context_set_sink_input_volume(FContext, pa_stream_get_index(FStream), &Level, nullptr, nullptr);
        if (!Operation)
            return false;
        pa_operation_unref(Operation);
        return true;
    }

    // What the server said was queued, at At, with Written frames written then.
    struct Count {
        bool Valid = false;
        bool Playing = false;
        int64_t Queued = 0;
        int64_t Written = 0;
        Clock::time_point At{};
    };

    // Between counts the queue goes down at the rate while the stream is fed and
    // playing; a count is asked for afresh once it is old, when the stream was not playing, when
    // nothing was written since, or when by the count all has played: the end of a song ends on the
    // server's word, never on a guess that cannot see a server that fell behind.
    bool CountStale(Clock::time_point Now) const
    {
        return !FCount.Valid || !FCount.Playing || FCount.Written == FWritten || Now - FCount.At >= CountLife ||
               Foreseen(Now) == 0;
    }

    // What the last count left queued, less what has played since; all that was written, without a count.
    int64_t Foreseen(Clock::time_point Now) const
    {
        if (!FCount.Valid)
            return FWritten;
        const int64_t Played = FCount.Playing ? FramesIn(Now - FCount.At) : 0;
        return std::clamp<int64_t>(FCount.Queued + (FWritten - FCount.Written) - Played, 0, FWritten);
    }

    int64_t FramesIn(Clock::duration Span) const
    {
        const auto Usec = std::chrono::duration_cast<std::chrono::microseconds>(Span).count();
        return std::max<int64_t>(0, Usec) * FSpec.rate / 1000000;
    }

    // A context, then a stream on it, each waited for until it is ready, both by Deadline.
    bool Open(Clock::time_point Deadline)
    {
        FLoop = pa_mainloop_new();
        if (!FLoop)
            return false;
        pa_mainloop_api* Api = pa_mainloop_get_api(FLoop);
        if (!Api->io_new(Api, FInterruptFd, PA_IO_EVENT_INPUT, Interrupted, this))
            return false;
        pa_proplist* Program = Properties({{PA_PROP_APPLICATION_NAME, "Orrelin"}, {PA_PROP_APPLICATION_ICON_NAME, ORRELIN_APP_ID}});
        FContext = pa_context_new_with_proplist(Api, "Orrelin", Program);
        pa_proplist_free(Program);
        if (!FContext)
            return false;
        pa_context_set_state_callback(FContext, Wake, this);
        if (pa_context_connect(FContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 || !AwaitReady(Deadline))
            return false;
        // The server's mixer may set the stream's volume; it tells of every change of a stream.
        pa_context_set_subscribe_callback(FContext, StreamChanged, this);
        if (pa_operation* Subscribing = pa_context_subscribe(FContext, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr))
            pa_operation_unref(Subscribing);
        pa_proplist* Music = Properties({{PA_PROP_MEDIA_ROLE, "music"}});
        FStream = pa_stream_new_with_proplist(FContext, "Playback", &FSpec, nullptr, Music);
        pa_proplist_free(Music);
        if (!FStream)
            return false;
        pa_stream_set_state_callback(FStream, Wake, this);
        pa_stream_set_write_callback(FStream, Writable, this);
        pa_stream_set_underflow_callback(FStream, Underflowed, this);
        const pa_buffer_attr Buffer = Attributes();
        FVolumePending = false; // the stream starts at the level
        FVolumeHeard = FVolume;
        pa_cvolume Level;
        pa_cvolume_set(&Level, FSpec.channels, ServerVolume(FVolumeHeard));
        if (pa_stream_connect_playback(FStream, nullptr, &Buffer, Flags, &Level, nullptr) < 0 ||
            !AwaitReady(Deadline))
            return false;
        const pa_buffer_attr* Granted = pa_stream_get_buffer_attr(FStream);
        FPrebuffered = !Granted || Granted->prebuf > FFrameBytes;
        FWritten = 0;
        FDry = false;
        FStartPending = true;
        FCount = {};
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

    bool AwaitReady(Clock::time_point Deadline)
    {
        for (;;) {
            const pa_context_state_t Context = pa_context_get_state(FContext);
            const pa_stream_state_t Stream = FStream ? pa_stream_get_state(FStream) : PA_STREAM_READY;
            if (!PA_CONTEXT_IS_GOOD(Context) || !PA_STREAM_IS_GOOD(Stream))
                return false;
            if (Context == PA_CONTEXT_READY && Stream == PA_STREAM_READY)
                return true;
            if (!Wait(Deadline)) {
                FNoAnswer = true;
                return false;
            }
        }
    }

    // The server went away, dropped the stream, or stopped answering.
    bool Failed() const
    {
        return FNoAnswer || FLoopFailed || pa_context_get_state(FContext) != PA_CONTEXT_READY ||
               pa_stream_get_state(FStream) != PA_STREAM_READY;
    }

    // A full stream, which the server empties at the sink's pace. A sink may
    // take its time (the null sink starts a new stream a second or two late); a server that does not
    // answer either has stopped.
    void AwaitRoom()
    {
        if (!Wait(Clock::now() + AnswerLimit))
            Await(pa_stream_update_timing_info(FStream, Completed, this), Clock::now() + AnswerLimit);
    }

    // Ends an Interrupt.
    void Flush(Clock::time_point Deadline)
    {
        FInterrupted = false;
        if (!Failed())
            Await(pa_stream_flush(FStream, Completed, this), Deadline);
        FWritten = 0;
        FDry = false;
        FStartPending = true;
        FCount = {};
    }

    // Starts playing what was written even when the prebuffer, which comes
    // back with every flush and underrun, is larger: the end of a song may never fill it.
    void Trigger()
    {
        if (pa_operation* Operation = pa_stream_trigger(FStream, nullptr, nullptr))
            pa_operation_unref(Operation);
        FStartPending = false;
    }

    // What is queued and not yet heard, as the server counts it now; no count
    // when it cannot say. Our last frame is heard once what the stream holds has gone through the
    // sink's buffer; after the stream ran dry, that buffer ends in the silence the sink was given
    // since. (libpulse's own latency takes no more of the sink's buffer than the stream has played,
    // though a new stream waits behind all of it, and takes that silence for ours.)
    void Recount()
    {
        FCount.Valid = false;
        if (!Await(pa_stream_update_timing_info(FStream, Completed, this), Clock::now() + AnswerLimit))
            return;
        const pa_timing_info* Timing = pa_stream_get_timing_info(FStream);
        if (!Timing || Timing->write_index_corrupt || Timing->read_index_corrupt)
            return;
        const auto Frames = [this](int64_t Bytes) { return Bytes / static_cast<int64_t>(FFrameBytes); };
        const int64_t SinkUsec = static_cast<int64_t>(Timing->sink_usec) - static_cast<int64_t>(Timing->transport_usec);
        int64_t Queued = Frames(Timing->write_index - Timing->read_index) + SinkUsec * FSpec.rate / 1000000;
        if (FDry && !Timing->playing)
            Queued -= Frames(Timing->since_underrun);
        FCount = {.Valid = true, .Playing = Timing->playing != 0, .Queued = Queued, .Written = FWritten, .At = Clock::now()};
    }

    // Until the operation is done, the server is gone, or an Interrupt; false
    // unless it was done. The server not answering by Deadline counts as gone.
    bool Await(pa_operation* Operation, Clock::time_point Deadline)
    {
        if (!Operation)
            return false;
        while (pa_operation_get_state(Operation) == PA_OPERATION_RUNNING && !Failed() && !FInterrupted) {
            if (!Wait(Deadline))
                FNoAnswer = true;
        }
        const bool Done = pa_operation_get_state(Operation) == PA_OPERATION_DONE;
        pa_operation_unref(Operation);
        return Done;
    }

    // Runs the loop, the callbacks included, until one of them or an Interrupt signals, or Deadline
    // passes; false at the deadline.
    bool Wait(Clock::time_point Deadline)
    {
        const uint64_t Seen = FSignals;
        while (FSignals == Seen && !FLoopFailed) {
            const auto Now = Clock::now();
            if (Now >= Deadline)
                return false;
            Iterate(Deadline - Now);
        }
        return true;
    }

    // One round of the loop: a poll of the server's connection for at most Limit, then whatever came in.
    void Iterate(Clock::duration Limit)
    {
        const auto Usec = std::chrono::duration_cast<std::chrono::microseconds>(Limit).count();
        if (pa_mainloop_prepare(FLoop, static_cast<int>(std::clamp<int64_t>(Usec, 0, INT_MAX))) < 0 ||
            pa_mainloop_poll(FLoop) < 0 || pa_mainloop_dispatch(FLoop) < 0)
            FLoopFailed = true;
        RequestVolume();
    }

    // Nothing runs the loop between our calls: what a write queued goes to the server before it
    // returns, or it would wait there until the next write (at a song's end, until the next play).
    // Mostly the connection takes it at once; one the server is slow to empty is waited on, up to
    // the answer limit.
    void Send()
    {
        const auto Deadline = Clock::now() + AnswerLimit;
        for (int Round = 0; !FLoopFailed && !FInterrupted && pa_context_is_pending(FContext); ++Round) {
            const auto Now = Clock::now();
            if (Now >= Deadline)
                return;
            Iterate(Round < FreeSendRounds ? Clock::duration::zero() : Deadline - Now);
        }
    }

    void Signal() { ++FSignals; }

    // Flushing first keeps what is queued from playing out while the stream goes.
    void Release(Clock::time_point Deadline)
    {
        if (!FLoop)
            return;
        if (FContext) {
            if (FStream) {
                Flush(Deadline);
                pa_stream_disconnect(FStream);
                pa_stream_unref(FStream);
                FStream = nullptr;
            }
            pa_context_disconnect(FContext);
            pa_context_unref(FContext);
            FContext = nullptr;
        }
        pa_mainloop_free(FLoop); // with the interrupt's watch
        FLoop = nullptr;
    }

    // The callbacks run inside our waits, on the thread that waits.
    template <typename Object>
    static void Wake(Object*, void* Self)
    {
        static_cast<PulseOutput*>(Self)->Signal();
    }
    static void Writable(pa_stream* Stream, size_t, void* Self) { Wake(Stream, Self); }
    static void Interrupted(pa_mainloop_api*, pa_io_event*, int Fd, pa_io_event_flags_t, void* Self)
    {
        uint64_t Count;
        (void)!read(Fd, &Count, sizeof Count);
        static_cast<PulseOutput*>(Self)->Signal();
    }
    static void Completed(pa_stream* Stream, int, void* Self) { Wake(Stream, Self); }
    // A change of our stream may be of its volume: the server is asked what it is now.
    static void StreamChanged(pa_context* Context, pa_subscription_event_type_t Event, uint32_t Index, void* Self)
    {
        auto* Output = static_cast<PulseOutput*>(Self);
        if ((Event & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_CHANGE || !Output->FStream ||
            Index != pa_stream_get_index(Output->FStream))
            return;
        if (pa_operation* Asking = pa_context_get_sink_input_info(Context, Index, Described, Self))
            pa_operation_unref(Asking);
    }
    // The loudest channel's level, as the server's mixer shows a stream's. A level given since
    // the change stands.
    static void Described(pa_context*, const pa_sink_input_info* Info, int, void* Self)
    {
        auto* Output = static_cast<PulseOutput*>(Self);
        if (!Info)
            return;
        const uint32_t Level = Permille(pa_cvolume_max(&Info->volume));
        if (Level == Output->FVolumeHeard)
            return;
        Output->FVolumeHeard = Level;
        if (!Output->FVolumePending)
            Output->FVolume = Level;
        Output->TellVolume(Level);
    }
    static void Underflowed(pa_stream*, void* Self)
    {
        auto* Output = static_cast<PulseOutput*>(Self);
        Output->FDry = true;
        Output->FStartPending = true;
        Output->FCount.Valid = false; // the queue no longer goes down at the rate
    }

    const int FInterruptFd; // written by Interrupt, watched by the loop
    pa_mainloop* FLoop = nullptr;
    pa_context* FContext = nullptr;
    pa_stream* FStream = nullptr;
    pa_sample_spec FSpec{};
    size_t FFrameBytes = 4;
    std::atomic<bool> FInterrupted = false;
    uint64_t FSignals = 0; // moves on with every callback
    bool FLoopFailed = false;
    bool FNoAnswer = false;
    int64_t FWritten = 0; // frames since the stream began or was last flushed
    bool FDry = false;    // the queue ran dry, and nothing was written since
    bool FStartPending = false; // the next write starts playing
    bool FPrebuffered = false;  // the server holds playback back until more than a frame is queued
    Count FCount;
    bool FHearing = true; // as of the last Delay, for the playback thread
    std::mutex FInUse;
    std::atomic<uint32_t> FVolume = MCI_VOLUME_NORMAL; // the level the stream is to play at
    std::atomic<bool> FVolumePending = false;           // given, and the server not asked for it yet
    uint32_t FVolumeHeard = MCI_VOLUME_NORMAL;          // the stream's as the server last told
};

} // namespace

std::unique_ptr<DeviceOutput> MakePulseOutput()
{
    return std::make_unique<PulseOutput>();
}
