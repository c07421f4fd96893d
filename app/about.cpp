// The About window's design, every value in creation order, and its one handler.
#include "about.h"

#include "Look.h"
#include "ProgramPicture.h"

#include <QPixmap>

#include <functional>

TAboutBox* AboutBox = nullptr;

namespace {

// The texts the program leaves to us: who made it and where to find them.
const char* const CopyrightNotice = "Copyright \xC2\xA9 2026 the Orrelin authors";
const char* const WebPage = "https://example.org/orrelin/";
const char* const MailAddress = "orrelin@example.org";

const QColor Maroon(128, 0, 0), White(255, 255, 255), WindowText(0, 0, 0);
const QString SansSerif = QStringLiteral("MS Sans Serif");

struct TLabelDesign {
    TLabel* TAboutBox::*Control;
    QPoint Place; // the size follows the text
    std::string Caption;
    int PixelHeight;
    unsigned Styles;
};

struct TLinkDesign {
    TLinkLabel* TAboutBox::*Control;
    QPoint Place;
    TLinkKind Kind;
    const char* Address;
    const char* CaptionPrefix; // the caption is the prefix and the address
};

} // namespace

TAboutBox::TAboutBox(TComponent* Owner) : TForm(Owner)
{
    SetCaption("About");
    SetClientSize(298, 213);
    SetBounds(200, 108); // designed, but the first showing centres it
    SetPosition(poScreenCenter);
    SetBackground(*this, Maroon);
    setFont(ToolkitFont(SansSerif, 11));
    SetTextColor(*this, WindowText);
    setWindowIcon(QPixmap::fromImage(OrrelinPicture()));

    VogColorButton3 = new TColorButton(this);
    VogColorButton3->setGeometry(112, 176, 81, 25);
    VogColorButton3->SetCaption("OK");
    VogColorButton3->OnClick = std::bind_front(&TAboutBox::VogColorButton3Click, this);

    Panel1 = new TPanel(this);
    Panel1->setGeometry(8, 8, 281, 161);
    Panel1->SetCaption("");
    SetBackground(*Panel1, Maroon);
    Panel1->SetBevelOuter(bvLowered);
    Panel1->SetBevelInner(bvRaised);

    ProgramIcon = new TImage(Panel1);
    ProgramIcon->setGeometry(8, 8, 65, 57);
    ProgramIcon->SetPicture(OrrelinPicture());
    ProgramIcon->SetStretch(true);

    const TLabelDesign Labels[] = {
        //                          left top   caption          px  style
        {&TAboutBox::ProductName, {88, 16}, "Orrelin",       13, fsBold | fsItalic | fsUnderline},
        {&TAboutBox::Version,     {88, 40}, "Version 1",     11, 0},
        {&TAboutBox::Copyright,   { 8, 80}, CopyrightNotice, 11, 0},
    };
    for (const TLabelDesign& Design : Labels) {
        TLabel* Control = this->*Design.Control = new TLabel(Panel1);
        Control->move(Design.Place);
        Control->setFont(ToolkitFont(SansSerif, Design.PixelHeight, Design.Styles));
        SetTextColor(*Control, White);
        Control->SetCaption(Design.Caption);
    }

    const TLinkDesign Links[] = {
        //                        left top    kind       address      caption prefix
        {&TAboutBox::VogLabel1, {8, 128}, lkWebPage, WebPage,     "Internet: "},
        {&TAboutBox::VogLabel2, {8, 104}, lkMail,    MailAddress, "Email: "},
    };
    for (const TLinkDesign& Design : Links) {
        TLinkLabel* Control = this->*Design.Control = new TLinkLabel(Panel1);
        Control->move(Design.Place);
        Control->setFont(ToolkitFont(SansSerif, 11));
        SetTextColor(*Control, White);
        SetBackground(*Control, Maroon);
        Control->SetLinkKind(Design.Kind);
        Control->SetAddress(Design.Address);
        Control->SetLinkActive(true);
        Control->SetCaption(std::string(Design.CaptionPrefix) + Design.Address);
    }
}

void TAboutBox::VogColorButton3Click(TObject*)
{
    AboutBox->Close();
}
