#pragma once

// The desktop's services wired to the main window. Its media controls (MPRIS2): each command runs what
// the window's own button runs, and every change of what plays, which the window's media player tells
// of, reaches the desktop.
// Its launchers (org.freedesktop.Application): a file opened with the program from the file manager
// opens as a dropped one does. A file from any of them, or dropped, opens only when no other is on
// its way and no modal window is up, so opens never nest.

#include "ApplicationService.h"
#include "MprisService.h"

#include <QObject>

class TForm1;

class TDesktopControl : public QObject, private TMprisPlayer {
public:
    explicit TDesktopControl(TForm1& Form); // follows the window's media player from here on
    ~TDesktopControl() override;

    // Serves both on Bus; false when either cannot be (no bus, or another program serves it), and the
    // window goes on as it is.
    bool Register(QDBusConnection Bus);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void PlaybackChanged();
    void PublishSoon(); // once the window's command has run to its end
    template <class TQuery>
    auto InMilliseconds(TQuery Query);

    void Raise() override;
    bool CanOpen() override;
    void Open(const std::string& FileName) override;
    void Play() override;
    void Stop() override;
    void SeekTo(int64_t PositionUs) override;
    TPlaybackStatus Status() override;
    int64_t PositionUs() override;
    std::optional<TMprisTrack> Track() override;
    double Volume() override;
    void SetVolume(double Level) override;
    void Quit() override;

    TForm1& FForm;
    TOpenGate FOpens{*this}; // shared by the services, the drop asks it too
    TMprisService FService;
    TApplicationService FLaunchers;
    bool FPublishing = false; // a publication is on its way
    bool FSeeked = false;     // the window seeked since the last publication
    bool FBusSeek = false;    // a seek of the bus's is under way: the service signals it itself
};
