#pragma once

// The two MPRIS2 interfaces as Qt DBus adaptors of the service object: their properties and methods,
// each a thin call of the service.

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QStringList>
#include <QVariantMap>

class TMprisService;

class TRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(QString Identity READ Identity)
    Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
    Q_PROPERTY(bool CanRaise READ CanRaise)
    Q_PROPERTY(bool CanQuit READ CanQuit)
    Q_PROPERTY(bool HasTrackList READ HasTrackList)
    Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)
public:
    explicit TRootAdaptor(TMprisService* Service);

    QString Identity() const;
    QString DesktopEntry() const;
    bool CanRaise() const { return true; }
    bool CanQuit() const { return false; }
    bool HasTrackList() const { return false; }
    // Local songs only, as the window opens them.
    QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
    QStringList SupportedMimeTypes() const { return {QStringLiteral("audio/mpeg")}; }

public Q_SLOTS:
    void Raise();

private:
    TMprisService& FService;
};

class TPlayerAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoNext)
    Q_PROPERTY(bool CanPlay READ SongOpen)
    Q_PROPERTY(bool CanPause READ SongOpen)
    Q_PROPERTY(bool CanSeek READ SongOpen)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    explicit TPlayerAdaptor(TMprisService* Service);

    QString PlaybackStatus() const;
    double Rate() const { return 1.0; } // the one rate there is
    QVariantMap Metadata() const;
    qlonglong Position() const;
    bool CanGoNext() const { return false; } // one song at a time
    bool SongOpen() const;
    bool CanControl() const { return true; }

public Q_SLOTS:
    void Play();
    void Pause();
    void Stop();
    void PlayPause();
    void Seek(qlonglong Offset);
    void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position);
    void OpenUri(const QString& Uri);

Q_SIGNALS:
    void Seeked(qlonglong Position);

private:
    TMprisService& FService;
};
