// Texts in the room the design gives them, with the fonts the set-up installs: the design captions
// take about the design font's widths and keep their places, and every locale's widest clock text
// stays whole inside the time panel.
#include "LongTimeFormat.h"
#include "Unit1.h"
#include "about.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <string>

namespace {

struct TMainWindow {
    TComponent Owner{nullptr};
    TForm1* Form = new TForm1(&Owner);
};

struct TDesignText {
    const char* Name;
    TLabel* Label;
    QPoint Place;
    int DesignWidth; // in the design font
};

TEST(TextFit, DesignCaptionsTakeAboutTheDesignWidthsAndKeepTheirPlaces)
{
    TMainWindow W;
    TComponent AboutOwner(nullptr);
    auto* About = new TAboutBox(&AboutOwner);
    TForm1& F = *W.Form;
    const TDesignText Texts[] = {
        {"Title", F.title, {4, 4}, 20},       {"Artist", F.artist, {84, 4}, 23},  {"Album", F.album, {4, 20}, 29},
        {"Genre", F.genre, {84, 20}, 29},     {"Comment", F.comment, {4, 44}, 44}, {"Year", F.year, {140, 44}, 22},
        {"time", F.Label1, {4, 4}, 25},       {"Version 1", About->Version, {88, 40}, 44},
    };
    for (const TDesignText& Text : Texts) {
        SCOPED_TRACE(Text.Name);
        EXPECT_EQ(Text.Label->pos(), Text.Place);
        EXPECT_LE(std::abs(Text.Label->width() - Text.DesignWidth), 2) << "width " << Text.Label->width();
    }
    // The display panel's captions stay clear of each other and inside its bevel.
    EXPECT_LE(F.title->geometry().right(), F.artist->x() - 1);
    EXPECT_LE(F.album->geometry().right(), F.genre->x() - 1);
    EXPECT_LE(F.comment->geometry().right(), F.year->x() - 1);
    for (TLabel* Right : {F.artist, F.genre, F.year})
        EXPECT_LE(Right->geometry().right(), F.Panel1->width() - 2) << Right->Caption();
}

struct TClockLocale {
    std::string Locale;
    QFontDatabase::WritingSystem Script;
};

void PrintTo(const TClockLocale& Case, std::ostream* Out) { *Out << '"' << Case.Locale << '"'; }

// The widest text of all 86400 times of day in the label's own font.
QString WidestClockText(const TLongTimeFormat& Format, const QFont& Font)
{
    const QFontMetrics Metrics(Font);
    QString Widest;
    int WidestWidth = -1;
    for (int Hour = 0; Hour < 24; ++Hour)
        for (int Minute = 0; Minute < 60; ++Minute)
            for (int Second = 0; Second < 60; ++Second) {
                const QString Text = QString::fromStdString(Format.Format(Hour, Minute, Second));
                const int Width = Metrics.horizontalAdvance(Text);
                if (Width > WidestWidth) {
                    WidestWidth = Width;
                    Widest = Text;
                }
            }
    return Widest;
}

// The rightmost column of the panel with a lime pixel in it; -1 when none.
int LimeRight(const QImage& Image)
{
    for (int X = Image.width() - 1; X >= 0; --X)
        for (int Y = 0; Y < Image.height(); ++Y) {
            const QColor C = Image.pixelColor(X, Y);
            if (C.green() > 128 && C.red() < 96 && C.blue() < 96)
                return X;
        }
    return -1;
}

class TextFitClock : public testing::TestWithParam<TClockLocale> {};

TEST_P(TextFitClock, TheWidestTimeStaysWholeInsideTheTimePanel)
{
    const TClockLocale& Case = GetParam();
    ASSERT_FALSE(QFontDatabase::families(Case.Script).isEmpty()) << "no font for the locale's script";
    TMainWindow W;
    TLabel& Clock = *W.Form->Label1;
    const QString Widest = WidestClockText(TLongTimeFormat::FromLocale(Case.Locale), Clock.font());
    Clock.SetCaption(Widest.toStdString());

    const QRect Inside = W.Form->Panel2->rect().adjusted(1, 1, -1, -1); // within the one-pixel bevel
    EXPECT_TRUE(Inside.contains(Clock.geometry())) << Widest.toStdString() << " at " << Clock.geometry().x() << ","
                                                   << Clock.geometry().y() << " " << Clock.width() << "x"
                                                   << Clock.height();
    // Drawn whole: its last glyph ends near the label's right edge, not cut off by it or the panel.
    const int Right = LimeRight(W.Form->Panel2->grab().toImage());
    EXPECT_LE(Right, Inside.right());
    EXPECT_GE(Right, Clock.geometry().right() - 3) << Widest.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Locales, TextFitClock,
                         testing::Values(TClockLocale{"en_US.UTF-8", QFontDatabase::Latin},
                                         TClockLocale{"en_GB.UTF-8", QFontDatabase::Latin},
                                         TClockLocale{"de_DE.UTF-8", QFontDatabase::Latin},
                                         TClockLocale{"fr_FR.UTF-8", QFontDatabase::Latin},
                                         TClockLocale{"es_ES.UTF-8", QFontDatabase::Latin},
                                         TClockLocale{"ko_KR.UTF-8", QFontDatabase::Korean},
                                         TClockLocale{"zh_CN.UTF-8", QFontDatabase::SimplifiedChinese},
                                         // the mark in front of the time
                                         TClockLocale{"zh_HK.UTF-8", QFontDatabase::TraditionalChinese}));

} // namespace
