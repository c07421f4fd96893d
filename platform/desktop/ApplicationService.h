#pragma once

// org.freedesktop.Application on the session bus, under the application id: the desktop's launchers
// start the program by D-Bus activation and hand it the files the user opens with it, since it reads
// no command line. One program serves; a second one started by hand serves nothing.

#include "LaunchTarget.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QStringList>

#include <optional>
#include <string>

class TApplicationService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // Files reach Target through Opens, which it shares with the program's other ways in.
    TApplicationService(TLaunchTarget& Target, TOpenGate& Opens, std::string ApplicationId);
    ~TApplicationService() override; // leaves the bus

    // Serves on Bus: the object first, then the name, so a call that started the program is delivered.
    // False when Bus is not connected or the name is taken, and then nothing is served.
    bool Register(QDBusConnection Bus);

    // For the adaptor, inside a call from the bus.
    void Activate();
    void Open(const QStringList& Uris); // the first local file; an error when there is none
    void ActivateAction();              // there are none

private:
    TLaunchTarget& FTarget;
    TOpenGate& FOpens;
    QString FName;
    QString FPath;
    std::optional<QDBusConnection> FBus; // once registered
};
