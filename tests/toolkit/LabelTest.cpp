/*
 * Covers a label that sizes itself to its caption: its measurements, its colours and how little it
 * repaints. Sizes and still images come from a label on a parent that is not shown, read through
 * grab(). Repaint tests need a shown window and processEvents(), since a caption change is painted
 * later by the event loop; they compare the pixels left in the window with a whole redraw, so a
 * partial paint that misses something shows as a difference.
 */
#include "Label.h"
#include "Look.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <vector>

namespace {

const QColor Black(0, 0, 0), Lime(0, 255, 0), Maroon(128, 0, 0);

class CountingLabel : public TLabel {
public:
    using TLabel::TLabel;
    // A grab() also goes through paintEvent, so a whole redraw counts here and widens Painted.
    int Paints = 0;
    QRect Painted; // what the paints since the last reset asked for

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        ++Paints;
        Painted |= Event->rect();
        TLabel::paintEvent(Event);
    }
};

// An unshown parent with one label; the font is set on the parent and reaches the label by Qt's
// inheritance.
struct Display {
    QWidget Parent;
    TLabel* Label = new TLabel(&Parent);
    Display()
    {
        SetBackground(Parent, Black);
        Parent.setFont(ToolkitFont("MS Sans Serif", 11));
        Label->SetCaption("Title");
        SetTextColor(*Label, Lime);
    }
};

// The text is drawn smoothed, so its colour shows in strength rather than exactly.
bool HasTextIn(const QImage& Image, const QColor& Color, int FromX, int ToX)
{
    // Green alone is looked at, so this suits a strongly green text on a dark ground; for Lime a
    // value above 127 counts. Column ToX itself is not searched.
    for (int X = FromX; X < ToX; ++X)
        for (int Y = 0; Y < Image.height(); ++Y)
            if (Image.pixelColor(X, Y).green() > Color.green() / 2)
                return true;
    return false;
}

TEST(Label, SizesItselfToEveryNewTextOnOneLine)
{
    Display D;
    for (const std::string Text : {"Title", "A much longer title than the design one", "", "R&B", "x"}) {
        D.Label->SetCaption(Text);
        const QFontMetrics Metrics(D.Label->font());
        EXPECT_EQ(D.Label->size(), QSize(Metrics.horizontalAdvance(QString::fromStdString(Text)), Metrics.height()))
            << Text;
    }
}

TEST(Label, RefitsWhenItsFontChanges)
{
    Display D;
    const int Before = D.Label->width();
    D.Label->setFont(ToolkitFont("MS Sans Serif", 22));
    EXPECT_GT(D.Label->width(), Before);
    EXPECT_EQ(D.Label->height(), QFontMetrics(D.Label->font()).height());
}

TEST(Label, ATextWiderThanItsRoomIsNarrowedToFitAndOnlyThen)
{
    Display D;
    const std::string Long = "A much longer title than the design one";
    D.Label->SetCaption(Long);
    const int Natural = D.Label->width();
    const int Room = Natural * 3 / 4;
    // A room of three quarters forces narrowing. The width may fall up to 4 pixels short of the
    // room, and text in the last 4 columns shows that the caption was narrowed, not cut off.
    D.Label->SetTextRoom(Room);
    EXPECT_LE(D.Label->width(), Room);
    EXPECT_GE(D.Label->width(), Room - 4) << "narrowed no further than needed";
    EXPECT_TRUE(HasTextIn(D.Label->grab().toImage(), Lime, D.Label->width() - 4, D.Label->width()))
        << "drawn whole, up to its end";

    D.Label->SetCaption("Title"); // fits: the label's own font again
    EXPECT_EQ(D.Label->width(), QFontMetrics(D.Label->font()).horizontalAdvance("Title"));
    D.Label->SetCaption(Long);
    // A room of 0 lifts the limit, and the caption already set is laid out anew at its natural
    // width.
    D.Label->SetTextRoom(0);
    EXPECT_EQ(D.Label->width(), Natural);
}

TEST(Label, FillsItsWholeAreaWithTheParentColourAndDrawsTheTextInItsOwn)
{
    Display D;
    D.Label->SetCaption("Genre:");
    const QImage Image = D.Label->grab().toImage();
    int Text = 0;
    for (int Y = 0; Y < Image.height(); ++Y)
        for (int X = 0; X < Image.width(); ++X) {
            const QColor C = Image.pixelColor(X, Y);
            EXPECT_EQ(C.red(), 0) << X << "," << Y; // only black, lime and their smoothed blends
            EXPECT_EQ(C.blue(), 0) << X << "," << Y;
            Text += C.green() > 150;
        }
    EXPECT_GT(Text, 10);
    EXPECT_EQ(Image.pixelColor(0, Image.height() - 1), Black);
}

TEST(Label, OwnBackgroundColourWinsOverTheParents)
{
    Display D;
    SetBackground(*D.Label, Maroon);
    EXPECT_EQ(D.Label->grab().toImage().pixelColor(0, 0), Maroon);
}

TEST(Label, DrawsTheAmpersandAsItStands)
{
    Display D;
    D.Label->SetCaption("R&B");
    const QFontMetrics Metrics(D.Label->font());
    const QImage Image = D.Label->grab().toImage();
    // As a shortcut marker the ampersand would vanish and the label would be narrower. One pixel
    // is left out on both sides so that smoothed edges of R and B are not taken for it.
    const int AmpFrom = Metrics.horizontalAdvance("R"), AmpTo = Metrics.horizontalAdvance("R&");
    EXPECT_TRUE(HasTextIn(Image, Lime, AmpFrom + 1, AmpTo - 1));
    EXPECT_EQ(D.Label->width(), Metrics.horizontalAdvance("R&B"));
}

TEST(Label, RepaintsOnlyWhenItsTextChanges)
{
    QWidget Parent;
    auto* Label = new CountingLabel(&Parent);
    Label->SetCaption("12:00:00");
    Parent.resize(100, 30);
    Parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Parent));
    // Paints due from showing the window are let through first, so the count starts from rest.
    QApplication::processEvents();

    Label->Paints = 0;
    Label->SetCaption("12:00:00");
    QApplication::processEvents();
    EXPECT_EQ(Label->Paints, 0);

    Label->SetCaption("12:00:01");
    QApplication::processEvents();
    EXPECT_GE(Label->Paints, 1);
}

// A clock label in a shown window: what the window's backing store holds after each change is
// compared with a whole redraw of the label.
struct ShownClock {
    QWidget Parent;
    CountingLabel* Label = new CountingLabel(&Parent);
    ShownClock()
    {
        SetBackground(Parent, Black);
        SetTextColor(Parent, Lime);
        Parent.setFont(ToolkitFont("MS Sans Serif", 11));
        Label->move(3, 2);
        Parent.resize(120, 20);
        Parent.show();
        // EXPECT is used because GoogleTest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Parent));
    }
    void Show(const std::string& Text)
    {
        Label->Painted = QRect();
        Label->SetCaption(Text);
        QApplication::processEvents();
    }
    QImage OnScreen() const
    {
        // The rectangle is in the window's own coordinates, so the label's offset of 3, 2 is
        // passed on. Both images are turned into RGB32 because QImages of different formats do not
        // compare equal.
        return QGuiApplication::primaryScreen()
            ->grabWindow(Parent.winId(), Label->x(), Label->y(), Label->width(), Label->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    QImage WholeRedraw() const { return Label->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

std::string ClockText(int Seconds)
{
    char Text[16];
    // Hours wrap after 23 and carry no leading zero: 46791 gives 12:59:51 and 86400 gives 0:00:00.
    std::snprintf(Text, sizeof Text, "%d:%02d:%02d", Seconds / 3600 % 24, Seconds / 60 % 60, Seconds % 60);
    return Text;
}

TEST(Label, ATickOfTheClockRepaintsOnlyItsRightEndAndTheScreenEqualsAWholeRedraw)
{
    ShownClock Clock;
    Clock.Show("12:59:50");
    // Runs from 12:59:51 to 14:00:04, so two hour changes and many minute changes are drawn one on
    // top of the other.
    for (int Second = 12 * 3600 + 59 * 60 + 51; Second < 13 * 3600 + 60 * 60 + 5; ++Second) {
        const std::string Text = ClockText(Second);
        const QSize Before = Clock.Label->size();
        Clock.Show(Text);
        // Copied before WholeRedraw(), whose grab() would add the full label to it.
        const QRect Painted = Clock.Label->Painted;
        ASSERT_EQ(Clock.OnScreen(), Clock.WholeRedraw()) << Text;
        // Where the tens digit changes or the label resizes, more than the last digit may be
        // painted, so just the pixels are checked.
        if (Clock.Label->size() != Before || Second % 10 == 0)
            continue;
        EXPECT_EQ(Painted.right(), Clock.Label->width() - 1) << Text;
        EXPECT_LT(Painted.width(), Clock.Label->width() / 2) << Text;
    }
}

// In the right-to-left pair the changed last letter stands at the left end, so repainting just to
// the right of the first difference would leave old pixels there.
TEST(Label, EveryKindOfChangeLeavesOnScreenWhatAWholeRedrawDraws)
{
    const std::vector<std::pair<std::string, std::string>> Changes = {
        {"Title", "Titles"},                   // grows
        {"Titles", "Title"},                   // shrinks
        {"offer", "office"},                   // a ligature across the first difference
        {"AVAT", "AVAW"},                      // a kerned pair at it
        {"Wide text", "Mide text"},            // changed at the front
        {"abc", "abc\u00e9"},                  // an accented letter
        {"\xd7\xa9\xd7\x9c\xd7\x95", "\xd7\xa9\xd7\x9c\xd7\x94"}, // right to left
        {"12:00:00 pm", "12:00:01 pm"},        // a digit inside
    };
    ShownClock Clock;
    for (const auto& [From, To] : Changes) {
        // Puts From into the window first, so that pixels of it left behind by the second change
        // would be seen.
        Clock.Show(From);
        Clock.Show(To);
        EXPECT_EQ(Clock.OnScreen(), Clock.WholeRedraw()) << From << " -> " << To;
    }
}

// The clock's coming captions, laid out ahead: each, once shown, is what a label that lays it out on
// the spot draws, across a minute's and an hour's turn.
TEST(Label, AForeseenCaptionDrawsWhatOneLaidOutWhenShownDraws)
{
    ShownClock Clock;
    const int From = 12 * 3600 + 59 * 58;
    std::vector<std::string> Coming;
    for (int Second = From + 1; Second <= From + 60; ++Second)
        Coming.push_back(ClockText(Second));
    Clock.Show(ClockText(From));
    Clock.Label->Foresee(Coming);
    for (const std::string& Text : Coming) {
        Clock.Show(Text);
        // Foresee is not called on this label, so it lays the caption out on the spot.
        Display Fresh;
        SetTextColor(*Fresh.Label, Lime);
        Fresh.Label->SetCaption(Text);
        ASSERT_EQ(Clock.Label->size(), Fresh.Label->size()) << Text;
        ASSERT_EQ(Clock.OnScreen(), Fresh.Label->grab().toImage().convertToFormat(QImage::Format_RGB32)) << Text;
    }
}

// What was foreseen was laid out in the font and the room of that moment: a change of either drops it.
TEST(Label, AForeseenCaptionFollowsAChangeOfFontOrRoom)
{
    const std::string Long = "A much longer title than the design one";
    {
        Display D;
        // A layout kept from before the font change would have the smaller size of font 11 and
        // fail the check below.
        D.Label->Foresee({"12:00:01"});
        D.Label->setFont(ToolkitFont("MS Sans Serif", 22));
        D.Label->SetCaption("12:00:01");
        EXPECT_EQ(D.Label->size(), QSize(QFontMetrics(D.Label->font()).horizontalAdvance("12:00:01"),
                                         QFontMetrics(D.Label->font()).height()));
    }
    {
        Display D;
        const int Natural = QFontMetrics(D.Label->font()).horizontalAdvance(QString::fromStdString(Long));
        D.Label->Foresee({Long});
        D.Label->SetTextRoom(Natural * 3 / 4);
        D.Label->SetCaption(Long);
        EXPECT_LE(D.Label->width(), Natural * 3 / 4);
    }
}

} // namespace
