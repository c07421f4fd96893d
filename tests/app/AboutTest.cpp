// The About window offscreen: its design, showing and closing, keys, and what its links hand the shell.
#include "about.h"

#include "ProgramPicture.h"
#include "ShellOpen.h"
#include "Unit1.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const QColor Maroon(128, 0, 0), White(255, 255, 255);

// A left click at a point of a control (its middle by default), through the window system's mouse path.
void ClickOn(QWidget* Control, QPoint At = {-1, -1})
{
    // The point (-1, -1) lies outside any control's own area, so it can stand for "no point
    // given".
    if (At == QPoint(-1, -1))
        At = Control->rect().center();
    // The click goes to the native window, which takes window coordinates, hence the mapping from
    // the control. The window must have been shown first, since a widget has no window handle
    // before it gets a native window.
    QTest::mouseClick(Control->window()->windowHandle(), Qt::LeftButton, {}, Control->mapTo(Control->window(), At));
}

// Gives each test a new About window under its own owner and replaces the shell entry with a
// recorder, so a clicked link ends up in Opened and not in the desktop's browser or mail program.
class AboutTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The recorder captures this fixture, so the previous entry is kept and must be put back
        // before the fixture is destroyed.
        PreviousEntry = SetShellOpenEntry([this](const std::string& Target) { Opened.push_back(Target); });
        AboutBox = new TAboutBox(&Owner);
    }
    void TearDown() override
    {
        SetShellOpenEntry(PreviousEntry);
        // Owner destroys the window only after this function has run; clearing the global pointer
        // here keeps it from outliving the window.
        AboutBox = nullptr;
    }

    // Tests that click, grab pixels or read the frame call this first, because they need a native
    // window that is already exposed.
    void ShowAndWait()
    {
        AboutBox->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(AboutBox));
    }
    TComponent Owner{nullptr}; // destroys the window
    std::vector<std::string> Opened;
    TShellOpenEntry PreviousEntry;
};

TEST_F(AboutTest, WindowAsDesigned)
{
    const TAboutBox& A = *AboutBox;
    EXPECT_EQ(A.Owner(), &Owner);
    EXPECT_FALSE(A.isVisible());
    EXPECT_EQ(A.windowTitle(), "About");
    EXPECT_EQ(A.size(), QSize(298, 213));
    // Equal minimum and maximum sizes are what stop the user from resizing the window.
    EXPECT_EQ(A.minimumSize(), A.maximumSize());
    const Qt::WindowFlags Flags = A.windowFlags();
    EXPECT_TRUE(Flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(Flags & Qt::WindowSystemMenuHint);
    // The two hints are joined before the test, so either one alone makes it fail.
    EXPECT_FALSE(Flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(A.palette().color(QPalette::Window), Maroon);
    EXPECT_EQ(A.font().pixelSize(), 11);
    // Image comparison also looks at the pixel format, so both sides are brought to the same one,
    // which leaves only the colours to differ.
    EXPECT_EQ(A.windowIcon().pixmap(32).toImage().convertToFormat(QImage::Format_RGB32),
              OrrelinPicture().convertToFormat(QImage::Format_RGB32));
}

TEST_F(AboutTest, ControlsAsDesigned)
{
    const TAboutBox& A = *AboutBox;
    struct TPlace {
        const char* Name;
        QWidget* Control;
        QWidget* Parent;
        QRect Bounds; // an empty size: the label sizes itself to its text
    };
    const std::vector<TPlace> Places = {
        {"VogColorButton3", A.VogColorButton3, AboutBox, {112, 176, 81, 25}},
        {"Panel1", A.Panel1, AboutBox, {8, 8, 281, 161}},
        {"ProgramIcon", A.ProgramIcon, A.Panel1, {8, 8, 65, 57}},
        {"ProductName", A.ProductName, A.Panel1, {88, 16, 0, 0}},
        {"Version", A.Version, A.Panel1, {88, 40, 0, 0}},
        {"Copyright", A.Copyright, A.Panel1, {8, 80, 0, 0}},
        {"VogLabel1", A.VogLabel1, A.Panel1, {8, 128, 0, 0}},
        {"VogLabel2", A.VogLabel2, A.Panel1, {8, 104, 0, 0}},
    };
    // Positions are relative to the parent: ProgramIcon at (8, 8) inside Panel1, itself at (8, 8),
    // appears at (16, 16) in the window.
    for (const TPlace& P : Places) {
        SCOPED_TRACE(P.Name);
        EXPECT_EQ(P.Control->parentWidget(), P.Parent);
        EXPECT_EQ(P.Control->pos(), P.Bounds.topLeft());
        // Labels listed with a 0 by 0 size have only their parent and position checked here; their
        // real size is compared with their text further down.
        if (!P.Bounds.size().isEmpty()) {
            EXPECT_EQ(P.Control->size(), P.Bounds.size());
        }
    }
    // Created in the table's order, so later ones are drawn on top.
    EXPECT_LT(AboutBox->children().indexOf(A.VogColorButton3), AboutBox->children().indexOf(A.Panel1));

    struct TText {
        const char* Name;
        TLabel* Control;
        std::string Caption;
        int PixelHeight;
        bool Styled; // bold, italic, underlined
    };
    const std::vector<TText> Texts = {
        {"ProductName", A.ProductName, "Orrelin", 13, true},
        {"Version", A.Version, "Version 1", 11, false},
        {"Copyright", A.Copyright, "Copyright \xC2\xA9 2026 the Orrelin authors", 11, false},
        {"VogLabel1", A.VogLabel1, "Internet: https://example.org/orrelin/", 11, false},
        {"VogLabel2", A.VogLabel2, "Email: orrelin@example.org", 11, false},
    };
    for (const TText& T : Texts) {
        SCOPED_TRACE(T.Name);
        EXPECT_EQ(T.Control->Caption(), T.Caption);
        EXPECT_EQ(T.Control->palette().color(QPalette::WindowText), White);
        EXPECT_EQ(T.Control->palette().color(QPalette::Window), Maroon);
        EXPECT_EQ(T.Control->font().pixelSize(), T.PixelHeight);
        EXPECT_EQ(T.Control->font().bold(), T.Styled);
        EXPECT_EQ(T.Control->font().italic(), T.Styled);
        EXPECT_EQ(T.Control->font().underline(), T.Styled);
        EXPECT_EQ(T.Control->size(), QSize(QFontMetrics(T.Control->font()).horizontalAdvance(
                                               QString::fromUtf8(T.Caption)),
                                           QFontMetrics(T.Control->font()).height()));
    }

    EXPECT_EQ(A.VogColorButton3->Caption(), "OK");
    EXPECT_EQ(A.Panel1->Caption(), "");
    EXPECT_EQ(A.Panel1->BevelOuter(), bvLowered);
    EXPECT_EQ(A.Panel1->BevelInner(), bvRaised);
    EXPECT_EQ(A.Panel1->palette().color(QPalette::Window), Maroon);
    EXPECT_TRUE(A.ProgramIcon->Stretch());
    EXPECT_EQ(A.VogLabel1->LinkKind(), lkWebPage);
    EXPECT_EQ(A.VogLabel2->LinkKind(), lkMail);
    EXPECT_TRUE(A.VogLabel1->LinkActive());
    EXPECT_TRUE(A.VogLabel2->LinkActive());
}

TEST_F(AboutTest, PictureDrawnStretchedOverTheWholeImage)
{
    ShowAndWait();
    const QImage Drawn = AboutBox->ProgramIcon->grab().toImage();
    const QImage Picture = OrrelinPicture();
    // The sample points below are pixel positions in a 65 by 57 image, so another size would make
    // them meaningless and ends the test here.
    ASSERT_EQ(Drawn.size(), QSize(65, 57));
    // Corners map onto corners and an inner point onto its share of the picture: stretched, not centred or tiled.
    const struct {
        // The picture is 32 pixels a side, and a drawn pixel takes its colour from where its
        // centre falls. For the inner point, 20.5 * 32 / 65 is about 10.1 and 23.5 * 32 / 57 about
        // 13.2, which gives (10, 13).
        QPoint In, From;
    } Samples[] = {{{0, 0}, {0, 0}}, {{64, 56}, {31, 31}}, {{64, 0}, {31, 0}}, {{20, 23}, {10, 13}}};
    for (const auto& S : Samples)
        EXPECT_EQ(Drawn.pixelColor(S.In), Picture.pixelColor(S.From)) << S.In.x() << "," << S.In.y();
}

TEST_F(AboutTest, FirstShowingCentresLaterShowingsKeepThePlace)
{
    ShowAndWait();
    const QRect Screen = AboutBox->screen()->geometry();
    const QSize Outer = AboutBox->frameGeometry().size();
    // Centring counts the frame as well as the client area, and halves are rounded down: an 800 by
    // 800 screen and an outer size of 298 by 213 give (251, 293).
    EXPECT_EQ(AboutBox->frameGeometry().topLeft(),
              QPoint((Screen.width() - Outer.width()) / 2, (Screen.height() - Outer.height()) / 2));

    AboutBox->move(40, 30); // where the user dragged it
    ClickOn(AboutBox->VogColorButton3);
    ASSERT_FALSE(AboutBox->isVisible());
    ShowAndWait();
    EXPECT_EQ(AboutBox->pos(), QPoint(40, 30));
    // The click that hid the window must not leave the button looking pressed at the next showing.
    EXPECT_FALSE(AboutBox->VogColorButton3->Down());
}

// One way of closing the window, with the name that labels it in the test's output.
struct TCloseCase {
    const char* Name;
    std::function<void(TAboutBox&)> Close;
};

// The test framework finds this by argument-dependent lookup, so it must stay in the namespace of
// TCloseCase; without it a failing case would be printed as raw bytes.
void PrintTo(const TCloseCase& Case, std::ostream* Out) { *Out << Case.Name; }

class AboutClosing : public AboutTest, public testing::WithParamInterface<TCloseCase> {};

TEST_P(AboutClosing, HidesAndNeverDestroys)
{
    ShowAndWait();
    // These pointers turn null when their object is destroyed, so the test can detect a
    // destruction without touching freed memory.
    QPointer<TAboutBox> Window = AboutBox;
    QPointer<TLinkLabel> Link = AboutBox->VogLabel2;

    GetParam().Close(*AboutBox);

    // Window is tested before it is used, so a destroyed window ends the wait and the assertion
    // below reports it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Window || !Window->isVisible(); }, 2000));
    // A window closed through deleteLater would still be alive at this point; running the pending
    // deletions now makes such a destruction visible to the checks that follow.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Window);
    EXPECT_TRUE(Link);
    EXPECT_EQ(Owner.ComponentCount(), 1);
    ShowAndWait();
    EXPECT_TRUE(Window->isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Table, AboutClosing,
    testing::Values(TCloseCase{"OkButton", [](TAboutBox& A) { ClickOn(A.VogColorButton3); }},
                    // The close box, the system menu's Close and Alt+F4 all reach the program as the window
                    // system's request to close the window.
                    TCloseCase{"CloseRequest",
                               [](TAboutBox& A) {
                                   QCloseEvent Request;
                                   QCoreApplication::sendEvent(A.windowHandle(), &Request);
                               }}),
    [](const testing::TestParamInfo<TCloseCase>& Info) { return Info.param.Name; });

TEST_F(AboutTest, OkPressedAndReleasedElsewhereLeavesTheWindowShown)
{
    ShowAndWait();
    QWindow* Window = AboutBox->windowHandle();
    // The button's parent is the window itself, so its geometry is already in window coordinates:
    // the centre is (152, 188).
    const QPoint On = AboutBox->VogColorButton3->geometry().center();
    // Left of the button, which starts at x 112, and below the panel, which ends at y 168, so the
    // release lands on neither.
    const QPoint Off(10, 200);
    QTest::mousePress(Window, Qt::LeftButton, {}, On);
    QTest::mouseMove(Window, Off);
    QTest::mouseRelease(Window, Qt::LeftButton, {}, Off);
    EXPECT_TRUE(AboutBox->isVisible());
}

TEST_F(AboutTest, EnterAndEscapeDoNothing)
{
    ShowAndWait();
    // Return and Enter are separate keys, the main one and the keypad's. Space is included because
    // it would press a button that holds the focus.
    for (Qt::Key Key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Space}) {
        QTest::keyClick(AboutBox->windowHandle(), Key);
        EXPECT_TRUE(AboutBox->isVisible()) << Key;
    }
    EXPECT_TRUE(Opened.empty());
}

TEST_F(AboutTest, LinksHandTheShellTheirTargets)
{
    ShowAndWait();
    const struct {
        TLinkLabel* Link;
        std::string Target;
    } Cases[] = {
        {AboutBox->VogLabel2, "mailto:orrelin@example.org"},
        {AboutBox->VogLabel1, "https://example.org/orrelin/"},
    };
    for (const auto& Case : Cases) {
        // Emptied for each link, so the comparison below demands exactly one target; a click that
        // opened its link twice would fail.
        Opened.clear();
        // For VogLabel2 this is (20, 116) in the window: the panel's (8, 8), the label's (8, 104)
        // and the point's (4, 4) added up.
        ClickOn(Case.Link, {4, 4});
        EXPECT_EQ(Opened, std::vector<std::string>{Case.Target});
    }
    EXPECT_TRUE(AboutBox->isVisible());
}

TEST_F(AboutTest, AboutCommandShowsTheOneWindowAndBringsItToTheFront)
{
    TForm1* Main = new TForm1(&Owner);
    Main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Main));
    // The second press comes while the About window is already showing, and must neither hide it
    // nor create another.
    for (int Press = 0; Press < 2; ++Press) {
        ClickOn(Main->VogColorButton3);
        EXPECT_TRUE(AboutBox->isVisible());
    }
    // The main window and the About window; a second About window under the same owner would make
    // three.
    EXPECT_EQ(Owner.ComponentCount(), 2);
    EXPECT_TRUE(Main->isVisible());
}

} // namespace
