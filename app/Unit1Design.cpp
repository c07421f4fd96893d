// The main window's design: every value of the window, its controls and its components, in
// creation order. Controls created later are drawn over earlier ones where they overlap.
#include "Unit1.h"

#include "Look.h"
#include "ProgramPicture.h"

#include <QPixmap>

#include <functional>

namespace {

const QColor Maroon(128, 0, 0), Black(0, 0, 0), Lime(0, 255, 0), White(255, 255, 255);
const QColor WindowText(0, 0, 0);
const QString SansSerif = QStringLiteral("MS Sans Serif");

using THandler = std::function<void(TObject* Sender)>;

TColorButton* Button(QWidget* Parent, QRect Bounds, const char* Caption, THandler OnClick)
{
    auto* Control = new TColorButton(Parent);
    Control->setGeometry(Bounds);
    Control->SetCaption(Caption);
    Control->OnClick = std::move(OnClick);
    return Control;
}

// A label's size follows its text; only its place is designed.
TLabel* Label(QWidget* Parent, QPoint Place, const char* Caption, const QColor& FontColor, const QFont& Font)
{
    auto* Control = new TLabel(Parent);
    Control->move(Place);
    Control->setFont(Font);
    SetTextColor(*Control, FontColor);
    Control->SetCaption(Caption);
    return Control;
}

TPanel* Panel(QWidget* Parent, QRect Bounds, const char* Caption, const QColor& Color)
{
    auto* Control = new TPanel(Parent);
    Control->setGeometry(Bounds);
    Control->SetCaption(Caption);
    SetBackground(*Control, Color);
    Control->SetBevelOuter(bvLowered);
    Control->SetBevelInner(bvNone);
    return Control;
}

} // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner)
{
    auto On = [this](void (TForm1::*Handler)(TObject*)) { return std::bind_front(Handler, this); };
    const QFont Small = ToolkitFont(SansSerif, 11), Large = ToolkitFont(SansSerif, 13);
    const QFont Product = ToolkitFont(SansSerif, 13, fsBold | fsItalic | fsUnderline);

    SetCaption("Orrelin");
    SetClientSize(284, 170);
    SetBounds(192, 114);
    SetBackground(*this, Maroon);
    setFont(Small);
    SetTextColor(*this, WindowText);
    setWindowIcon(QPixmap::fromImage(OrrelinPicture()));
    setAcceptDrops(true); // a local file dropped here is opened

    //                              left top   w   h   caption  click
    Play            = Button(this,  {  8,  8, 57, 25}, "Play",  On(&TForm1::PlayClick));
    Stop            = Button(this,  { 68,  8, 57, 25}, "Stop",  On(&TForm1::StopClick));
    VogColorButton3 = Button(this,  {192, 80, 65, 25}, "About", On(&TForm1::VogColorButton3Click));
    Open            = Button(this,  {192, 48, 65, 25}, "Open",  On(&TForm1::OpenClick));
    //                              left top           caption    text   font
    Label2          = Label(this,   {144, 115},        "Orrelin", White, Product);

    // Never visible: it has no face here. Device type chosen automatically, not shareable, nothing opened
    // at load, automatic rewind on: the component's defaults.
    MediaPlayer1 = new TMediaPlayer(this);

    TrackBar1 = new TTrackBar(this);
    TrackBar1->setGeometry(128, 8, 145, 25);
    TrackBar1->SetMin(0);
    TrackBar1->SetMax(99999);
    TrackBar1->SetPosition(0);
    TrackBar1->SetSelStart(0);
    TrackBar1->SetSelEnd(0);
    TrackBar1->SetFrequency(1);
    TrackBar1->SetLineSize(1);
    TrackBar1->SetPageSize(2);
    TrackBar1->SetThumbLength(20);
    TrackBar1->OnChange = On(&TForm1::TrackBar1Change);
    TrackBar1->OnCatchUp = On(&TForm1::TrackBar1CatchUp);

    //                              left top   w   h   caption    colour / text and font
    Panel1          = Panel(this,   {  8, 40, 177, 65}, "",       Black);
    artist          = Label(Panel1, { 84,  4},          "Artist",  Lime, Small);
    title           = Label(Panel1, {  4,  4},          "Title",   Lime, Small);
    album           = Label(Panel1, {  4, 20},          "Album",   Lime, Small);
    genre           = Label(Panel1, { 84, 20},          "Genre",   Lime, Small);
    comment         = Label(Panel1, {  4, 44},          "Comment", Lime, Small);
    year            = Label(Panel1, {140, 44},          "Year",    Lime, Small);
    Panel2          = Panel(this,   {  8, 112, 73, 25}, "Panel2",  Black);
    Label1          = Label(Panel2, {  4,  4},          "time",    Lime, Large);
    SetBackground(*Label1, Black);
    Label1->SetTextRoom(73 - 1 - 4); // inside the panel's bevel, from the label's left: every clock text stays whole

    // The tag reader's stored values are the ones it is constructed with.
    mp3Tag1 = new Tmp3Tag(this);

    Timer1 = new TTimer(this);
    Timer1->SetEnabled(false);
    Timer1->SetInterval(1);
    Timer1->OnTimer = On(&TForm1::Timer1Timer);

    Timer2 = new TTimer(this);
    Timer2->OnTimer = On(&TForm1::Timer2Timer);
    Timer2->SetInterval(1);
    Timer2->SetEnabled(true);

    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->SetFilter("MP3 Audio Files|*.mp3");
}
