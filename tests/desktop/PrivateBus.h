#pragma once

// A dbus-daemon of a suite's own, and a wait that runs the event loop so this thread can answer calls.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <functional>

// Runs the event loop until Done holds or a generous time has passed; says whether it holds.
inline bool WaitFor(const std::function<bool()>& Done, int Milliseconds = 10000)
{
    QElapsedTimer Clock;
    Clock.start();
    while (!Done()) {
        if (Clock.elapsed() > Milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class PrivateBus {
public:
    PrivateBus()
    {
        FDaemon.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address=1"});
        if (FDaemon.waitForStarted() && FDaemon.waitForReadyRead(10000))
            FAddress = QString::fromUtf8(FDaemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const QString& Name : FConnections) // so the next bus's connection of that name is new
            QDBusConnection::disconnectFromBus(Name);
        FDaemon.terminate();
        FDaemon.waitForFinished();
    }
    QDBusConnection Connect(const QString& Name)
    {
        FConnections.append(Name);
        return QDBusConnection::connectToBus(FAddress, Name);
    }
    const QString& Address() const { return FAddress; } // for clients in other processes

private:
    QProcess FDaemon;
    QString FAddress;
    QStringList FConnections;
};
