#pragma once

// MPRIS2 on the session bus, for media keys and the desktop's media panel: the player's commands and
// what it plays, served at /org/mpris/MediaPlayer2 under org.mpris.MediaPlayer2.<BusName>. Every value
// is read from the player when asked; Changed and Seeked tell the desktop about changes it cannot see.

#include "MprisPlayer.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <string>

class TPlayerAdaptor;

struct TMprisNames {
    std::string BusName;      // the last part of the bus name
    std::string Identity;     // the name the desktop shows
    std::string DesktopEntry; // the desktop file's name without ".desktop"
};

class TMprisService : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    // Files reach Player through Opens, which it shares with the program's other ways in.
    TMprisService(TMprisPlayer& Player, TOpenGate& Opens, TMprisNames Names);
    ~TMprisService() override; // leaves the bus

    // Serves on Bus; false when it is not connected or the name is taken, and then nothing is served.
    bool Register(QDBusConnection Bus);
    void Changed(); // signals the status and the song where they differ from what was last signalled
    void Seeked();  // signals a jump of the position

    // For the adaptors, inside a call from the bus. A command that fails answers the caller with an
    // error carrying the failure's message; one that succeeds signals what it changed.
    const TMprisNames& Names() const { return FNames; }
    void Raise();
    void Play();
    void Stop();
    void PlayPause();
    void Seek(int64_t OffsetUs);
    void SetPosition(const QDBusObjectPath& TrackId, int64_t PositionUs); // ignored for another song
    void OpenUri(const QString& Uri); // a local file's; an error for any other
    QString PlaybackStatus();
    QVariantMap Metadata();
    int64_t PositionUs();
    bool SongOpen();

private:
    struct TSeen {
        TPlaybackStatus Status;
        std::optional<TMprisTrack> Track;
    };
    TSeen Now();
    void Run(const std::function<void()>& Command);

    TMprisPlayer& FPlayer;
    TOpenGate& FOpens;
    TMprisNames FNames;
    std::optional<QDBusConnection> FBus; // once registered
    TSeen FSignalled;
    TPlayerAdaptor* FPlayerAdaptor; // a Qt child, as is the root interface's
};
