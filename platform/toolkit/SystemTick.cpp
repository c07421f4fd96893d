#include "SystemTick.h"

#include "WindowSight.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <utility>
#include <vector>

namespace SystemTick {

// A thread's tick while any of its timers runs: one event-loop timer armed each time for the next grid
// point at the pace of the moment, or for an asked-for moment before it. A tick that falls due while the
// thread is busy is one tick when it is free, however many grid points passed.
class ThreadTick : public QObject {
public:
    static ThreadTick* Open();

    void Add(QObject& Receiver) { FMembers.push_back({&Receiver, false}); }
    void Remove(QObject& Receiver);
    void Repace(); // the pace may have changed

private:
    struct Member {
        QObject* Receiver;
        bool Busy; // its handling of a tick is under way
    };

    ThreadTick() = default;
    bool Arm();
    void timerEvent(QTimerEvent* Event) override;
    WallClock::time_point ServedAt(WallClock::time_point Now) const;
    Clock::time_point OnSteadyClock(WallClock::time_point Point);
    void Offer(QObject* Receiver, SystemTick::Event& Tick);
    void CloseIfUnused();
    Member* Find(QObject* Receiver);

    int FTimerId = 0;
    Clock::duration FPeriod{};
    std::optional<Clock::time_point> FRequest; // the asked-for moment that could be served when armed
    bool FForRequest = false;                  // armed for it, ahead of the grid
    WallClock::time_point FNext{};   // the grid point armed for
    WallClock::time_point FServed{}; // the last one served
    Clock::duration FWallToSteady{}; // kept while it holds within a millisecond, so served points stay a whole period apart
    std::vector<Member> FMembers;
    int FDepth = 0; // ticks being offered, nested ones included
    bool FClosed = false; // no timer left; a later one opens a new tick
};

namespace {

thread_local ThreadTick* Current = nullptr; // the calling thread's, while any of its timers runs

// What sets the pace of the calling thread's tick; it outlives the thread's ticks.
struct Motion {
    int Claims = 0;
    Clock::time_point StirredUntil{};
    std::vector<TickRequest*> Requests;
    Clock::time_point LastRequestServed{};
};
thread_local Motion Here;

WallSource& Wall()
{
    static WallSource Source = [] { return WallClock::now(); };
    return Source;
}

SteadySource& Steady()
{
    static SteadySource Source = [] { return Clock::now(); };
    return Source;
}

void Repace()
{
    if (Current)
        Current->Repace();
}

// Windows live on the user-interface thread; a tick elsewhere has none in sight.
bool InSight()
{
    const QCoreApplication* Application = QCoreApplication::instance();
    if (!Application || Application->thread() != QThread::currentThread())
        return false;
    WindowSight::Watch(Repace);
    return WindowSight::AnyInSight();
}

} // namespace

// The calling thread's requests.
struct RequestBook {
    static std::optional<Clock::time_point> Earliest()
    {
        std::optional<Clock::time_point> Found;
        for (const TickRequest* Request : Here.Requests)
            if (Request->FMoment && (!Found || *Request->FMoment < *Found))
                Found = Request->FMoment;
        return Found;
    }

    // Those due by Served lapse; true when any did.
    static bool LapseUpTo(Clock::time_point Served)
    {
        bool Any = false;
        for (TickRequest* Request : Here.Requests)
            if (Request->FMoment && *Request->FMoment <= Served) {
                Request->FMoment.reset();
                Any = true;
            }
        return Any;
    }

    static void LapseAll()
    {
        for (TickRequest* Request : Here.Requests)
            Request->FMoment.reset();
    }
};

namespace {

// Motion in sight is fast until somebody knows when it will next show.
Clock::duration PacePeriod()
{
    const bool Stirred = Now() < Here.StirredUntil;
    const bool Unforeseen = Here.Claims > 0 && !RequestBook::Earliest();
    return (Stirred || Unforeseen) && InSight() ? FastPeriod : SlowPeriod;
}

// The asked-for moment to serve next, while motion is claimed in sight: the earliest, a fast period
// after the last one served at the soonest.
std::optional<Clock::time_point> ServableRequest()
{
    if (Here.Claims == 0)
        return std::nullopt;
    const std::optional<Clock::time_point> Earliest = RequestBook::Earliest();
    if (!Earliest || !InSight())
        return std::nullopt;
    return std::max(*Earliest, Here.LastRequestServed + FastPeriod);
}

// The grid point at or before a moment; grid points fall on whole seconds and every period after one.
WallClock::time_point GridPointAtOrBefore(WallClock::time_point Moment, Clock::duration Period)
{
    const auto Since = Moment.time_since_epoch();
    auto Count = Since / Period;
    if (Count * Period > Since)
        --Count;
    return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(Count * Period));
}

} // namespace

ThreadTick* ThreadTick::Open()
{
    if (!QAbstractEventDispatcher::instance())
        return nullptr;
    auto* Tick = new ThreadTick;
    if (Tick->Arm())
        return Tick;
    delete Tick;
    return nullptr;
}

// Whole milliseconds up to the next grid point, read afresh from the wall clock, so a step of that
// clock is followed from the next tick on, or up to an asked-for moment that comes sooner; the event
// loop's timers never fire early.
bool ThreadTick::Arm()
{
    FPeriod = PacePeriod();
    const WallClock::time_point WallNow = Wall()();
    FNext = GridPointAtOrBefore(WallNow, FPeriod) + FPeriod;
    if (FNext == FServed)
        FNext += FPeriod; // the wall clock ran a hair behind the steady one: that point is done
    auto Wait = std::chrono::ceil<std::chrono::milliseconds>(FNext - WallNow);
    FRequest = ServableRequest();
    FForRequest = false;
    if (FRequest) {
        const auto RequestWait = std::chrono::ceil<std::chrono::milliseconds>(*FRequest - Now());
        if (RequestWait < Wait) {
            Wait = std::max(RequestWait, std::chrono::milliseconds(0));
            FForRequest = true;
        }
    }
    FTimerId = startTimer(Wait, Qt::PreciseTimer);
    return FTimerId != 0;
}

void ThreadTick::Repace()
{
    if (FClosed || (PacePeriod() == FPeriod && ServableRequest() == FRequest))
        return;
    killTimer(FTimerId);
    Arm();
}

// The point armed for, unless the thread was busy past the next one or the wall clock stepped. A
// hair early is the wall clock running a touch slow against the steady one.
WallClock::time_point ThreadTick::ServedAt(WallClock::time_point Now) const
{
    if (Now >= FNext - std::chrono::milliseconds(1) && Now < FNext + FPeriod)
        return FNext;
    return GridPointAtOrBefore(Now, FPeriod);
}

Clock::time_point ThreadTick::OnSteadyClock(WallClock::time_point Point)
{
    const auto Offset = Now().time_since_epoch() - std::chrono::duration_cast<Clock::duration>(Wall()().time_since_epoch());
    if (std::chrono::abs(Offset - FWallToSteady) > std::chrono::milliseconds(1))
        FWallToSteady = Offset;
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(Point.time_since_epoch()) + FWallToSteady);
}

ThreadTick::Member* ThreadTick::Find(QObject* Receiver)
{
    const auto It = std::find_if(FMembers.begin(), FMembers.end(), [&](const Member& M) { return M.Receiver == Receiver; });
    return It == FMembers.end() ? nullptr : &*It;
}

void ThreadTick::Remove(QObject& Receiver)
{
    std::erase_if(FMembers, [&](const Member& M) { return M.Receiver == &Receiver; });
    CloseIfUnused();
}

// Offered to the receivers of the moment; one that leaves meanwhile (a handler stopped it) gets nothing.
void ThreadTick::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() != FTimerId)
        return;
    killTimer(FTimerId);
    Clock::time_point Served;
    if (FForRequest) {
        Served = *FRequest;
    } else {
        FServed = ServedAt(Wall()());
        Served = OnSteadyClock(FServed);
    }
    if (RequestBook::LapseUpTo(Served))
        Here.LastRequestServed = Served;
    SystemTick::Event Tick(Served);
    Arm(); // before the offers, so a handler's modal loop goes on ticking; a request made there re-arms
    std::vector<QObject*> Receivers;
    for (const Member& M : FMembers)
        Receivers.push_back(M.Receiver);
    ++FDepth;
    for (QObject* Receiver : Receivers)
        Offer(Receiver, Tick);
    if (--FDepth == 0 && FClosed)
        deleteLater(); // closed meanwhile: gone once this tick's handling has left the stack
}

void ThreadTick::Offer(QObject* Receiver, SystemTick::Event& Tick)
{
    Member* M = Find(Receiver);
    if (!M || M->Busy)
        return;
    M->Busy = true;
    QCoreApplication::sendEvent(Receiver, &Tick);
    if ((M = Find(Receiver)))
        M->Busy = false;
}

// The last timer gone, the thread stops waking. Within a tick (nested ones included) the tick's
// handling is still on the stack, so the outermost one lets it go.
void ThreadTick::CloseIfUnused()
{
    if (!FMembers.empty() || FClosed)
        return;
    FClosed = true;
    if (Current == this)
        Current = nullptr;
    killTimer(FTimerId);
    if (FDepth == 0)
        delete this;
}

QEvent::Type Event::Kind()
{
    static const Type Registered = static_cast<Type>(QEvent::registerEventType());
    return Registered;
}

std::unique_ptr<Subscription> Subscription::Join(QObject& Receiver)
{
    if (!Current)
        Current = ThreadTick::Open();
    if (!Current)
        return nullptr;
    Current->Add(Receiver);
    return std::unique_ptr<Subscription>(new Subscription(*Current, Receiver));
}

Subscription::~Subscription()
{
    FTick.Remove(FReceiver);
}

MotionClaim::MotionClaim()
{
    ++Here.Claims;
    Repace();
}

MotionClaim::~MotionClaim()
{
    if (--Here.Claims == 0)
        RequestBook::LapseAll();
    Repace();
}

void Stir()
{
    Here.StirredUntil = Now() + StirTime;
    Repace();
}

TickRequest::TickRequest()
{
    Here.Requests.push_back(this);
}

TickRequest::~TickRequest()
{
    std::erase(Here.Requests, this);
    if (FMoment)
        Repace();
}

void TickRequest::At(Clock::time_point Moment)
{
    FMoment = Moment;
    Repace();
}

void TickRequest::Drop()
{
    if (!FMoment)
        return;
    FMoment.reset();
    Repace();
}

std::optional<Clock::time_point> Requested()
{
    return RequestBook::Earliest();
}

SteadySource SetSteadyClock(SteadySource Source)
{
    return std::exchange(Steady(), std::move(Source));
}

Clock::time_point Now()
{
    return Steady()();
}

WallSource SetWallClock(WallSource Source)
{
    return std::exchange(Wall(), std::move(Source));
}

} // namespace SystemTick
