/*
 * Relays calls arriving on the freedesktop application interface to the service object, dropping
 * the platform data and, for actions, the name and parameters.
 */
#include "ApplicationAdaptor.h"

#include "ApplicationService.h"

TApplicationAdaptor::TApplicationAdaptor(TApplicationService* Service) : QDBusAbstractAdaptor(Service), FService(*Service)
{
}

void TApplicationAdaptor::Activate(const QVariantMap&)
{
    FService.Activate();
}

void TApplicationAdaptor::Open(const QStringList& Uris, const QVariantMap&)
{
    FService.Open(Uris);
}

void TApplicationAdaptor::ActivateAction(const QString&, const QVariantList&, const QVariantMap&)
{
    FService.ActivateAction();
}
