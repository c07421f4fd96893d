#pragma once

// The desktop's services wired to the main window. Its media controls (MPRIS2): each command runs what
// the window's own button runs, and every change the window makes to what plays reaches the desktop.
// Its launchers (org.freedesktop.Application): a file opened with the program from the file manager
// opens as a dropped one does. A file from any of them, or dropped, opens only when no other is on
// its way and no modal window is up, so opens never nest.

#include "ApplicationService.h"
#include "MprisService.h"

#include <QObject>

#include <functional>
#include <utility>
#include <vector>

class TForm1;
class TObject;

class TDesktopControl : public QObject, private TMprisPlayer {
public:
    explicit TDesktopControl(TForm1& Form); // follows the window's commands from here on
    ~TDesktopControl() override;            // gives the window its own handlers back

    // Serves both on Bus; false when either cannot be (no bus, or another program serves it), and the
    // window goes on as it is.
    bool Register(QDBusConnection Bus);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    using TNotifyEvent = std::function<void(TObject* Sender)>;
    void Follow(TNotifyEvent& Event, bool Seeks = false);
    void PublishSoon(); // once the window's command has run to its end
    struct TPublishAfter {  // whether the command ends or fails
        TDesktopControl& Control;
        ~TPublishAfter() { Control.PublishSoon(); }
    };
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

    TForm1& FForm;
    std::vector<std::pair<TNotifyEvent*, TNotifyEvent>> FFollowed; // each event with its own handler
    TOpenGate FOpens{*this}; // shared by the services, the drop asks it too
    TMprisService FService;
    TApplicationService FLaunchers;
    bool FPublishing = false; // a publication is on its way
    bool FSeeked = false;     // the window seeked since the last publication
};
