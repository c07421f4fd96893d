#include "OpenDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Qt reads where user settings live once; point it at a folder of the test's own before it does.
const QString ConfigHome = [] {
    const QString Home = QDir::tempPath() + "/orrelin-open-dialog-config-" + QString::number(getpid());
    setenv("XDG_CONFIG_HOME", QFile::encodeName(Home).constData(), 1);
    return Home;
}();

// Puts a test's run in place of the modal one for the test's lifetime.
class ScopedRun {
public:
    explicit ScopedRun(TOpenDialogRun Run) : FPrevious(TOpenDialog::SetRun(std::move(Run))) {}
    ~ScopedRun() { TOpenDialog::SetRun(std::move(FPrevious)); }

private:
    TOpenDialogRun FPrevious;
};

QLineEdit* NameBox(QFileDialog& Dialog) { return Dialog.findChild<QLineEdit*>("fileNameEdit"); }

// Types a name into the shown dialog's name box and presses its Open button, as a user would.
bool TypeAndAccept(QFileDialog& Dialog, const QString& Name)
{
    auto* Buttons = Dialog.findChild<QDialogButtonBox*>("buttonBox");
    if (!NameBox(Dialog) || !Buttons || !Buttons->button(QDialogButtonBox::Open))
        return false;
    Dialog.show();
    Dialog.activateWindow();
    if (!QTest::qWaitForWindowActive(&Dialog))
        return false;
    NameBox(Dialog)->setFocus();
    NameBox(Dialog)->selectAll();
    QTest::keyClicks(NameBox(Dialog), Name);
    Buttons->button(QDialogButtonBox::Open)->click();
    return Dialog.result() == QDialog::Accepted;
}

std::string Bytes(const QString& Name) { return QFile::encodeName(Name).toStdString(); }

void MakeFile(const QString& Name)
{
    QFile File(Name);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
}

// A window that is also a component, as the forms that own the dialog are.
class TOwnerWindow : public QWidget, public TComponent {
public:
    TOwnerWindow() : TComponent(nullptr) {}
};

} // namespace

struct TFilterCase {
    const char* Filter;
    std::vector<QString> Shown; // the dialog's filter entries
    QString Selected;           // the first entry, shown without its patterns
};
void PrintTo(const TFilterCase& Case, std::ostream* Out) { *Out << '"' << Case.Filter << '"'; }

class OpenDialogFilters : public testing::TestWithParam<TFilterCase> {};

TEST_P(OpenDialogFilters, BecomeTheDialogsEntriesWithTheFirstSelected)
{
    TOpenDialog Dialog(nullptr);
    Dialog.SetFilter(GetParam().Filter);
    QStringList Shown;
    QString Selected;
    ScopedRun Run([&](QFileDialog& D) {
        Shown = D.nameFilters();
        Selected = D.selectedNameFilter();
        return false;
    });
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Shown, QStringList(GetParam().Shown.begin(), GetParam().Shown.end()));
    EXPECT_EQ(Selected, GetParam().Selected);
}

INSTANTIATE_TEST_SUITE_P(OpenDialog, OpenDialogFilters,
    testing::Values(TFilterCase{"MP3 Audio Files|*.mp3", {"MP3 Audio Files (*.mp3)"}, "MP3 Audio Files"},
        TFilterCase{"Text|*.txt;*.log|All|*", {"Text (*.txt *.log)", "All (*)"}, "Text"},
        TFilterCase{"Songs|*.mp3|Dangling", {"Songs (*.mp3)"}, "Songs"}));

// The first run starts empty; each later run starts with the last confirmed name, in its folder,
// and a cancelled run keeps it.
TEST(OpenDialog, StartsWithTheLastConfirmedNameAndCancelKeepsIt)
{
    QTemporaryDir Folder;
    const QString Song = Folder.filePath("song.mp3");
    MakeFile(Song);
    TOpenDialog Dialog(nullptr);
    Dialog.SetFilter("MP3 Audio Files|*.mp3");
    {
        ScopedRun Run([&](QFileDialog& D) {
            EXPECT_EQ(NameBox(D)->text(), "");
            D.selectFile(Song);
            return true;
        });
        ASSERT_TRUE(Dialog.Execute());
    }
    EXPECT_EQ(Dialog.FileName(), Bytes(Song));

    QString StartFolder, StartName;
    QStringList Offered;
    ScopedRun Run([&](QFileDialog& D) {
        StartFolder = D.directory().absolutePath();
        StartName = NameBox(D)->text();
        Offered = D.selectedFiles();
        NameBox(D)->setText("other.mp3");
        return false;
    });
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(StartFolder, QDir(Folder.path()).absolutePath());
    EXPECT_EQ(StartName, "song.mp3");
    EXPECT_EQ(Offered, QStringList{Song});
    EXPECT_EQ(Dialog.FileName(), Bytes(Song));
}

struct TTypedCase {
    const char* Typed;    // relative to the dialog's folder unless absolute
    const char* Returned; // relative to that folder
};
void PrintTo(const TTypedCase& Case, std::ostream* Out) { *Out << '"' << Case.Typed << '"'; }

class OpenDialogTypedNames : public testing::TestWithParam<TTypedCase> {};

// Names that do not exist pass unchanged: no existence test and no extension added.
TEST_P(OpenDialogTypedNames, AreReturnedUnchanged)
{
    QTemporaryDir Folder;
    MakeFile(Folder.filePath("song.mp3"));
    TOpenDialog Dialog(nullptr);
    Dialog.SetFilter("MP3 Audio Files|*.mp3");
    Dialog.SetFileName(Bytes(Folder.filePath("song.mp3")));
    const QString Typed = QString(GetParam().Typed).replace("$DIR", Folder.path());
    ScopedRun Run([&](QFileDialog& D) { return TypeAndAccept(D, Typed); });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Dialog.FileName(), Bytes(Folder.filePath(GetParam().Returned)));
}

INSTANTIATE_TEST_SUITE_P(OpenDialog, OpenDialogTypedNames,
    testing::Values(TTypedCase{"$DIR/missing.mp3", "missing.mp3"}, TTypedCase{"untitled", "untitled"},
        TTypedCase{"no folder/track.mp3", "no folder/track.mp3"}, TTypedCase{"song.mp3", "song.mp3"}));

// The dialog belongs to its owner's window, keeps every window of the program from input, and sits
// centred on that window's screen with a third of the free height above it.
TEST(OpenDialog, IsModalToTheApplicationAndPlacedOnTheOwnersScreen)
{
    TOwnerWindow Owner;
    Owner.setGeometry(192, 114, 284, 170);
    Owner.show();
    auto* Dialog = new TOpenDialog(&Owner);
    QWidget* Parent = nullptr;
    Qt::WindowModality Modality = Qt::NonModal;
    QRect Placed;
    ScopedRun Run([&](QFileDialog& D) {
        Parent = D.parentWidget();
        Modality = D.windowModality();
        Placed = D.geometry();
        return false;
    });
    EXPECT_FALSE(Dialog->Execute());
    EXPECT_EQ(Parent, &Owner);
    EXPECT_EQ(Modality, Qt::ApplicationModal);
    const QRect Free = Owner.screen()->availableGeometry();
    EXPECT_NEAR(Placed.center().x(), Free.center().x(), 1);
    EXPECT_NEAR(Placed.top() - Free.top(), (Free.height() - Placed.height()) / 3, 1);
}

// The player writes no files: Qt's file dialog must not leave its history in the user's settings.
TEST(OpenDialog, LeavesNoSettingsBehind)
{
    QTemporaryDir Folder;
    {
        TOpenDialog Dialog(nullptr);
        ScopedRun Run([&](QFileDialog& D) { return TypeAndAccept(D, Folder.filePath("a.mp3")); });
        ASSERT_TRUE(Dialog.Execute());
    }
    EXPECT_FALSE(QDir(ConfigHome).exists()) << ConfigHome.toStdString();
    QDir(ConfigHome).removeRecursively();
}
