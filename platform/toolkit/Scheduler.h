#pragma once

// The user-interface thread's one scheduler of message timers, owned by the application. It arms one
// system timer for the earliest moment something on screen will change: the wall clock's next whole
// second (a clock), the earliest tick a widget asked for (a moving thumb's next pixel), and, while
// motion is claimed but no tick is asked for, the fast pace. The whole second's tick comes on time; of
// the others no second holds more than seven, so no second holds more than eight ticks in all. They
// come at least FastPeriod apart, except moments asked for soon after the fast pace: where a thumb
// that starts moving reaches its next pixels is known only once its motion has been seen. Motion counts
// only while a window of the program is in sight. With no client it arms nothing, so the thread sleeps.
//
// Each client gets every tick through the application's event delivery, so a handler that fails
// reaches the error display and the other clients still get the tick. A client whose handling of a
// tick is still under way (it runs a modal loop, which ticks on) gets no tick meanwhile. A tick that
// falls due while the thread is busy is one tick once it is free.

#include <QObject>
#include <QPointer>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

class TSystemTimer;

class TScheduler : public QObject {
public:
    using Clock = std::chrono::steady_clock;
    using WallClock = std::chrono::system_clock;

    // Under seven a second; with the whole second's, under eight.
    static constexpr Clock::duration FastPeriod = std::chrono::milliseconds(150);
    static constexpr size_t MostPacedASecond = 7;
    // How long a stir (a command, a song's end) claims motion: enough for its outcome to settle on screen.
    static constexpr Clock::duration StirTime = std::chrono::seconds(1);
    // A tick this little before a whole second stands for that second: the wall clock runs a hair behind
    // the steady one, or an asked-for tick fell just short of the second.
    static constexpr WallClock::duration Early = std::chrono::milliseconds(1);

    // What the scheduler reads of the system; tests give their own.
    struct TSources {
        std::function<Clock::time_point()> Steady;
        std::function<WallClock::time_point()> Wall;
        std::function<bool()> InSight;
    };
    static TSources SystemSources();

    // The application's, made on the first call from the application's thread as the application's
    // child; none on another thread or without an event loop.
    static TScheduler* OfApplication();

    TScheduler(QObject* Parent, TSources Sources);
    const TSources& Sources() const { return FSources; }
    TSources SetSources(TSources Sources); // returns the ones it replaces

    class TClient {
    public:
        // At: the moment on the steady clock that the tick stands for.
        virtual void Tick(Clock::time_point At) = 0;

    protected:
        ~TClient() = default;
    };
    // AtOnce: the client's first tick comes on the event loop's next pass, ahead of the timer.
    void Join(TClient& Client, bool AtOnce);
    void Leave(TClient& Client);

    // Something in sight moves by itself for as long as a claim lives; several may be held at once.
    class TClaim {
    public:
        explicit TClaim(TScheduler* Scheduler);
        ~TClaim();
        TClaim(const TClaim&) = delete;
        TClaim& operator=(const TClaim&) = delete;

    private:
        QPointer<TScheduler> FScheduler;
    };
    // A short claim, for StirTime.
    void Stir();

    // A tick asked for at a moment of its owner's choosing, served while motion is claimed in sight. It
    // lapses once a tick at or after its moment is served.
    class TRequest {
    public:
        explicit TRequest(TScheduler* Scheduler);
        ~TRequest();
        TRequest(const TRequest&) = delete;
        TRequest& operator=(const TRequest&) = delete;

        TScheduler* Scheduler() const { return FScheduler; }
        void At(Clock::time_point Moment); // replaces the moment asked for before
        void Drop();

    private:
        friend class TScheduler;
        QPointer<TScheduler> FScheduler;
        std::optional<Clock::time_point> FMoment;
    };
    std::optional<Clock::time_point> Requested() const; // the earliest moment asked for

    Clock::time_point Now() const { return FSources.Steady(); }
    // The wall clock time the tick being served stands for (its whole second when it came a hair
    // early); outside a tick, the wall clock's reading.
    WallClock::time_point WallTime() const;

    std::optional<Clock::time_point> Armed() const; // the moment the timer is armed for
    void Rearm();                                   // what it waits for may have changed
    void Tick();                                    // the armed moment came (the timer's expiry)

protected:
    bool event(QEvent* Event) override;

private:
    struct TMember {
        TClient* Client;
        bool AtOnce;
        bool Busy; // its handling of a tick is under way
    };

    void Expired();
    bool Moving(Clock::time_point Now) const;
    std::optional<Clock::time_point> PacedMoment(Clock::time_point Now) const;
    void Arm(Clock::time_point Target, bool ForSecond, Clock::time_point Now);
    void Disarm();
    void ServeAll(Clock::time_point At, bool AtOnceOnly);
    void Serve(TClient* Client, Clock::time_point At);
    TMember* Find(const TClient* Client);

    TSources FSources;
    std::vector<TMember> FMembers;
    std::vector<TRequest*> FRequests;
    int FClaims = 0;
    Clock::time_point FStirredUntil{};
    std::array<Clock::time_point, MostPacedASecond> FPaced{}; // the last ticks not a whole second's, oldest first
    Clock::time_point FLastBlind{};                // the last at the fast pace, with nothing asked for
    WallClock::time_point FShownSecond{};          // the whole second the last tick stood for
    std::optional<WallClock::time_point> FServing; // the wall time of the tick being served
    TSystemTimer* FTimer; // the one system timer, a child
    bool FArmed = false;
    Clock::time_point FArmedAt{};
    bool FArmedForSecond = false; // else for a moment asked for or the fast pace
    bool FAtOncePosted = false;
};
