#pragma once

// The main window: Open, Play, Stop and About buttons, the position track bar, the display panel with
// the tag labels, the clock panel, and the components behind them.

#include "ColorButton.h"
#include "Form.h"
#include "Label.h"
#include "LongTimeFormat.h"
#include "MediaPlayer.h"
#include "OpenDialog.h"
#include "Panel.h"
#include "Timer.h"
#include "TrackBar.h"
#include "ZoneWatch.h"
#include "mp3Tag.h"

#include <ctime>
#include <string>

class TForm1 : public TForm {
    Q_OBJECT
public:
    explicit TForm1(TComponent* Owner);

    Tmp3Tag* mp3Tag1;
    TMediaPlayer* MediaPlayer1;
    TColorButton* Play;
    TColorButton* Stop;
    TTimer* Timer1;
    TTrackBar* TrackBar1;
    TPanel* Panel1;
    TLabel* artist;
    TLabel* title;
    TLabel* album;
    TLabel* genre;
    TLabel* comment;
    TLabel* year;
    TTimer* Timer2;
    TColorButton* VogColorButton3;
    TColorButton* Open;
    TPanel* Panel2;
    TLabel* Label1;
    TOpenDialog* OpenDialog1;
    TLabel* Label2;

    void Timer2Timer(TObject* Sender);
    void OpenClick(TObject* Sender);
    void PlayClick(TObject* Sender);
    void StopClick(TObject* Sender);
    void Timer1Timer(TObject* Sender);
    void TrackBar1CatchUp(TObject* Sender);
    void TrackBar1Change(TObject* Sender);
    void VogColorButton3Click(TObject* Sender);

    // FileName, the file system's bytes, chosen outside the dialog (a drop, the desktop): the dialog
    // remembers it as its last name, as if it had been confirmed there, and the Open command's steps run.
    void OpenFile(const std::string& FileName);

protected:
    void changeEvent(QEvent* Event) override;
    // A local file dropped on the window is chosen as if through the dialog; nothing else is taken.
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    void OpenChosen(); // the Open command's steps once OpenDialog1 holds a confirmed name
    std::string ClockCaption(std::time_t At) const;
    void ForeseeClock(std::time_t Now);

    TLongTimeFormat FTimeFormat = TLongTimeFormat::FromLocale();
    TZoneWatch FZone;
    std::time_t FForeseenFrom = 0, FForeseenTo = 0; // the clock's captions foreseen, (from, to]
};

extern TForm1* Form1;
