// The main window's commands. Its design values stand in Unit1Design.cpp.
#include "Unit1.h"

#include "about.h"

#include <QEvent>

#include <chrono>
#include <ctime>

TForm1* Form1 = nullptr;

// The precise wall clock: time() reads a coarse one that turns over a few ms after the second, when
// the tick on that second has come already.
void TForm1::Timer2Timer(TObject*)
{
    const std::time_t Now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm Local{};
    localtime_r(&Now, &Local);
    Label1->SetCaption(FTimeFormat.Format(Local.tm_hour, Local.tm_min, Local.tm_sec));
}

// No step catches: a failing step ends the command, and what the earlier steps did stays done.
void TForm1::OpenClick(TObject*)
{
    if (!OpenDialog1->Execute())
        return;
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
    if (Event->type() == QEvent::LocaleChange)
        FTimeFormat = TLongTimeFormat::FromLocale();
    TForm::changeEvent(Event);
}
