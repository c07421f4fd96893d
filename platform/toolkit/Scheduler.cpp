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
#include <cstddef>
#include <memory_resource>
#include <utility>

namespace {

// One client's share of a tick, sent through the application's event delivery.
struct TServeEvent : QEvent {
    static Type Kind()
    {
        static const Type Registered = static_cast<Type>(registerEventType());
        return Registered;
    }
    TServeEvent(TScheduler::TClient* Client, const TScheduler::TTick& Tick) : QEvent(Kind()), Client(Client), Tick(Tick) {}
    TScheduler::TClient* const Client;
    const TScheduler::TTick Tick;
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
        FRecent.ShownSecond = std::chrono::floor<std::chrono::seconds>(FSources.Wall());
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

std::optional<TScheduler::Clock::time_point> TScheduler::Armed() const
{
    return FArmed ? std::optional(FDue.At) : std::nullopt;
}

TickRule::TInputs TScheduler::Inputs() const
{
    const Clock::time_point Now = FSources.Steady();
    const bool Moving = FClaims > 0 || Now < FStirredUntil;
    return {Now, FSources.Wall(), Moving && FSources.InSight(), Requested(), FRecent};
}

void TScheduler::Rearm()
{
    if (FMembers.empty())
        Disarm();
    else
        Arm(TickRule::Next(Inputs()));
}

// The kernel's timer never expires early, and it is set to the nanosecond.
void TScheduler::Arm(const TickRule::TDue& Due)
{
    const bool Unchanged = FArmed && Due.At == FDue.At;
    FDue = Due;
    if (Unchanged)
        return;
    FArmed = true;
    FTimer->Arm(Due.At - FSources.Steady());
}

void TScheduler::Disarm()
{
    if (std::exchange(FArmed, false))
        FTimer->Disarm();
}

// Armed again before the clients are served, so a handler's modal loop goes on ticking. The requests
// the tick reaches lapse.
void TScheduler::Tick()
{
    Disarm();
    const TickRule::TInputs In = Inputs();
    const TTick Tick = TickRule::Came(FDue, In.Now, In.Wall);
    FRecent = TickRule::Served(FRecent, FDue, In.Now, Tick, In.Asked.has_value());
    for (TRequest* Request : FRequests)
        if (Request->FMoment && *Request->FMoment <= Tick.At)
            Request->FMoment.reset();
    Rearm();
    ServeAll(Tick, false);
}

// A first tick at once stands for the moment it comes; a full tick due by then takes its place.
bool TScheduler::event(QEvent* Event)
{
    if (Event->type() == TServeEvent::Kind()) {
        const auto* Serve = static_cast<TServeEvent*>(Event);
        this->Serve(Serve->Client, Serve->Tick);
        return true;
    }
    if (Event->type() == AtOnceKind()) {
        FAtOncePosted = false;
        const TickRule::TInputs In = Inputs();
        if (!FArmed || FDue.At > In.Now)
            ServeAll(TickRule::Came({In.Now, false, false}, In.Now, In.Wall), true);
        return true;
    }
    return QObject::event(Event);
}

// A full tick takes the place of a first tick at once that has not come yet. A client that leaves
// meanwhile (a handler stopped it) gets nothing. The clients to serve are noted on the stack: a tick
// allocates nothing.
void TScheduler::ServeAll(const TTick& Tick, bool AtOnceOnly)
{
    std::array<std::byte, 32 * sizeof(TClient*)> Room;
    std::pmr::monotonic_buffer_resource Arena(Room.data(), Room.size());
    std::pmr::vector<TClient*> Clients(&Arena);
    Clients.reserve(FMembers.size());
    for (TMember& M : FMembers)
        if (std::exchange(M.AtOnce, false) || !AtOnceOnly)
            Clients.push_back(M.Client);
    for (TClient* Client : Clients) {
        TServeEvent Serve(Client, Tick);
        QCoreApplication::sendEvent(this, &Serve);
    }
}

void TScheduler::Serve(TClient* Client, const TTick& Tick)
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
    Client->Tick(Tick);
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
