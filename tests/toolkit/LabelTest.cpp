#include "Label.h"
#include "Look.h"

#include <QApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QColor Black(0, 0, 0), Lime(0, 255, 0), Maroon(128, 0, 0);

class CountingLabel : public TLabel {
public:
    using TLabel::TLabel;
    int Paints = 0;

protected:
    void paintEvent(QPaintEvent* Event) override
    {
        ++Paints;
        TLabel::paintEvent(Event);
    }
};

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
    D.Label->SetTextRoom(Room);
    EXPECT_LE(D.Label->width(), Room);
    EXPECT_GE(D.Label->width(), Room - 4) << "narrowed no further than needed";
    EXPECT_TRUE(HasTextIn(D.Label->grab().toImage(), Lime, D.Label->width() - 4, D.Label->width()))
        << "drawn whole, up to its end";

    D.Label->SetCaption("Title"); // fits: the label's own font again
    EXPECT_EQ(D.Label->width(), QFontMetrics(D.Label->font()).horizontalAdvance("Title"));
    D.Label->SetCaption(Long);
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
    QApplication::processEvents();

    Label->Paints = 0;
    Label->SetCaption("12:00:00");
    QApplication::processEvents();
    EXPECT_EQ(Label->Paints, 0);

    Label->SetCaption("12:00:01");
    QApplication::processEvents();
    EXPECT_GE(Label->Paints, 1);
}

} // namespace
