#include "MprisService.h"

#include "FileUri.h"

#include <QDBusAbstractAdaptor>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QMetaObject>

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

// org.mpris.MediaPlayer2, beside the player interface on its path: Raise and Quit, and what the
// player is. Its one window has a fixed size, so it is never full screen.
class TRootInterface : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool Fullscreen READ Fullscreen WRITE SetFullscreen)
    Q_PROPERTY(bool CanSetFullscreen READ CanSetFullscreen)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    TRootInterface(TMprisService& Service, const TMprisNames& Names)
        : QDBusAbstractAdaptor(&Service), FService(Service), FIdentity(Text(Names.Identity)), FDesktopEntry(Text(Names.DesktopEntry))
    {
    }

    QString Identity() const { return FIdentity; }
    QString DesktopEntry() const { return FDesktopEntry; }
    bool CanRaise() const { return true; }
    bool CanQuit() const { return true; }
    bool Fullscreen() const { return false; }
    void SetFullscreen(bool) {}
    bool CanSetFullscreen() const { return false; }
    bool HasTrackList() const { return false; }
    // Local songs only, as the window opens them.
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const { return {QStringLiteral("audio/mpeg")}; }

public Q_SLOTS:
    void Raise() { FService.Raise(); }
    void Quit() { FService.Quit(); }

private:
    TMprisService& FService;
    const QString FIdentity, FDesktopEntry;
};

} // namespace

TMprisService::TMprisService(TMprisPlayer& Player, TOpenGate& Opens, TMprisNames Names)
    : FPlayer(Player),
      FOpens(Opens),
      FNames(std::move(Names)),
      FServed(*this, ObjectPath, BusNamePrefix + Text(FNames.BusName),
              QDBusConnection::ExportAdaptors | QDBusConnection::ExportScriptableContents)
{
    new TRootInterface(*this, FNames); // a Qt child
}

bool TMprisService::Register(QDBusConnection Bus)
{
    if (!FServed.Register(std::move(Bus)))
        return false;
    FSignalled = Now();
    return true;
}

TMprisService::TSeen TMprisService::Now()
{
    return {FPlayer.Status(), FPlayer.Track(), FPlayer.Volume()};
}

void TMprisService::Changed()
{
    if (!FServed.Bus())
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
    if (Seen.Volume != FSignalled.Volume)
        Properties["Volume"] = Seen.Volume;
    FSignalled = std::move(Seen);
    if (Properties.isEmpty())
        return;
    QDBusMessage Signal =
        QDBusMessage::createSignal(ObjectPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    Signal << PlayerInterface << Properties << QStringList{};
    FServed.Bus()->send(Signal);
}

void TMprisService::Jumped()
{
    if (FServed.Bus())
        emit Seeked(qlonglong(FPlayer.PositionUs()));
}

void TMprisService::Run(const std::function<void()>& Command)
{
    try {
        Command();
    } catch (const std::exception& Failure) {
        if (calledFromDBus()) // a property's write has no reply of its own to carry it
            sendErrorReply(QDBusError::Failed, QString::fromStdString(Failure.what()));
        return;
    }
    Changed();
}

void TMprisService::Raise()
{
    Run([this] { FPlayer.Raise(); });
}

// The program may end before the event loop runs again: the caller hears first that it was asked.
void TMprisService::Quit()
{
    QMetaObject::invokeMethod(this, [this] { FPlayer.Quit(); }, Qt::QueuedConnection);
}

void TMprisService::Play()
{
    Run([this] { FPlayer.Play(); });
}

// Pausing is stopping: the Stop command keeps the position.
void TMprisService::Pause()
{
    Stop();
}

void TMprisService::Stop()
{
    Run([this] { FPlayer.Stop(); });
}

void TMprisService::PlayPause()
{
    Run([this] { FPlayer.Status() == TPlaybackStatus::Playing ? FPlayer.Stop() : FPlayer.Play(); });
}

void TMprisService::Seek(qlonglong Offset)
{
    Run([this, Offset] {
        int64_t Target;
        if (__builtin_add_overflow(FPlayer.PositionUs(), Offset, &Target))
            Target = Offset < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
        FPlayer.SeekTo(Target);
        Jumped();
    });
}

// With nothing open the seek goes ahead, so the caller hears why it failed.
void TMprisService::SetPosition(const QDBusObjectPath& TrackId, qlonglong Position)
{
    Run([this, &TrackId, Position] {
        const std::optional<TMprisTrack> Track = FPlayer.Track();
        if (Track && TrackPath(FNames, *Track) != TrackId)
            return;
        FPlayer.SeekTo(Position);
        Jumped();
    });
}

// The reply goes out first; the desktop learns of the song once it has opened.
void TMprisService::OpenUri(const QString& Uri)
{
    if (const std::optional<QDBusError> Refused = FOpens.OpenSoon(LocalFileFromUri(Uri.toStdString()), false))
        sendErrorReply(Refused->name(), Refused->message());
}

QString TMprisService::PlaybackStatus() const
{
    return StatusName(FPlayer.Status());
}

QVariantMap TMprisService::Metadata() const
{
    return TrackMetadata(FNames, FPlayer.Track());
}

// A rate of 0 is a pause; any other is the one there is.
void TMprisService::SetRate(double Value)
{
    if (Value == 0.0)
        Pause();
}

double TMprisService::Volume() const
{
    return FPlayer.Volume();
}

// Below 0 is silence.
void TMprisService::SetVolume(double Value)
{
    Run([this, Value] { FPlayer.SetVolume(Value > 0.0 ? Value : 0.0); });
}

qlonglong TMprisService::Position() const
{
    return FPlayer.PositionUs();
}

bool TMprisService::SongOpen() const
{
    return FPlayer.Track().has_value();
}

#include "MprisService.moc"
