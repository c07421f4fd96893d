// The main window's commands. Its design values stand in Unit1Design.cpp.
#include "Unit1.h"

#include "FileUri.h"
#include "about.h"

#include <QDropEvent>
#include <QEvent>
#include <QMimeData>

#include <chrono>
#include <ctime>
#include <optional>
#include <vector>

TForm1* Form1 = nullptr;

namespace {

// The first file of a drop made of local files only, as the file system's bytes. The URI list is read
// as the file manager sent it: escapes of bytes that are not UTF-8 are lost once made text.
std::optional<std::string> DroppedFile(const QMimeData* Data)
{
    const QByteArray List = Data ? Data->data(QStringLiteral("text/uri-list")) : QByteArray();
    std::optional<std::string> First;
    for (const QByteArray& Line : List.split('\n')) {
        const QByteArray Uri = Line.trimmed();
        if (Uri.isEmpty() || Uri.startsWith('#'))
            continue;
        const std::optional<std::string> File = LocalFileFromUri(Uri.toStdString());
        if (!File)
            return std::nullopt;
        if (!First)
            First = File;
    }
    return First;
}

} // namespace

// The second the tick stands for, not a reading of the clock: a tick may come a hair before its second,
// and time() reads a coarse clock that turns over a few ms after it. tzset() reads the system's time
// zone again once it may have changed, so the clock follows a change of it; localtime_r alone never
// looks again. A zone the user set in TZ is kept.
void TForm1::Timer2Timer(TObject*)
{
    const std::time_t Now = std::chrono::system_clock::to_time_t(Timer2->At().Second);
    if (FZone.Changed()) {
        tzset();
        FForeseenTo = 0; // what was foreseen shows another zone's time
    }
    Label1->SetCaption(ClockCaption(Now));
    if (Now < FForeseenFrom || Now >= FForeseenTo)
        ForeseeClock(Now);
}

std::string TForm1::ClockCaption(std::time_t At) const
{
    std::tm Local{};
    localtime_r(&At, &Local);
    return FTimeFormat.Format(Local.tm_hour, Local.tm_min, Local.tm_sec);
}

// The clock's captions for the coming minute, laid out once a minute in one go, while the text
// machinery is warm: shaping a text a second apart, cold each time, was a fifth of a tick's cost.
// A caption that was not foreseen (the wall clock was set, the zone or the format changed) is laid
// out when it is shown, and the next minute is foreseen from there.
void TForm1::ForeseeClock(std::time_t Now)
{
    constexpr int ForeseenSeconds = 60;
    std::vector<std::string> Coming;
    Coming.reserve(ForeseenSeconds);
    for (int Ahead = 1; Ahead <= ForeseenSeconds; ++Ahead)
        Coming.push_back(ClockCaption(Now + Ahead));
    Label1->Foresee(Coming);
    FForeseenFrom = Now;
    FForeseenTo = Now + ForeseenSeconds;
}

void TForm1::OpenClick(TObject*)
{
    if (OpenDialog1->Execute())
        OpenChosen();
}

// No step catches: a failing step ends the command, and what the earlier steps did stays done.
void TForm1::OpenChosen()
{
    MediaPlayer1->SetFileName(OpenDialog1->FileName());
    MediaPlayer1->Open();
    mp3Tag1->ReadFromFile(OpenDialog1->FileName());
    title->SetCaption(mp3Tag1->Title());
    artist->SetCaption(mp3Tag1->Artist());
    album->SetCaption(mp3Tag1->Album());
    genre->SetCaption("Genre:" + mp3Tag1->Genre());
    comment->SetCaption(mp3Tag1->Comment());
    year->SetCaption(mp3Tag1->Year());
    Timer1->SetEnabled(true);
}

void TForm1::PlayClick(TObject*)
{
    MediaPlayer1->Play();
}

void TForm1::StopClick(TObject*)
{
    MediaPlayer1->Stop();
}

// The assignment from code raises no OnChange, so the poll never seeks.
void TForm1::Timer1Timer(TObject*)
{
    TrackBar1->SetPosition(MediaPlayer1->Position());
}

// A step of the user's starts from where the song is now, and the release that ends it seeks there, not
// to the thumb, which shows a moving position up to a pixel late; before the first Open the poll is off
// and no command is sent.
void TForm1::TrackBar1CatchUp(TObject*)
{
    if (Timer1->Enabled())
        Timer1Timer(Timer1);
}

void TForm1::TrackBar1Change(TObject*)
{
    MediaPlayer1->SetPosition(TrackBar1->Position());
}

void TForm1::VogColorButton3Click(TObject*)
{
    AboutBox->Show();
}

void TForm1::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::LocaleChange) {
        FTimeFormat = TLongTimeFormat::FromLocale();
        FForeseenTo = 0; // what was foreseen is in the format before
    }
    TForm::changeEvent(Event);
}

void TForm1::dragEnterEvent(QDragEnterEvent* Event)
{
    if (DroppedFile(Event->mimeData()))
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TForm1::dropEvent(QDropEvent* Event)
{
    const std::optional<std::string> FileName = DroppedFile(Event->mimeData());
    if (!FileName) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    OpenFile(*FileName);
}

void TForm1::OpenFile(const std::string& FileName)
{
    OpenDialog1->SetFileName(FileName);
    OpenChosen();
}
