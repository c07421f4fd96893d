// The main window as designed: frame, size, caption, every control's place and colours, the settings
// of its components, and the labels' stacking.
#include "Unit1.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

void PrintTo(const QColor& Color, std::ostream* Out)
{
    *Out << "rgb(" << Color.red() << "," << Color.green() << "," << Color.blue() << ")";
}

namespace {

const QColor Maroon(128, 0, 0), Black(0, 0, 0), Lime(0, 255, 0), White(255, 255, 255);

struct Window {
    TComponent Owner{nullptr};
    TForm1* Form = new TForm1(&Owner);
};

TEST(MainWindowDesign, FrameSizeCaptionAndPlace)
{
    Window W;
    EXPECT_EQ(W.Form->windowTitle(), "Orrelin");
    EXPECT_EQ(W.Form->size(), QSize(284, 170));
    EXPECT_EQ(W.Form->minimumSize(), QSize(284, 170));
    EXPECT_EQ(W.Form->maximumSize(), QSize(284, 170));
    EXPECT_EQ(W.Form->pos(), QPoint(192, 114));
    const Qt::WindowFlags Flags = W.Form->windowFlags();
    EXPECT_TRUE(Flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(Flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(Flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(Flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(W.Form->font().pixelSize(), 11);
}

TEST(MainWindowDesign, ControlsStandWhereTheDesignPutsThem)
{
    Window W;
    TForm1& F = *W.Form;
    const struct {
        const char* Name;
        QWidget* Control;
        QWidget* Parent;
        QRect Bounds;
    } Cases[] = {
        {"Play", F.Play, &F, {8, 8, 57, 25}},
        {"Stop", F.Stop, &F, {68, 8, 57, 25}},
        {"VogColorButton3", F.VogColorButton3, &F, {192, 80, 65, 25}},
        {"Open", F.Open, &F, {192, 48, 65, 25}},
        {"TrackBar1", F.TrackBar1, &F, {128, 8, 145, 25}},
        {"Panel1", F.Panel1, &F, {8, 40, 177, 65}},
        {"Panel2", F.Panel2, &F, {8, 112, 73, 25}},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(C.Control->geometry(), C.Bounds) << C.Name;
        EXPECT_EQ(C.Control->parentWidget(), C.Parent) << C.Name;
    }
    const std::pair<TColorButton*, std::string> Captions[] = {
        {F.Play, "Play"}, {F.Stop, "Stop"}, {F.VogColorButton3, "About"}, {F.Open, "Open"}};
    for (const auto& [Button, Caption] : Captions)
        EXPECT_EQ(Button->Caption(), Caption);
    EXPECT_EQ(F.Panel2->Caption(), "Panel2");
    EXPECT_EQ(F.Panel1->Caption(), "");
}

TEST(MainWindowDesign, LabelsCaptionsPlacesFontsAndColours)
{
    Window W;
    TForm1& F = *W.Form;
    const struct {
        TLabel* Label;
        QWidget* Parent;
        QPoint Place;
        std::string Caption;
        QColor Text;
        int Pixels;
    } Cases[] = {
        {F.artist, F.Panel1, {84, 4}, "Artist", Lime, 11},   {F.title, F.Panel1, {4, 4}, "Title", Lime, 11},
        {F.album, F.Panel1, {4, 20}, "Album", Lime, 11},     {F.genre, F.Panel1, {84, 20}, "Genre", Lime, 11},
        {F.comment, F.Panel1, {4, 44}, "Comment", Lime, 11}, {F.year, F.Panel1, {140, 44}, "Year", Lime, 11},
        {F.Label1, F.Panel2, {4, 4}, "time", Lime, 13},      {F.Label2, &F, {144, 115}, "Orrelin", White, 13},
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(C.Label->Caption(), C.Caption);
        EXPECT_EQ(C.Label->parentWidget(), C.Parent) << C.Caption;
        EXPECT_EQ(C.Label->pos(), C.Place) << C.Caption;
        EXPECT_EQ(C.Label->palette().color(QPalette::WindowText), C.Text) << C.Caption;
        EXPECT_EQ(C.Label->font().pixelSize(), C.Pixels) << C.Caption;
    }
    const QFont Product = F.Label2->font();
    EXPECT_TRUE(Product.bold() && Product.italic() && Product.underline());
    EXPECT_FALSE(F.Label1->font().bold());
}

TEST(MainWindowDesign, ThePaintedWindowShowsMaroonBlackPanelsAndButtonGradients)
{
    Window W;
    const QImage Shot = W.Form->grab().toImage();
    const struct {
        const char* Where;
        QPoint At;
        QColor Expected;
    } Cases[] = {
        {"window", {275, 160}, Maroon},
        {"between the buttons", {66, 20}, Maroon},
        {"display panel", {100, 80}, Black},
        {"display panel bevel, top", {100, 40}, QColor(128, 128, 128)},
        {"display panel bevel, bottom", {100, 104}, White},
        {"time panel", {70, 130}, Black},
        {"Play, upper face", {10, 9}, QColor(245, 235, 235)},
        {"Play, middle", {10, 20}, Maroon},
        {"Open, lower face", {194, 71}, QColor(11, 0, 0)},
        {"About, top bevel", {200, 80}, QColor(191, 127, 127)},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(Shot.pixelColor(C.At), C.Expected) << C.Where;
    // Label1 paints its own black; Label2 the window's maroon behind its white text.
    const QPoint Label1Corner = W.Form->Label1->mapTo(W.Form, QPoint(0, 0));
    EXPECT_EQ(Shot.pixelColor(Label1Corner), Black);
    const QPoint Label2Corner = W.Form->Label2->mapTo(W.Form, QPoint(0, 0));
    EXPECT_EQ(Shot.pixelColor(Label2Corner), Maroon);
}

TEST(MainWindowDesign, ALongTitleHidesTheArtistBecauseItIsDrawnLaterAndOpaque)
{
    Window W;
    W.Form->artist->SetCaption("ARTIST");
    W.Form->title->SetCaption(std::string(60, ' ') + "x");
    ASSERT_GT(W.Form->title->width(), 84 + W.Form->artist->width() - 4);
    const QImage Shot = W.Form->Panel1->grab().toImage();
    for (int Y = 4; Y < 4 + W.Form->artist->height(); ++Y)
        for (int X = 84; X < 84 + W.Form->artist->width(); ++X)
            ASSERT_EQ(Shot.pixelColor(X, Y), Black) << X << "," << Y;
}

TEST(MainWindowDesign, ComponentSettings)
{
    Window W;
    TForm1& F = *W.Form;
    EXPECT_FALSE(F.Timer1->Enabled());
    EXPECT_EQ(F.Timer1->Interval(), 1u);
    EXPECT_TRUE(F.Timer2->Enabled());
    EXPECT_EQ(F.Timer2->Interval(), 1u);
    EXPECT_EQ(F.OpenDialog1->Filter(), "MP3 Audio Files|*.mp3");
    EXPECT_EQ(F.OpenDialog1->FileName(), "");
    EXPECT_TRUE(F.MediaPlayer1->AutoRewind());
    EXPECT_EQ(F.MediaPlayer1->FileName(), "");
    EXPECT_EQ(F.MediaPlayer1->DeviceID(), 0u);
    const TTrackBar& T = *F.TrackBar1;
    EXPECT_EQ(T.Min(), 0);
    EXPECT_EQ(T.Max(), 99999);
    EXPECT_EQ(T.Position(), 0);
    EXPECT_EQ(T.SelStart(), 0);
    EXPECT_EQ(T.SelEnd(), 0);
    EXPECT_EQ(T.Frequency(), 1);
    EXPECT_EQ(T.LineSize(), 1);
    EXPECT_EQ(T.PageSize(), 2);
    EXPECT_EQ(T.ThumbLength(), 20);
    EXPECT_NE(T.focusPolicy() & Qt::TabFocus, 0);
    for (TColorButton* Button : {F.Play, F.Stop, F.VogColorButton3, F.Open})
        EXPECT_EQ(Button->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(F.mp3Tag1->GenreID(), 0);
    EXPECT_EQ(F.mp3Tag1->Genre(), "Blues");
    EXPECT_FALSE(F.mp3Tag1->TagModified());
}

TEST(MainWindowDesign, OwnsItsComponentsAndIsOwnedByItsOwner)
{
    TComponent Owner(nullptr);
    auto* Form = new TForm1(&Owner);
    EXPECT_EQ(Form->Owner(), &Owner);
    const TComponent* Expected[] = {Form->MediaPlayer1, Form->mp3Tag1, Form->Timer1, Form->Timer2, Form->OpenDialog1};
    ASSERT_EQ(Form->ComponentCount(), 5);
    for (int I = 0; I < Form->ComponentCount(); ++I)
        EXPECT_EQ(Form->Components(I), Expected[I]);
}

} // namespace
