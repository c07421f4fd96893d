#include "SystemTick.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QTimerEvent>

#include <algorithm>
#include <vector>

namespace SystemTick {

// A thread's tick while any of its timers runs, on a grid of periods from its start: one event-loop
// timer armed for the next grid point each time. A tick that falls due while the thread is busy is one
// tick when it is free, however many grid points passed.
class ThreadTick : public QObject {
public:
    static ThreadTick* Open();

    void Add(QObject& Receiver) { FMembers.push_back({&Receiver, false}); }
    void Remove(QObject& Receiver);

private:
    struct Member {
        QObject* Receiver;
        bool Busy; // its handling of a tick is under way
    };

    ThreadTick() : FOrigin(Clock::now()) {}
    bool Arm();
    void timerEvent(QTimerEvent* Event) override;
    void Offer(QObject* Receiver, SystemTick::Event& Tick);
    void CloseIfUnused();
    Member* Find(QObject* Receiver);

    const Clock::time_point FOrigin;
    int FTimerId = 0;
    std::vector<Member> FMembers;
    int FDepth = 0; // ticks being offered, nested ones included
    bool FClosed = false; // no timer left; a later one opens a new tick
};

namespace {
thread_local ThreadTick* Current = nullptr; // the calling thread's, while any of its timers runs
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

// Whole milliseconds up to the next grid point; the event loop's timers never fire early.
bool ThreadTick::Arm()
{
    const Clock::time_point Now = Clock::now();
    const Clock::time_point Next = FOrigin + ((Now - FOrigin) / Period + 1) * Period;
    const auto Wait = std::chrono::ceil<std::chrono::milliseconds>(Next - Now);
    FTimerId = startTimer(Wait, Qt::PreciseTimer);
    return FTimerId != 0;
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
    Arm(); // before the offers, so a handler's modal loop goes on ticking
    SystemTick::Event Tick(Clock::now());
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

} // namespace SystemTick
