/*
 * Defers a requested open to the event loop through a queued call, having first refused it if no
 * file is named or the gate is busy.
 */
#include "LaunchTarget.h"

#include <QMetaObject>

std::optional<QDBusError> TOpenGate::OpenSoon(const std::optional<std::string>& FileName, bool Raise)
{
    if (!FileName)
        return QDBusError(QDBusError::InvalidArgs, QStringLiteral("No local file is named"));
    if (!Free())
        return QDBusError(QDBusError::Failed, QStringLiteral("The player waits for an answer in one of its windows"));
    FPending = true;
    QMetaObject::invokeMethod(
        &FQueue,
        [this, Name = *FileName, Raise] {
            // Cleared before the check, so a dropped open also frees the gate.
            FPending = false;
            if (!FTarget.CanOpen())
                return;
            if (Raise)
                FTarget.Raise();
            FTarget.Open(Name);
        },
        Qt::QueuedConnection);
    return std::nullopt;
}
