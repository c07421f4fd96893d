#pragma once

// The user-interface thread's one scheduler of message timers, owned by the application: the deliverer
// of ticks. It keeps what the tick rule (TickRule.h) reads (the requests, the claims, the recent ticks),
// arms one system timer for the moment the rule gives, and serves each client the tick it stands for.
// Motion counts only while a window of the program is in sight. With no client it arms nothing, so the
// thread sleeps.
//
// Each client gets every tick through the application's event delivery, so a handler that fails
// reaches the error display and the other clients still get the tick. A client whose handling of a
// tick is still under way (it runs a modal loop, which ticks on) gets no tick meanwhile. A tick that
// falls due while the thread is busy is one tick once it is free. A client that joins at once gets its
// first tick on the event loop's next pass, ahead of the timer, standing for that moment.

#include "TickRule.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class TSystemTimer;

class TScheduler : public QObject {
public:
    using Clock = TickRule::Clock;
    using WallClock = TickRule::WallClock;
    using TTick = TickRule::TTick;

    static constexpr Clock::duration FastPeriod = TickRule::FastPeriod;
    static constexpr Clock::duration StirTime = TickRule::StirTime;
    static constexpr WallClock::duration Early = TickRule::Early;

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
        // The moment and the wall clock's whole second this tick stands for.
        virtual void Tick(const TTick& Tick) = 0;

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
    TickRule::TInputs Inputs() const;
    void Arm(const TickRule::TDue& Due);
    void Disarm();
    void ServeAll(const TTick& Tick, bool AtOnceOnly);
    void Serve(TClient* Client, const TTick& Tick);
    TMember* Find(const TClient* Client);

    TSources FSources;
    std::vector<TMember> FMembers;
    std::vector<TRequest*> FRequests;
    int FClaims = 0;
    Clock::time_point FStirredUntil{};
    TickRule::TRecent FRecent;
    TSystemTimer* FTimer; // the one system timer, a child
    TickRule::TDue FDue{};  // what the timer is, or was last, armed for
    bool FArmed = false;    // the timer is set
    bool FAtOncePosted = false;
};
