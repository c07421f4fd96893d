#pragma once

// One object served on a bus under a well-known name. The object goes on the bus before the name, so
// a call that started the program (D-Bus activation) finds it there; when the name is taken the object
// comes off again, so nothing is half served. Both leave the bus with this.

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <optional>

class TBusObject {
public:
    // Object, which outlives this, is served at Path with what Exports names, under Name.
    TBusObject(QObject& Object, QString Path, QString Name, QDBusConnection::RegisterOptions Exports);
    ~TBusObject();
    TBusObject(const TBusObject&) = delete;
    TBusObject& operator=(const TBusObject&) = delete;

    // False when Bus is not connected or the name is taken, and then nothing is served.
    bool Register(QDBusConnection Bus);
    const std::optional<QDBusConnection>& Bus() const { return FBus; } // once registered

private:
    QObject& FObject;
    QString FPath;
    QString FName;
    QDBusConnection::RegisterOptions FExports;
    std::optional<QDBusConnection> FBus;
};
