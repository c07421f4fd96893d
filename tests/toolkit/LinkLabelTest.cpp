// The link label driven through the window system's own mouse path (press, release, double click,
// moves), with the shell's open action replaced by a recorder.
#include "LinkLabel.h"

#include "Look.h"
#include "ShellOpen.h"

#include <QBitmap>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const QColor Maroon(128, 0, 0);
const QColor White(255, 255, 255);

// A link label in a shown window, with its two callbacks and the shell's open action writing to
// one list, so the order between them can be checked. Mouse input goes to the window and not to
// the label, leaving it to Qt to pick the receiver, the way real input is routed.
class LinkLabelTest : public testing::Test {
protected:
    void SetUp() override
    {
        PreviousEntry = SetShellOpenEntry([this](const std::string& Target) { Events.push_back("open " + Target); });
        Host.resize(300, 80);
        SetBackground(Host, Maroon);
        Link = new TLinkLabel(&Host);
        Link->move(10, 10);
        QFont Font = ToolkitFont("MS Sans Serif", 11);
        Font.setStyleStrategy(QFont::NoAntialias); // whole pixels in the text colour, to read the tint back
        Link->setFont(Font);
        SetBackground(*Link, Maroon);
        SetTextColor(*Link, White);
        Link->SetCaption("Email: orrelin@example.org");
        Link->SetLinkKind(lkMail);
        Link->SetAddress("orrelin@example.org");
        Link->OnClick = [this](TObject* Sender) { Events.push_back(Sender == Link ? "click" : "click?"); };
        Link->OnLinkExecuted = [this](TObject* Sender) { Events.push_back(Sender == Link ? "executed" : "executed?"); };
        Host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    }
    // The recorder holds this fixture's address, so it must not outlive the test.
    void TearDown() override { SetShellOpenEntry(PreviousEntry); }

    // Null until the host has a native window, which show() in SetUp brings about.
    QWindow* Window() { return Host.windowHandle(); }
    // The pointer enters the link from outside it (a move to where it already is would be no move).
    void PointerOntoLink()
    {
        QTest::mouseMove(Window(), OffLink());
        QTest::mouseMove(Window(), OnLink());
    }
    // The host is the window itself, so the label's geometry in its parent is already in window
    // coordinates.
    QPoint OnLink() const { return Link->geometry().center(); }
    QPoint OffLink() const { return QPoint(Link->geometry().right() + 40, Link->geometry().bottom() + 20); }
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> Targets;
        for (const std::string& Event : Events)
            if (Event.rfind("open ", 0) == 0)
                Targets.push_back(Event.substr(5));
        return Targets;
    }

    QWidget Host;
    TLinkLabel* Link = nullptr; // owned by Host
    std::vector<std::string> Events;
    TShellOpenEntry PreviousEntry;
};

// One row of the target table. Name becomes the test's suffix through the generator below, so
// names must be unique and made of letters, digits or underscores.
struct TTargetCase {
    const char* Name;
    TLinkKind Kind;
    std::string Address;
    bool Active;
    bool Enabled;
    std::vector<std::string> Events; // what one click leads to, in order
};

void PrintTo(const TTargetCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LinkLabelTargets : public LinkLabelTest, public testing::WithParamInterface<TTargetCase> {};

TEST_P(LinkLabelTargets, ClickFormsTheTarget)
{
    const TTargetCase& Case = GetParam();
    Link->SetLinkKind(Case.Kind);
    Link->SetAddress(Case.Address);
    Link->SetLinkActive(Case.Active);
    Link->setEnabled(Case.Enabled);

    QTest::mouseClick(Window(), Qt::LeftButton, {}, OnLink());

    // Comparing the whole list fixes the order too: click, then executed, then open. An empty
    // address or an inactive link stops after click, and a disabled label reports not even that.
    EXPECT_EQ(Events, Case.Events);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkLabelTargets,
    testing::Values(
        TTargetCase{"Mail", lkMail, "orrelin@example.org", true, true,
                    {"click", "executed", "open mailto:orrelin@example.org"}},
        TTargetCase{"WebPageUnchanged", lkWebPage, "https://example.org/orrelin/", true, true,
                    {"click", "executed", "open https://example.org/orrelin/"}},
        TTargetCase{"EmptyMail", lkMail, "", true, true, {"click"}},
        TTargetCase{"EmptyWebPage", lkWebPage, "", true, true, {"click"}},
        TTargetCase{"Inactive", lkMail, "orrelin@example.org", false, true, {"click"}},
        TTargetCase{"Disabled", lkMail, "orrelin@example.org", true, false, {}}),
    [](const testing::TestParamInfo<TTargetCase>& Info) { return Info.param.Name; });

struct TGestureCase {
    const char* Name;
    std::function<void(QWindow*, QPoint On, QPoint Off)> Gesture;
    int Opens;
};

void PrintTo(const TGestureCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LinkLabelGestures : public LinkLabelTest, public testing::WithParamInterface<TGestureCase> {};

TEST_P(LinkLabelGestures, OpensOnlyOnPressAndReleaseOverIt)
{
    GetParam().Gesture(Window(), OnLink(), OffLink());
    // Builds a list of Opens equal targets; 0 gives an empty one, so the gesture must not have
    // opened anything.
    EXPECT_EQ(Opened(), std::vector<std::string>(GetParam().Opens, "mailto:orrelin@example.org"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkLabelGestures,
    testing::Values(
        TGestureCase{"Click", [](QWindow* W, QPoint On, QPoint) { QTest::mouseClick(W, Qt::LeftButton, {}, On); }, 1},
        TGestureCase{"DoubleClickOpensOnce",
                     [](QWindow* W, QPoint On, QPoint) { QTest::mouseDClick(W, Qt::LeftButton, {}, On); }, 1},
        TGestureCase{"PressMoveOffRelease",
                     [](QWindow* W, QPoint On, QPoint Off) {
                         // Qt keeps sending moves and the release to the widget that took the
                         // press, so the label does see this release and must judge it by
                         // position.
                         QTest::mousePress(W, Qt::LeftButton, {}, On);
                         QTest::mouseMove(W, Off);
                         QTest::mouseRelease(W, Qt::LeftButton, {}, Off);
                     },
                     0},
        TGestureCase{"PressOffReleaseOn",
                     [](QWindow* W, QPoint On, QPoint Off) {
                         // Here the press goes to the host, and the release over the label follows
                         // it there.
                         QTest::mousePress(W, Qt::LeftButton, {}, Off);
                         QTest::mouseMove(W, On);
                         QTest::mouseRelease(W, Qt::LeftButton, {}, On);
                     },
                     0},
        TGestureCase{"RightButton", [](QWindow* W, QPoint On, QPoint) { QTest::mouseClick(W, Qt::RightButton, {}, On); },
                     0}),
    [](const testing::TestParamInfo<TGestureCase>& Info) { return Info.param.Name; });

// A channel c becomes 255 less 0.65 x (256 - c) rounded to a whole number, halves going to the
// even one. For white 0.65 rounds to 1, giving 254; for 128 the 83.2 rounds to 83, giving 172.
TEST(LinkHoverTint, LightensEachChannel)
{
    struct TCase {
        QColor In, Out;
    };
    const std::vector<TCase> Cases = {
        {White, QColor(254, 254, 254)},
        {Maroon, QColor(172, 89, 89)},           // 0.65 x 128 = 83.2, 0.65 x 256 = 166.4
        {QColor(246, 226, 0), QColor(249, 235, 89)}, // halves: 6.5 -> 6, 19.5 -> 20
    };
    for (const TCase& Case : Cases)
        EXPECT_EQ(LinkHoverTint(Case.In), Case.Out) << Case.In.name().toStdString();
}

// What the label draws: its brightest green level, and whether one row is text-coloured almost across.
struct TDrawn {
    int Brightest = 0;
    bool UnderlineRow = false; // a row of text colour across most of the label
};

// Counts on the fixture's look: the maroon ground has no green, and without smoothing a text pixel
// has the text colour exactly, so Brightest reads the text's tint and a plain equality test finds
// the underline.
TDrawn Draw(QWidget& Label, const QColor& Text)
{
    const QImage Image = Label.grab().toImage();
    TDrawn Drawn;
    for (int Y = 0; Y < Image.height(); ++Y) {
        int InRow = 0;
        for (int X = 0; X < Image.width(); ++X) {
            const QColor Pixel = Image.pixelColor(X, Y);
            Drawn.Brightest = std::max(Drawn.Brightest, Pixel.green());
            InRow += Pixel == Text;
        }
        // More than nine tenths of the row has to match, which an underline reaches while rows
        // through the letters, with the gaps between them, do not.
        Drawn.UnderlineRow |= InRow > Image.width() * 9 / 10;
    }
    return Drawn;
}

// PresetCursor runs before the pointer enters. The expected state after leaving has two parts, as
// a label without a cursor of its own must go back to having none and not be given an arrow.
struct THoverCase {
    const char* Name;
    std::function<void(QWidget&)> PresetCursor;
    bool OwnCursorAfter;
    Qt::CursorShape ShapeAfter;
};

void PrintTo(const THoverCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LinkLabelHover : public LinkLabelTest, public testing::WithParamInterface<THoverCase> {};

TEST_P(LinkLabelHover, EnteringShowsTheLinkLookAndLeavingRestoresTheOldOne)
{
    GetParam().PresetCursor(*Link);
    const QSize Size = Link->size();
    // The hover tint of white is a single step darker, 254 against 255, so the plain look is
    // pinned to 255 before the pointer moves.
    ASSERT_EQ(Draw(*Link, White).Brightest, 255);

    PointerOntoLink();
    // Enter events arrive through the event loop, so the test waits, for up to two seconds, before
    // reading the look.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Link->underMouse(); }, 2000));
    EXPECT_EQ(Link->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(Link->cursor().hotSpot(), QPoint(7, 1));
    EXPECT_EQ(Link->cursor().bitmap().size(), QSize(32, 32));
    const TDrawn Hovered = Draw(*Link, QColor(254, 254, 254));
    EXPECT_EQ(Hovered.Brightest, 254);
    EXPECT_TRUE(Hovered.UnderlineRow);
    EXPECT_EQ(Link->size(), Size);

    QTest::mouseMove(Window(), OffLink());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Link->underMouse(); }, 2000));
    // WA_SetCursor tells a cursor of the label's own from one taken from the parent, which the
    // shape alone can't.
    EXPECT_EQ(Link->testAttribute(Qt::WA_SetCursor), GetParam().OwnCursorAfter);
    EXPECT_EQ(Link->cursor().shape(), GetParam().ShapeAfter);
    const TDrawn Plain = Draw(*Link, White);
    EXPECT_EQ(Plain.Brightest, 255);
    EXPECT_FALSE(Plain.UnderlineRow);
    EXPECT_TRUE(Opened().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LinkLabelHover,
    testing::Values(THoverCase{"NoCursorOfItsOwn", [](QWidget&) {}, false, Qt::ArrowCursor},
                    THoverCase{"OwnCursor", [](QWidget& W) { W.setCursor(Qt::IBeamCursor); }, true, Qt::IBeamCursor}),
    [](const testing::TestParamInfo<THoverCase>& Info) { return Info.param.Name; });

TEST_F(LinkLabelTest, InactiveLinkKeepsItsLookUnderThePointer)
{
    Link->SetLinkActive(false);
    PointerOntoLink();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Link->underMouse(); }, 2000));
    // No link cursor and still 255: an inactive link does not take the hover tint, which would
    // read 254.
    EXPECT_FALSE(Link->testAttribute(Qt::WA_SetCursor));
    EXPECT_EQ(Draw(*Link, White).Brightest, 255);
}

} // namespace
