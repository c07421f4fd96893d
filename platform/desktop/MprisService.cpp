#include "MprisService.h"

#include "FileUri.h"
#include "MprisAdaptors.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <exception>
#include <limits>

namespace {

const QString ObjectPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString PlayerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString BusNamePrefix = QStringLiteral("org.mpris.MediaPlayer2.");

QString StatusName(TPlaybackStatus Status)
{
    switch (Status) {
    case TPlaybackStatus::Playing: return QStringLiteral("Playing");
    case TPlaybackStatus::Paused: return QStringLiteral("Paused");
    case TPlaybackStatus::Stopped: break;
    }
    return QStringLiteral("Stopped");
}

QString Text(const std::string& Utf8)
{
    return QString::fromStdString(Utf8);
}

// A list of one, or none for an empty text.
QStringList Texts(const std::string& Utf8)
{
    return Utf8.empty() ? QStringList{} : QStringList{Text(Utf8)};
}

// Under the player's own name: paths under /org/mpris are not the player's to give.
QDBusObjectPath TrackPath(const TMprisNames& Names, const TMprisTrack& Track)
{
    return QDBusObjectPath(QStringLiteral("/org/%1/track/%2").arg(Text(Names.BusName)).arg(Track.Id));
}

QVariantMap TrackMetadata(const TMprisNames& Names, const std::optional<TMprisTrack>& Track)
{
    if (!Track)
        return {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath("/org/mpris/MediaPlayer2/TrackList/NoTrack"))}};
    return {
        {"mpris:trackid", QVariant::fromValue(TrackPath(Names, *Track))},
        {"mpris:length", QVariant::fromValue(qlonglong(Track->LengthUs))},
        {"xesam:url", QString::fromStdString(FileUri(Track->FileName))}, // any name makes an exact address
        {"xesam:title", Text(Track->Title)},
        {"xesam:artist", Texts(Track->Artist)},
        {"xesam:album", Text(Track->Album)},
        {"xesam:genre", Texts(Track->Genre)},
        {"xesam:comment", Texts(Track->Comment)},
    };
}

} // namespace

TMprisService::TMprisService(TMprisPlayer& Player, TOpenGate& Opens, TMprisNames Names)
    : FPlayer(Player), FOpens(Opens), FNames(std::move(Names)), FPlayerAdaptor(new TPlayerAdaptor(this))
{
    new TRootAdaptor(this);
}

TMprisService::~TMprisService()
{
    if (!FBus)
        return;
    FBus->unregisterService(BusNamePrefix + Text(FNames.BusName));
    FBus->unregisterObject(ObjectPath);
}

bool TMprisService::Register(QDBusConnection Bus)
{
    if (!Bus.isConnected() || !Bus.registerObject(ObjectPath, this, QDBusConnection::ExportAdaptors))
        return false;
    if (!Bus.registerService(BusNamePrefix + Text(FNames.BusName))) {
        Bus.unregisterObject(ObjectPath);
        return false;
    }
    FBus = Bus;
    FSignalled = Now();
    return true;
}

TMprisService::TSeen TMprisService::Now()
{
    return {FPlayer.Status(), FPlayer.Track()};
}

void TMprisService::Changed()
{
    if (!FBus)
        return;
    TSeen Seen = Now();
    QVariantMap Properties;
    if (Seen.Status != FSignalled.Status)
        Properties["PlaybackStatus"] = StatusName(Seen.Status);
    if (Seen.Track != FSignalled.Track)
        Properties["Metadata"] = TrackMetadata(FNames, Seen.Track);
    if (Seen.Track.has_value() != FSignalled.Track.has_value())
        for (const char* Name : {"CanPlay", "CanPause", "CanSeek"})
            Properties[Name] = Seen.Track.has_value();
    FSignalled = std::move(Seen);
    if (Properties.isEmpty())
        return;
    QDBusMessage Signal =
        QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    Signal << PlayerInterface << Properties << QStringList{};
    FBus->send(Signal);
}

void TMprisService::Seeked()
{
    if (FBus)
        emit FPlayerAdaptor->Seeked(FPlayer.PositionUs());
}

void TMprisService::Run(const std::function<void()>& Command)
{
    try {
        Command();
    } catch (const std::exception& Failure) {
        sendErrorReply(QDBusError::Failed, QString::fromStdString(Failure.what()));
        return;
    }
    Changed();
}

void TMprisService::Raise()
{
    Run([this] { FPlayer.Raise(); });
}

void TMprisService::Play()
{
    Run([this] { FPlayer.Play(); });
}

void TMprisService::Stop()
{
    Run([this] { FPlayer.Stop(); });
}

void TMprisService::PlayPause()
{
    Run([this] { FPlayer.Status() == TPlaybackStatus::Playing ? FPlayer.Stop() : FPlayer.Play(); });
}

void TMprisService::Seek(int64_t OffsetUs)
{
    Run([this, OffsetUs] {
        int64_t Target;
        if (__builtin_add_overflow(FPlayer.PositionUs(), OffsetUs, &Target))
            Target = OffsetUs < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        FPlayer.SeekTo(Target);
        Seeked();
    });
}

// With nothing open the seek goes ahead, so the caller hears why it failed.
void TMprisService::SetPosition(const QDBusObjectPath& TrackId, int64_t PositionUs)
{
    Run([this, &TrackId, PositionUs] {
        const std::optional<TMprisTrack> Track = FPlayer.Track();
        if (Track && TrackPath(FNames, *Track) != TrackId)
            return;
        FPlayer.SeekTo(PositionUs);
        Seeked();
    });
}

// The reply goes out first; the desktop learns of the song once it has opened.
void TMprisService::OpenUri(const QString& Uri)
{
    if (const std::optional<QDBusError> Refused = FOpens.OpenSoon(LocalFileFromUri(Uri.toStdString()), false))
        sendErrorReply(Refused->name(), Refused->message());
}

QString TMprisService::PlaybackStatus()
{
    return StatusName(FPlayer.Status());
}

QVariantMap TMprisService::Metadata()
{
    return TrackMetadata(FNames, FPlayer.Track());
}

int64_t TMprisService::PositionUs()
{
    return FPlayer.PositionUs();
}

bool TMprisService::SongOpen()
{
    return FPlayer.Track().has_value();
}
