// The desktop's launchers (org.freedesktop.Application), called through QtDBus as a file manager's
// Open With calls them.
#include "FileUri.h"
#include "WindowOnABus.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <optional>

namespace {

const QString Service = QStringLiteral("io.github.orrelin.Orrelin");
const QString Path = QStringLiteral("/io/github/orrelin/Orrelin");
const QString Interface = QStringLiteral("org.freedesktop.Application");

class Launchers : public WindowOnABus {
protected:
    static QDBusMessage Message(const QString& Method, const QVariantList& Arguments)
    {
        QDBusMessage Message = QDBusMessage::createMethodCall(Service, Path, Interface, Method);
        Message.setArguments(Arguments);
        return Message;
    }
    // A call as the launcher makes it, with the platform data GIO sends; the event loop runs meanwhile.
    QDBusMessage Open(const QStringList& Uris)
    {
        const QDBusMessage Reply = Client.call(Message("Open", {Uris, PlatformData}), QDBus::BlockWithGui);
        WaitFor([] { return false; }, 50); // the open runs once the reply has gone
        return Reply;
    }
    std::string Song(const std::string& Name, const char* Title)
    {
        return WindowOnABus::Song(Name, 1, TagTexts{Title, "", "", "", "", 0});
    }

    const QVariantMap PlatformData{{"desktop-startup-id", "orrelin-test_TIME0"}, {"activation-token", "token"}};
};

TEST_F(Launchers, OpenTakesTheFirstLocalFileAsIfChosenInTheDialog)
{
    const std::string Spaced = Song("my song 100%.mp3", "Spaced");
    const std::string Latin1 = Song("caf\xe9.mp3", "Latin");
    const std::string Second = Song("second.mp3", "Second");
    const QString Web = QStringLiteral("https://example.org/song.mp3");
    const struct {
        const char* Case;
        QStringList Uris;
        std::optional<std::string> Opens; // none: refused, and nothing changes
        const char* Title;
    } Cases[] = {
        {"percent escapes", {QString::fromStdString(FileUri(Spaced))}, Spaced, "Spaced"},
        {"a Latin-1 byte", {QString::fromStdString(FileUri(Latin1))}, Latin1, "Latin"},
        {"several", {Web, QString::fromStdString(FileUri(Second)), QString::fromStdString(FileUri(Spaced))}, Second, "Second"},
        {"none local", {Web, QStringLiteral("file://elsewhere/") + QString::fromStdString(Spaced)}, std::nullopt, "Second"},
        {"an empty list", {}, std::nullopt, "Second"},
    };
    for (const auto& C : Cases) {
        const QDBusMessage Reply = Open(C.Uris);
        if (C.Opens) {
            EXPECT_EQ(Reply.type(), QDBusMessage::ReplyMessage) << C.Case << ": " << Reply.errorMessage().toStdString();
            EXPECT_EQ(Form->MediaPlayer1->FileName(), *C.Opens) << C.Case;
            EXPECT_EQ(Form->OpenDialog1->FileName(), *C.Opens) << C.Case;
            EXPECT_TRUE(Form->isVisible()) << C.Case << ": the window comes up";
        } else {
            EXPECT_EQ(Reply.errorName(), "org.freedesktop.DBus.Error.InvalidArgs") << C.Case;
            EXPECT_EQ(Form->MediaPlayer1->FileName(), Second) << C.Case;
        }
        EXPECT_EQ(Form->title->Caption(), C.Title) << C.Case;
    }
    EXPECT_TRUE(Form->Timer1->Enabled());
    EXPECT_TRUE(Boxes.empty());
}

// The steps run from the event loop once the call is answered: their failure reaches the
// application's error display from there (here, this test), and the caller has had its answer.
TEST_F(Launchers, AFailingOpenFailsInTheProgramAndTheCallerHasItsAnswer)
{
    const std::string Here = Fixtures.Write("here.mp3", "");
    const std::string Missing = Here.substr(0, Here.rfind('/')) + "/gone.mp3";
    QDBusPendingCall Pending = Client.asyncCall(Message("Open", {QStringList{QString::fromStdString(FileUri(Missing))}, PlatformData}));
    std::string Failure;
    try {
        WaitFor([] { return false; }, 5000);
    } catch (const Exception& Error) {
        Failure = Error.Message();
    }
    EXPECT_EQ(Failure, "The file cannot be found. Check its name and folder.");
    ASSERT_TRUE(WaitFor([&] { return Pending.isFinished(); }, 5000)) << "the caller waits";
    EXPECT_FALSE(Pending.isError()) << Pending.error().message().toStdString();
    EXPECT_EQ(Form->OpenDialog1->FileName(), Missing) << "confirmed, then failed";
}

TEST_F(Launchers, WhileAModalWindowIsUpOpenIsRefusedAndNothingChanges)
{
    const std::string File = Song("song.mp3", "Song");
    auto* Box = new QMessageBox(QMessageBox::Critical, "Orrelin", "Waiting", QMessageBox::Ok, Form);
    Box->setWindowModality(Qt::ApplicationModal);
    Box->show();
    const QDBusMessage Refused = Open({QString::fromStdString(FileUri(File))});
    EXPECT_EQ(Refused.errorName(), "org.freedesktop.DBus.Error.Failed");
    EXPECT_EQ(Form->MediaPlayer1->FileName(), "");
    EXPECT_EQ(Form->title->Caption(), "Title");

    delete Box;
    EXPECT_EQ(Open({QString::fromStdString(FileUri(File))}).type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(Form->title->Caption(), "Song");
}

TEST_F(Launchers, ActivateRaisesTheWindowAndThereAreNoActions)
{
    EXPECT_FALSE(Form->isVisible());
    EXPECT_EQ(Client.call(Message("Activate", {PlatformData}), QDBus::BlockWithGui).type(), QDBusMessage::ReplyMessage);
    EXPECT_TRUE(Form->isVisible());

    const QDBusMessage Refused = Client.call(Message("ActivateAction", {QStringLiteral("quit"), QVariantList{}, PlatformData}), QDBus::BlockWithGui);
    EXPECT_EQ(Refused.errorName(), "org.freedesktop.DBus.Error.NotSupported");
}

} // namespace
