#include "SystemTick.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace SystemTick {

// A thread's tick while any of its timers runs: a periodic timerfd watched by the thread's event loop.
// A tick that falls due while the thread is busy is one tick when it is free, however many passed.
class ThreadTick : public QObject {
public:
    static ThreadTick* Open();
    ~ThreadTick() override { close(FFd); }

    void Add(QObject& Receiver) { FMembers.push_back({&Receiver, false}); }
    void Remove(QObject& Receiver);

private:
    struct Member {
        QObject* Receiver;
        bool Busy; // its handling of a tick is under way
    };

    explicit ThreadTick(int Fd);
    void Fire();
    void Offer(QObject* Receiver, Event& Tick);
    void CloseIfUnused();
    Member* Find(QObject* Receiver);

    const int FFd;
    QSocketNotifier* FNotifier; // a child
    std::vector<Member> FMembers;
    int FDepth = 0; // ticks being offered, nested ones included
    bool FClosed = false;
};

namespace {
thread_local ThreadTick* Current = nullptr; // the calling thread's, while any of its timers runs
} // namespace

ThreadTick* ThreadTick::Open()
{
    if (!QAbstractEventDispatcher::instance())
        return nullptr;
    const int Fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (Fd < 0)
        return nullptr;
    const auto Nanoseconds = std::chrono::nanoseconds(Period).count();
    const timespec Every{0, static_cast<long>(Nanoseconds)};
    const itimerspec Schedule{Every, Every};
    if (timerfd_settime(Fd, 0, &Schedule, nullptr) != 0) {
        close(Fd);
        return nullptr;
    }
    return new ThreadTick(Fd);
}

ThreadTick::ThreadTick(int Fd) : FFd(Fd), FNotifier(new QSocketNotifier(Fd, QSocketNotifier::Read, this))
{
    connect(FNotifier, &QSocketNotifier::activated, this, &ThreadTick::Fire);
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
void ThreadTick::Fire()
{
    uint64_t Expirations = 0;
    if (read(FFd, &Expirations, sizeof Expirations) != sizeof Expirations)
        return; // a nested loop took this tick already
    Event Tick(Clock::now());
    std::vector<QObject*> Receivers;
    for (const Member& M : FMembers)
        Receivers.push_back(M.Receiver);
    ++FDepth;
    for (QObject* Receiver : Receivers)
        Offer(Receiver, Tick);
    CloseIfUnused();
    --FDepth;
}

void ThreadTick::Offer(QObject* Receiver, Event& Tick)
{
    Member* M = Find(Receiver);
    if (!M || M->Busy)
        return;
    M->Busy = true;
    QCoreApplication::sendEvent(Receiver, &Tick);
    if ((M = Find(Receiver)))
        M->Busy = false;
}

// The last timer gone, the thread stops waking. Within a tick the notifier is still signalling, so
// then it goes once control is back in the event loop.
void ThreadTick::CloseIfUnused()
{
    if (!FMembers.empty() || FClosed)
        return;
    FClosed = true;
    if (Current == this)
        Current = nullptr;
    if (FDepth == 0) {
        delete this;
        return;
    }
    FNotifier->setEnabled(false);
    deleteLater();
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
