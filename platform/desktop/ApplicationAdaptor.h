#pragma once

// org.freedesktop.Application as a Qt DBus adaptor of the service object. The platform data (the
// launcher's startup notification and activation token) is not used: Qt offers no way to hand a token
// to a window it raises.

#include <QDBusAbstractAdaptor>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

class TApplicationService;

class TApplicationAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")
public:
    explicit TApplicationAdaptor(TApplicationService* Service);

public Q_SLOTS:
    void Activate(const QVariantMap& PlatformData);
    void Open(const QStringList& Uris, const QVariantMap& PlatformData);
    void ActivateAction(const QString& Name, const QVariantList& Parameter, const QVariantMap& PlatformData);

private:
    TApplicationService& FService;
};
