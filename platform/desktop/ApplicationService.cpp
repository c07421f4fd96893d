#include "ApplicationService.h"

#include "FileUri.h"

namespace {

// The object path the freedesktop rules derive from the id: dots become slashes, dashes underscores.
QString ObjectPathOf(QString ApplicationId)
{
    return QLatin1Char('/') + ApplicationId.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('_'));
}

// URIs come as text; their bytes are UTF-8, and escapes in them name the file's bytes.
std::optional<std::string> FirstLocalFile(const QStringList& Uris)
{
    for (const QString& Uri : Uris)
        if (std::optional<std::string> File = LocalFileFromUri(Uri.toStdString()))
            return File;
    return std::nullopt;
}

} // namespace

TApplicationService::TApplicationService(TLaunchTarget& Target, TOpenGate& Opens, std::string ApplicationId)
    : FTarget(Target),
      FOpens(Opens),
      FServed(*this, ObjectPathOf(QString::fromStdString(ApplicationId)), QString::fromStdString(ApplicationId),
              QDBusConnection::ExportScriptableSlots)
{
}

bool TApplicationService::Register(QDBusConnection Bus)
{
    return FServed.Register(std::move(Bus));
}

void TApplicationService::Activate(const QVariantMap&)
{
    FTarget.Raise();
}

void TApplicationService::Open(const QStringList& Uris, const QVariantMap&)
{
    if (const std::optional<QDBusError> Refused = FOpens.OpenSoon(FirstLocalFile(Uris), true))
        sendErrorReply(Refused->name(), Refused->message());
}

void TApplicationService::ActivateAction(const QString&, const QVariantList&, const QVariantMap&)
{
    sendErrorReply(QDBusError::NotSupported, QStringLiteral("The player has no actions"));
}
