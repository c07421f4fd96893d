#include "LaunchTarget.h"

#include <QMetaObject>
#include <QObject>

std::optional<QDBusError> OpenSoon(QObject& Context, TLaunchTarget& Target, const std::optional<std::string>& FileName,
                                bool Raise)
{
    if (!FileName)
        return QDBusError(QDBusError::InvalidArgs, QStringLiteral("No local file is named"));
    if (!Target.CanOpen())
        return QDBusError(QDBusError::Failed, QStringLiteral("The player waits for an answer in one of its windows"));
    QMetaObject::invokeMethod(
        &Context,
        [&Target, Name = *FileName, Raise] {
            if (Raise)
                Target.Raise();
            Target.Open(Name);
        },
        Qt::QueuedConnection);
    return std::nullopt;
}
