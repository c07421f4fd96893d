#pragma once

// The desktop's media controls (MPRIS2) wired to the main window: each command runs what the window's
// own button runs, and every change the window makes to what plays reaches the desktop.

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

    // Serves the controls on Bus; false when it cannot, and the window goes on as it is.
    bool Register(QDBusConnection Bus) { return FService.Register(Bus); }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    using TNotifyEvent = std::function<void(TObject* Sender)>;
    void Follow(TNotifyEvent& Event, bool Seeks = false);
    void PublishSoon(); // once the window's command has run to its end
    template <class TQuery>
    auto InMilliseconds(TQuery Query);

    void Raise() override;
    void Play() override;
    void Stop() override;
    void SeekTo(int64_t PositionUs) override;
    TPlaybackStatus Status() override;
    int64_t PositionUs() override;
    std::optional<TMprisTrack> Track() override;

    TForm1& FForm;
    std::vector<std::pair<TNotifyEvent*, TNotifyEvent>> FFollowed; // each event with its own handler
    TMprisService FService;
    bool FPublishing = false; // a publication is on its way
    bool FSeeked = false;     // the window seeked since the last publication
};
