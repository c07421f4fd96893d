#include "MprisAdaptors.h"

#include "MprisService.h"

TRootAdaptor::TRootAdaptor(TMprisService* Service) : QDBusAbstractAdaptor(Service), FService(*Service) {}

QString TRootAdaptor::Identity() const
{
    return QString::fromStdString(FService.Names().Identity);
}

QString TRootAdaptor::DesktopEntry() const
{
    return QString::fromStdString(FService.Names().DesktopEntry);
}

void TRootAdaptor::Raise()
{
    FService.Raise();
}

TPlayerAdaptor::TPlayerAdaptor(TMprisService* Service) : QDBusAbstractAdaptor(Service), FService(*Service) {}

QString TPlayerAdaptor::PlaybackStatus() const
{
    return FService.PlaybackStatus();
}

QVariantMap TPlayerAdaptor::Metadata() const
{
    return FService.Metadata();
}

qlonglong TPlayerAdaptor::Position() const
{
    return FService.PositionUs();
}

bool TPlayerAdaptor::SongOpen() const
{
    return FService.SongOpen();
}

void TPlayerAdaptor::Play()
{
    FService.Play();
}

// Pausing is stopping: the Stop command keeps the position.
void TPlayerAdaptor::Pause()
{
    FService.Stop();
}

void TPlayerAdaptor::Stop()
{
    FService.Stop();
}

void TPlayerAdaptor::PlayPause()
{
    FService.PlayPause();
}

void TPlayerAdaptor::Seek(qlonglong Offset)
{
    FService.Seek(Offset);
}

void TPlayerAdaptor::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    FService.SetPosition(TrackId, Position);
}

void TPlayerAdaptor::OpenUri(const QString& Uri)
{
    FService.OpenUri(Uri);
}
