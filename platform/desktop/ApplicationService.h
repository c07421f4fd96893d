#pragma once

// org.freedesktop.Application on the session bus, under the application id: the desktop's launchers
// start the program by D-Bus activation and hand it the files the user opens with it, since it reads
// no command line. One program serves; a second one started by hand serves nothing.

#include "BusObject.h"
#include "LaunchTarget.h"

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <string>

// The object is the interface itself: its scriptable slots are the methods, so no adaptor stands
// between the bus and them. The platform data (the launcher's startup notification and activation
// token) is not used: Qt offers no way to hand a token to a window it raises.
class TApplicationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    // Files reach Target through Opens, which it shares with the program's other ways in.
    TApplicationService(TLaunchTarget& Target, TOpenGate& Opens, std::string ApplicationId);

    // Serves on Bus; false when it is not connected or the name is taken, and then nothing is served.
    bool Register(QDBusConnection Bus);

public Q_SLOTS:
    Q_SCRIPTABLE void Activate(const QVariantMap& PlatformData);
    // The first local file; an error when there is none.
    Q_SCRIPTABLE void Open(const QStringList& Uris, const QVariantMap& PlatformData);
    // There are none.
    Q_SCRIPTABLE void ActivateAction(const QString& Name, const QVariantList& Parameter, const QVariantMap& PlatformData);

private:
    TLaunchTarget& FTarget;
    TOpenGate& FOpens;
    TBusObject FServed;
};
