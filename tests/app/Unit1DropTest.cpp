// Files dropped on the main window, as synthetic drag events: a drop of local files opens the first
// one as if it had been confirmed in the dialog; anything else is refused.
#include "MainWindowFakes.h"
#include "Unit1.h"

#include <gtest/gtest.h>

namespace {

class FileDrop : public testing::Test {
protected:
    MciRecorder Mci;
    DialogFake Dialog;
    TagFiles Files;
    TComponent Owner{nullptr};
    TForm1* Form = new TForm1(&Owner);
};

TEST_F(FileDrop, ALocalFileOpensAsIfChosenInTheDialog)
{
    const std::string First = Files.Tagged("first song.mp3", {"Song", "Band", "Record", "2001", "Fine", 17});
    const std::string Second = Files.Tagged("second.mp3", {"Other", "", "", "", "", 0});
    EXPECT_TRUE(Form->acceptDrops());
    EXPECT_TRUE(DropOn(Form, {LocalUrl(First), LocalUrl(Second)}));

    const std::vector<Sent> Sent = Mci.Take();
    ASSERT_FALSE(Sent.empty());
    EXPECT_EQ(Sent.front().Command, uint32_t(MCI_OPEN));
    EXPECT_EQ(Sent.front().Element, First) << "the first file of the drop";
    EXPECT_EQ(Form->MediaPlayer1->FileName(), First);
    EXPECT_EQ(Form->title->Caption(), "Song");
    EXPECT_EQ(Form->genre->Caption(), "Genre:Rock");
    EXPECT_TRUE(Form->Timer1->Enabled());
    EXPECT_TRUE(Dialog.StartedWith.empty()) << "no dialog shows";

    // The dialog remembers the dropped file as its last name.
    EXPECT_EQ(Form->OpenDialog1->FileName(), First);
    Form->OpenClick(Form->Open);
    EXPECT_EQ(Dialog.StartedWith, std::vector<std::string>{First});
}

TEST_F(FileDrop, AnythingButLocalFilesIsRefused)
{
    const std::string Song = Files.Tagged("song.mp3", {"Song", "", "", "", "", 0});
    const QList<QUrl> Refused[] = {
        {QUrl("https://example.org/song.mp3")},
        {QUrl("ftp://example.org/song.mp3"), LocalUrl(Song)},
        {LocalUrl(Song), QUrl("sftp://host/song.mp3")},
        {},
    };
    for (const QList<QUrl>& Urls : Refused) {
        EXPECT_FALSE(TakesDrag(Form, Urls)) << Urls.value(0).toString().toStdString();
        EXPECT_FALSE(DropOn(Form, Urls)) << Urls.value(0).toString().toStdString();
    }
    EXPECT_TRUE(Mci.Take().empty());
    EXPECT_EQ(Form->title->Caption(), "Title");
    EXPECT_EQ(Form->OpenDialog1->FileName(), "");
}

TEST_F(FileDrop, AFileThatCannotBeOpenedFailsAsTheOpenCommandDoes)
{
    const std::string Bad = Files.Tagged("bad.mp3", {"Bad", "", "", "", "", 0});
    Mci.OpenResult = MCIERR_INVALID_FILE;
    char Text[4096] = {};
    ASSERT_TRUE(mciGetErrorString(MCIERR_INVALID_FILE, Text, sizeof Text));
    try {
        DropOn(Form, {LocalUrl(Bad)});
        ADD_FAILURE() << "no error";
    } catch (const EMCIDeviceError& Error) {
        EXPECT_EQ(Error.Message(), Text);
    }
    EXPECT_EQ(Form->title->Caption(), "Title");
    EXPECT_FALSE(Form->Timer1->Enabled());
    EXPECT_EQ(Form->OpenDialog1->FileName(), Bad) << "confirmed, then failed";

    Mci.OpenResult = 0;
    const std::string Missing = Files.Missing("missing.mp3");
    try {
        DropOn(Form, {LocalUrl(Missing)});
        ADD_FAILURE() << "no error";
    } catch (const Exception& Error) {
        EXPECT_EQ(Error.Message(), "Cannot open file " + Missing);
    }
}

} // namespace
