#include "Scheduler.h"

#include "SystemTimer.h"
#include "WallClockSteps.h"
#include "WindowSight.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
#include <array>
#include <memory_resource>
#include <utility>

namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// One client's share of a tick, sent through the application's event delivery.
struct TServeEvent : QEvent {
    static Type Kind()
    {
        static const Type Registered = static_cast<Type>(registerEventType());
        return Registered;
    }
    TServeEvent(TScheduler::TClient* Client, TScheduler::Clock::time_point At) : QEvent(Kind()), Client(Client), At(At) {}
    TScheduler::TClient* const Client;
    const TScheduler::Clock::time_point At;
};

QEvent::Type AtOnceKind()
{
    static const QEvent::Type Registered = static_cast<QEvent::Type>(QEvent::registerEventType());
    return Registered;
}

} // namespace

TScheduler::TSources TScheduler::SystemSources()
{
    return {[] { return Clock::now(); }, [] { return WallClock::now(); }, [] { return WindowSight::AnyInSight(); }};
}

TScheduler* TScheduler::OfApplication()
{
    static QPointer<TScheduler> Instance;
    QCoreApplication* Application = QCoreApplication::instance();
    if (!Application || Application->thread() != QThread::currentThread() || !QAbstractEventDispatcher::instance())
        return nullptr;
    if (!Instance) {
        auto* Made = new TScheduler(Application, SystemSources());
        if (!Made->FTimer->Valid()) {
            delete Made;
            return nullptr;
        }
        Instance = Made;
        WindowSight::Watch([] { Instance->Rearm(); });
        new TWallClockSteps(Instance, [] { Instance->Rearm(); });
    }
    return Instance;
}

TScheduler::TScheduler(QObject* Parent, TSources Sources)
    : QObject(Parent), FSources(std::move(Sources)), FTimer(new TSystemTimer(this, [this] { Expired(); }))
{
}

// The expired timer is quiet until armed again: the tick has nothing to disarm.
void TScheduler::Expired()
{
    FArmed = false;
    Tick();
}

TScheduler::TSources TScheduler::SetSources(TSources Sources)
{
    TSources Replaced = std::exchange(FSources, std::move(Sources));
    Rearm();
    return Replaced;
}

void TScheduler::Join(TClient& Client, bool AtOnce)
{
    if (FMembers.empty())
        FShownSecond = floor<seconds>(FSources.Wall());
    FMembers.push_back({&Client, AtOnce, false});
    if (AtOnce && !std::exchange(FAtOncePosted, true))
        QCoreApplication::postEvent(this, new QEvent(AtOnceKind()));
    Rearm();
}

void TScheduler::Leave(TClient& Client)
{
    std::erase_if(FMembers, [&](const TMember& M) { return M.Client == &Client; });
    Rearm();
}

void TScheduler::Stir()
{
    FStirredUntil = Now() + StirTime;
    Rearm();
}

std::optional<TScheduler::Clock::time_point> TScheduler::Requested() const
{
    std::optional<Clock::time_point> Earliest;
    for (const TRequest* Request : FRequests)
        if (Request->FMoment && (!Earliest || *Request->FMoment < *Earliest))
            Earliest = Request->FMoment;
    return Earliest;
}

TScheduler::WallClock::time_point TScheduler::WallTime() const
{
    return FServing ? *FServing : FSources.Wall();
}

std::optional<TScheduler::Clock::time_point> TScheduler::Armed() const
{
    return FArmed ? std::optional(FArmedAt) : std::nullopt;
}

bool TScheduler::Moving(Clock::time_point Now) const
{
    return (FClaims > 0 || Now < FStirredUntil) && FSources.InSight();
}

// While motion is in sight: the moment asked for, or the fast pace while none is. A fast period after
// the last such tick at the soonest, except a moment asked for within StirTime of the last tick at the
// fast pace (the motion has just been seen); a second after the seventh last at the soonest in any case.
std::optional<TScheduler::Clock::time_point> TScheduler::PacedMoment(Clock::time_point Now) const
{
    if (!Moving(Now))
        return std::nullopt;
    const Clock::time_point SevenASecond = FPaced.front() + 1s;
    const std::optional<Clock::time_point> Asked = Requested();
    if (!Asked)
        return std::max(FPaced.back() + FastPeriod, SevenASecond);
    const bool JustSeen = Now < FLastBlind + StirTime;
    return std::max({*Asked, JustSeen ? FPaced.back() : FPaced.back() + FastPeriod, SevenASecond});
}

// The whole second is read afresh from the wall clock each time, so a step of that clock moves it; a
// second not yet shown (the thread was busy, or the clock stepped forward) is due at once.
void TScheduler::Rearm()
{
    if (FMembers.empty()) {
        Disarm();
        return;
    }
    const Clock::time_point Now = FSources.Steady();
    const WallClock::time_point Wall = FSources.Wall();
    const WallClock::time_point Current = floor<seconds>(Wall + Early);
    Clock::time_point Target = Current > FShownSecond ? Now : Now + duration_cast<Clock::duration>(Current + 1s - Wall);
    bool ForSecond = true;
    if (const std::optional<Clock::time_point> Paced = PacedMoment(Now); Paced && *Paced < Target) {
        Target = *Paced;
        ForSecond = false;
    }
    Arm(Target, ForSecond, Now);
}

// The kernel's timer never expires early, and it is set to the nanosecond.
void TScheduler::Arm(Clock::time_point Target, bool ForSecond, Clock::time_point Now)
{
    FArmedForSecond = ForSecond;
    if (FArmed && Target == FArmedAt)
        return;
    FArmed = true;
    FArmedAt = Target;
    FTimer->Arm(Target - Now);
}

void TScheduler::Disarm()
{
    if (std::exchange(FArmed, false))
        FTimer->Disarm();
}

// Armed again before the clients are served, so a handler's modal loop goes on ticking. A tick late by
// more than a fast period stands for the moment it came, so the timers it serves count from there.
void TScheduler::Tick()
{
    Disarm();
    const Clock::time_point Now = FSources.Steady();
    const WallClock::time_point Wall = FSources.Wall();
    const Clock::time_point At = Now - FArmedAt < FastPeriod ? FArmedAt : Now;
    if (!FArmedForSecond) {
        std::shift_left(FPaced.begin(), FPaced.end(), 1);
        FPaced.back() = Now;
        if (!Requested())
            FLastBlind = Now;
    }
    FShownSecond = floor<seconds>(Wall + Early);
    for (TRequest* Request : FRequests)
        if (Request->FMoment && *Request->FMoment <= At)
            Request->FMoment.reset();
    Rearm();
    struct TServing {
        TScheduler& Scheduler;
        std::optional<WallClock::time_point> Outer;
        ~TServing() { Scheduler.FServing = Outer; }
    } Serving{*this, std::exchange(FServing, std::max(Wall, FShownSecond))};
    ServeAll(At, false);
}

bool TScheduler::event(QEvent* Event)
{
    if (Event->type() == TServeEvent::Kind()) {
        const auto* Serve = static_cast<TServeEvent*>(Event);
        this->Serve(Serve->Client, Serve->At);
        return true;
    }
    if (Event->type() == AtOnceKind()) {
        FAtOncePosted = false;
        if (!FArmed || FArmedAt > Now()) // else the tick due takes its place
            ServeAll(Now(), true);
        return true;
    }
    return QObject::event(Event);
}

// A full tick takes the place of a first tick at once that has not come yet. A client that leaves
// meanwhile (a handler stopped it) gets nothing. The clients to serve are noted on the stack: a tick
// allocates nothing.
void TScheduler::ServeAll(Clock::time_point At, bool AtOnceOnly)
{
    std::array<std::byte, 32 * sizeof(TClient*)> Room;
    std::pmr::monotonic_buffer_resource Arena(Room.data(), Room.size());
    std::pmr::vector<TClient*> Clients(&Arena);
    Clients.reserve(FMembers.size());
    for (TMember& M : FMembers)
        if (std::exchange(M.AtOnce, false) || !AtOnceOnly)
            Clients.push_back(M.Client);
    for (TClient* Client : Clients) {
        TServeEvent Serve(Client, At);
        QCoreApplication::sendEvent(this, &Serve);
    }
}

void TScheduler::Serve(TClient* Client, Clock::time_point At)
{
    TMember* M = Find(Client);
    if (!M || M->Busy)
        return;
    M->Busy = true;
    // Cleared however the handler ends, a failure included, unless the client left meanwhile.
    struct TDone {
        TScheduler& Scheduler;
        TClient* Client;
        ~TDone()
        {
            if (TMember* M = Scheduler.Find(Client))
                M->Busy = false;
        }
    } Done{*this, Client};
    Client->Tick(At);
}

TScheduler::TMember* TScheduler::Find(const TClient* Client)
{
    const auto It = std::find_if(FMembers.begin(), FMembers.end(), [&](const TMember& M) { return M.Client == Client; });
    return It == FMembers.end() ? nullptr : &*It;
}

TScheduler::TClaim::TClaim(TScheduler* Scheduler) : FScheduler(Scheduler)
{
    if (FScheduler) {
        ++FScheduler->FClaims;
        FScheduler->Rearm();
    }
}

TScheduler::TClaim::~TClaim()
{
    if (FScheduler) {
        --FScheduler->FClaims;
        FScheduler->Rearm();
    }
}

TScheduler::TRequest::TRequest(TScheduler* Scheduler) : FScheduler(Scheduler)
{
    if (FScheduler)
        FScheduler->FRequests.push_back(this);
}

TScheduler::TRequest::~TRequest()
{
    if (!FScheduler)
        return;
    std::erase(FScheduler->FRequests, this);
    if (FMoment)
        FScheduler->Rearm();
}

void TScheduler::TRequest::At(Clock::time_point Moment)
{
    FMoment = Moment;
    if (FScheduler)
        FScheduler->Rearm();
}

void TScheduler::TRequest::Drop()
{
    if (!FMoment)
        return;
    FMoment.reset();
    if (FScheduler)
        FScheduler->Rearm();
}
