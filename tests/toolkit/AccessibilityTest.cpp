// What a screen reader learns of the toolkit's controls through Qt's accessibility framework: roles,
// names from the captions, the track bar's range and value, the press actions. (Offscreen, Qt has no
// accessibility bridge and sends no change events: the end-to-end run over AT-SPI hears those.)
#include "Accessibility.h"
#include "ColorButton.h"
#include "Form.h"
#include "Label.h"
#include "LinkLabel.h"
#include "ShellOpen.h"
#include "TrackBar.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class AccessibilityTest : public testing::Test {
protected:
    void SetUp() override
    {
        InstallAccessibility();
        PreviousShell = SetShellOpenEntry([this](const std::string& Target) { Opened.push_back(Target); });
    }
    void TearDown() override { SetShellOpenEntry(PreviousShell); }

    static QAccessibleInterface* Of(QObject* Object)
    {
        QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Object);
        EXPECT_NE(Interface, nullptr);
        return Interface;
    }

    QWidget Host;
    std::vector<std::string> Opened;

private:
    TShellOpenEntry PreviousShell;
};

TEST_F(AccessibilityTest, ColourButtonIsAPushButtonNamedByItsCaptionThatCanBePressed)
{
    auto* Button = new TColorButton(&Host);
    Button->SetCaption("Play");
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };

    QAccessibleInterface* Interface = Of(Button);
    EXPECT_EQ(Interface->role(), QAccessible::Button);
    EXPECT_EQ(Interface->text(QAccessible::Name), "Play");
    QAccessibleActionInterface* Actions = Interface->actionInterface();
    ASSERT_NE(Actions, nullptr);
    EXPECT_EQ(Actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});

    Actions->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(Clicks, 0); // from the event loop, not inside the screen reader's request
    QCoreApplication::processEvents();
    EXPECT_EQ(Clicks, 1);

    Button->SetCaption("Stop");
    EXPECT_EQ(Interface->text(QAccessible::Name), "Stop");
}

TEST_F(AccessibilityTest, TrackBarIsASliderWithItsRangeAndValueThatAScreenReaderCanSet)
{
    auto* Bar = new TTrackBar(&Host);
    Bar->SetMax(99999);
    Bar->SetPosition(500);
    int Changes = 0;
    Bar->OnChange = [&](TObject*) { ++Changes; };

    QAccessibleInterface* Interface = Of(Bar);
    EXPECT_EQ(Interface->role(), QAccessible::Slider);
    QAccessibleValueInterface* Value = Interface->valueInterface();
    ASSERT_NE(Value, nullptr);
    EXPECT_EQ(Value->minimumValue(), 0);
    EXPECT_EQ(Value->maximumValue(), 99999);
    EXPECT_EQ(Value->currentValue(), 500);

    Bar->SetPosition(501); // a poll's move, too small to move the thumb, is still a new value
    EXPECT_EQ(Value->currentValue(), 501);
    EXPECT_EQ(Changes, 0) << "a move from code is no user's";

    // The screen reader's move is the user's own: it reports a change, as a drag does.
    Value->setCurrentValue(70000);
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar->Position(), 70000);
    EXPECT_EQ(Changes, 1);
    Value->setCurrentValue(200000);
    QCoreApplication::processEvents();
    EXPECT_EQ(Value->currentValue(), 99999) << "clamped into the range";
}

TEST_F(AccessibilityTest, LabelsAreStaticTextNamedByTheirCaptions)
{
    auto* Label = new TLabel(&Host);
    Label->SetCaption("Caf\xE9"); // 8-bit text, taken as Windows-1252
    QAccessibleInterface* Interface = Of(Label);
    EXPECT_EQ(Interface->role(), QAccessible::StaticText);
    EXPECT_EQ(Interface->text(QAccessible::Name), QString::fromUtf8("Café"));
    Label->SetCaption("12:58:58 PM");
    EXPECT_EQ(Interface->text(QAccessible::Name), "12:58:58 PM");
}

TEST_F(AccessibilityTest, LinkLabelsAreLinksThatCanBeFollowed)
{
    auto* Link = new TLinkLabel(&Host);
    Link->SetCaption("Email: orrelin@example.org");
    Link->SetLinkKind(lkMail);
    Link->SetAddress("orrelin@example.org");

    QAccessibleInterface* Interface = Of(Link);
    EXPECT_EQ(Interface->role(), QAccessible::Link);
    EXPECT_EQ(Interface->text(QAccessible::Name), "Email: orrelin@example.org");
    EXPECT_TRUE(Interface->state().linked);
    ASSERT_NE(Interface->actionInterface(), nullptr);
    Interface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCoreApplication::processEvents();
    EXPECT_EQ(Opened, std::vector<std::string>{"mailto:orrelin@example.org"});

    Link->SetLinkActive(false);
    EXPECT_FALSE(Interface->state().linked);
}

TEST_F(AccessibilityTest, FormsAreWindowsNamedByTheirCaptions)
{
    TComponent Owner(nullptr);
    auto* Form = new TForm(&Owner);
    Form->SetCaption("About");
    QAccessibleInterface* Interface = Of(Form);
    EXPECT_EQ(Interface->role(), QAccessible::Window);
    EXPECT_EQ(Interface->text(QAccessible::Name), "About");

    // Its controls are its children, each with its own interface.
    auto* Button = new TColorButton(Form);
    Button->SetCaption("OK");
    ASSERT_EQ(Interface->childCount(), 1);
    EXPECT_EQ(Interface->child(0)->text(QAccessible::Name), "OK");
    EXPECT_EQ(Interface->child(0)->role(), QAccessible::Button);
}

TEST_F(AccessibilityTest, APressForAButtonDestroyedBeforeTheEventLoopRunsClicksNothing)
{
    auto* Button = new TColorButton(&Host);
    int Clicks = 0;
    Button->OnClick = [&](TObject*) { ++Clicks; };
    Of(Button)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    delete Button;
    QCoreApplication::processEvents();
    EXPECT_EQ(Clicks, 0);
}

// As with the mouse, a modal window keeps a screen reader's presses and moves from the windows it
// blocks: a second press on a button that opened a dialog, while the dialog is up, opens none.
TEST_F(AccessibilityTest, PressesAndMovesDoNothingWhileAModalWindowBlocksTheirControl)
{
    Host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Host));
    auto* Bar = new TTrackBar(&Host);
    Bar->SetMax(100);
    auto* Open = new TColorButton(&Host);
    int Dialogs = 0, InsideClicks = 0, Changes = 0;
    Bar->OnChange = [&](TObject*) { ++Changes; };
    Open->OnClick = [&](TObject*) {
        ++Dialogs;
        QDialog Dialog(&Host);
        auto* Inside = new TColorButton(&Dialog);
        Inside->OnClick = [&](TObject*) {
            ++InsideClicks;
            Dialog.accept();
        };
        // Runs once the dialog is up and modal, within its loop; a second dialog closes itself.
        QTimer::singleShot(0, &Dialog, [&] {
            if (Dialogs > 1)
                return Dialog.reject();
            Of(Open)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            Of(Bar)->valueInterface()->setCurrentValue(60);
            Of(Inside)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        });
        Dialog.exec();
    };

    Of(Open)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_TRUE(QTest::qWaitFor([&] { return InsideClicks == 1; }, 5000)) << "the dialog's own button was not pressed";
    QCoreApplication::processEvents();
    EXPECT_EQ(Dialogs, 1);
    EXPECT_EQ(Bar->Position(), 0);
    EXPECT_EQ(Changes, 0);

    Of(Bar)->valueInterface()->setCurrentValue(60); // the dialog gone, the window answers again
    QCoreApplication::processEvents();
    EXPECT_EQ(Bar->Position(), 60);
    EXPECT_EQ(Changes, 1);
}

} // namespace
