#include "DesktopControl.h"

#include "AnsiText.h"
#include "Unit1.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

namespace {

std::string Utf8(const std::string& Text)
{
    return FromAnsi(Text).toStdString();
}

} // namespace

TDesktopControl::TDesktopControl(TForm1& Form)
    : FForm(Form),
      FService(*this, FOpens, {.BusName = "orrelin", .Identity = "Orrelin", .DesktopEntry = ORRELIN_APP_ID}),
      FLaunchers(*this, FOpens, ORRELIN_APP_ID)
{
    Form.MediaPlayer1->OnPlaybackChange = [this](TObject*) { PlaybackChanged(); };
    Form.MediaPlayer1->OnVolumeChange = [this](TObject*) { PublishSoon(); };
    Form.installEventFilter(this); // a drop waits for the gate
}

TDesktopControl::~TDesktopControl()
{
    FForm.removeEventFilter(this);
    FForm.MediaPlayer1->OnPlaybackChange = nullptr;
    FForm.MediaPlayer1->OnVolumeChange = nullptr;
}

bool TDesktopControl::Register(QDBusConnection Bus)
{
    const bool Controls = FService.Register(Bus);
    const bool Launchers = FLaunchers.Register(Bus);
    return Controls && Launchers;
}

// Whether the command ends or fails, the desktop learns what it changed. A seek the window made (its
// track bar, Play's rewind at the song's end) is a jump the desktop cannot see.
void TDesktopControl::PlaybackChanged()
{
    if (FForm.MediaPlayer1->PlaybackChange() == pcSeek && !FBusSeek)
        FSeeked = true;
    PublishSoon();
}

// A drag is refused while an open is on its way or a modal window is up, and so is a drop that comes
// then; one that is taken opens at once, through the window's media player like any other open.
bool TDesktopControl::eventFilter(QObject*, QEvent* Event)
{
    const QEvent::Type Type = Event->type();
    if (Type != QEvent::DragEnter && Type != QEvent::Drop)
        return false;
    if (FOpens.Free())
        return false;
    Event->ignore();
    return true;
}

// Queued, so a drag's many seeks make one publication, and a drop is published once it has opened.
void TDesktopControl::PublishSoon()
{
    if (std::exchange(FPublishing, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FPublishing = false;
            if (std::exchange(FSeeked, false))
                FService.Jumped();
            FService.Changed();
        },
        Qt::QueuedConnection);
}

// The desktop counts microseconds, whatever unit the window's positions are in: the device is set to
// milliseconds for the query and back to the unit it had. The first step raises "No MCI device open"
// when none is; with one open, nothing after it raises.
template <class TQuery>
auto TDesktopControl::InMilliseconds(TQuery Query)
{
    TMediaPlayer& Player = *FForm.MediaPlayer1;
    const uint32_t Was = Player.TimeFormat();
    Player.SetTimeFormat(MCI_FORMAT_MILLISECONDS);
    const auto Result = Query(Player);
    Player.SetTimeFormat(Was);
    return Result;
}

void TDesktopControl::Raise()
{
    FForm.Show();
}

// A dialog or an error box holds the window: a file then would start a second Open inside the first.
bool TDesktopControl::CanOpen()
{
    return QApplication::activeModalWidget() == nullptr;
}

void TDesktopControl::Open(const std::string& FileName)
{
    FForm.OpenFile(FileName);
}

void TDesktopControl::Play()
{
    FForm.Play->OnClick(FForm.Play);
}

void TDesktopControl::Stop()
{
    FForm.Stop->OnClick(FForm.Stop);
}

void TDesktopControl::SeekTo(int64_t PositionUs)
{
    const QScopedValueRollback BusSeek(FBusSeek, true);
    InMilliseconds([PositionUs](TMediaPlayer& Player) {
        Player.SetPosition(static_cast<int32_t>(std::clamp<int64_t>(PositionUs / 1000, 0, Player.Length())));
        return true;
    });
}

TPlaybackStatus TDesktopControl::Status()
{
    if (FForm.MediaPlayer1->DeviceID() == 0)
        return TPlaybackStatus::Stopped;
    if (FForm.MediaPlayer1->Mode() == mpPlaying)
        return TPlaybackStatus::Playing;
    const bool InsideTheSong = InMilliseconds([](TMediaPlayer& Player) {
        const int32_t At = Player.Position();
        return At > 0 && At < Player.Length();
    });
    return InsideTheSong ? TPlaybackStatus::Paused : TPlaybackStatus::Stopped;
}

int64_t TDesktopControl::PositionUs()
{
    if (FForm.MediaPlayer1->DeviceID() == 0)
        return 0;
    return InMilliseconds([](TMediaPlayer& Player) { return int64_t(Player.Position()) * 1000; });
}

// The texts the labels were given, in UTF-8 by the display's rule.
std::optional<TMprisTrack> TDesktopControl::Track()
{
    const TMediaPlayer& Player = *FForm.MediaPlayer1;
    if (Player.DeviceID() == 0)
        return std::nullopt;
    const Tmp3Tag& Tag = *FForm.mp3Tag1;
    return TMprisTrack{.Id = Player.DeviceID(),
                       .LengthUs = InMilliseconds([](TMediaPlayer& P) { return int64_t(P.Length()) * 1000; }),
                       .FileName = Player.FileName(),
                       .Title = Utf8(Tag.Title()),
                       .Artist = Utf8(Tag.Artist()),
                       .Album = Utf8(Tag.Album()),
                       .Genre = Utf8(Tag.Genre()),
                       .Comment = Utf8(Tag.Comment())};
}

// The media player counts thousandths of the normal level, the sound server's 100 %, up to it.
double TDesktopControl::Volume()
{
    return FForm.MediaPlayer1->Volume() / double(MCI_VOLUME_NORMAL);
}

void TDesktopControl::SetVolume(double Level)
{
    FForm.MediaPlayer1->SetVolume(static_cast<uint32_t>(std::lround(std::min(Level, 1.0) * MCI_VOLUME_NORMAL)));
}

// As the window manager's close box does.
void TDesktopControl::Quit()
{
    FForm.Close();
}
