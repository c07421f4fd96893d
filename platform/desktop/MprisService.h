#pragma once

// MPRIS2 on the session bus, for media keys and the desktop's media panel: the player's commands and
// what it plays, served at /org/mpris/MediaPlayer2 under org.mpris.MediaPlayer2.<BusName>. Every value
// is read from the player when asked; Changed and Jumped tell the desktop about changes it cannot see.

#include "BusObject.h"
#include "MprisPlayer.h"

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <string>

struct TMprisNames {
    std::string BusName;      // the last part of the bus name
    std::string Identity;     // the name the desktop shows
    std::string DesktopEntry; // the desktop file's name without ".desktop"
};

// The object is org.mpris.MediaPlayer2.Player itself: its scriptable slots, signal and properties are
// the interface's, so no adaptor forwards them. An object carries one interface of its own, so the
// root interface, served on the same path, is an adaptor of it. QtDBus sends no PropertiesChanged for
// either; Changed does.
class TMprisService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
    Q_PROPERTY(double Rate READ Rate WRITE SetRate)
    Q_PROPERTY(double MinimumRate READ Rate)
    Q_PROPERTY(double MaximumRate READ Rate)
    Q_PROPERTY(QVariantMap Metadata READ Metadata)
    Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
    Q_PROPERTY(qlonglong Position READ Position)
    Q_PROPERTY(bool CanGoNext READ CanGoNext)
    Q_PROPERTY(bool CanGoPrevious READ CanGoNext)
    Q_PROPERTY(bool CanPlay READ SongOpen)
    Q_PROPERTY(bool CanPause READ SongOpen)
    Q_PROPERTY(bool CanSeek READ SongOpen)
    Q_PROPERTY(bool CanControl READ CanControl)
public:
    // Files reach Player through Opens, which it shares with the program's other ways in.
    TMprisService(TMprisPlayer& Player, TOpenGate& Opens, TMprisNames Names);

    // Serves on Bus; false when it is not connected or the name is taken, and then nothing is served.
    bool Register(QDBusConnection Bus);
    void Changed(); // signals the status, the song and the volume where they differ from what was last signalled
    void Jumped();  // signals a jump of the position (Seeked)
    void Raise();   // for the root interface
    void Quit();    // for the root interface; the reply goes out first

public Q_SLOTS:
    // Inside a call from the bus. A command that fails answers the caller with an error carrying the
    // failure's message; one that succeeds signals what it changed. Positions count microseconds.
    Q_SCRIPTABLE void Next() {}     // one song at a time: there is no other
    Q_SCRIPTABLE void Previous() {}
    Q_SCRIPTABLE void Play();
    Q_SCRIPTABLE void Pause();
    Q_SCRIPTABLE void Stop();
    Q_SCRIPTABLE void PlayPause();
    Q_SCRIPTABLE void Seek(qlonglong Offset);
    Q_SCRIPTABLE void SetPosition(const QDBusObjectPath& TrackId, qlonglong Position); // ignored for another song
    Q_SCRIPTABLE void OpenUri(const QString& Uri); // a local file's; an error for any other

Q_SIGNALS:
    Q_SCRIPTABLE void Seeked(qlonglong Position);

private:
    struct TSeen {
        TPlaybackStatus Status;
        std::optional<TMprisTrack> Track;
        double Volume;
    };
    TSeen Now();
    void Run(const std::function<void()>& Command);

    QString PlaybackStatus() const;
    double Rate() const { return 1.0; } // the one rate there is
    void SetRate(double Value);
    double Volume() const;
    void SetVolume(double Value);
    QVariantMap Metadata() const;
    qlonglong Position() const;
    bool CanGoNext() const { return false; } // one song at a time
    bool SongOpen() const;
    bool CanControl() const { return true; }

    TMprisPlayer& FPlayer;
    TOpenGate& FOpens;
    TMprisNames FNames;
    TSeen FSignalled;
    TBusObject FServed;
};
