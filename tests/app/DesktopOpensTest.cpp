// Opens from the desktop never nest: a burst of them (MPRIS OpenUri, org.freedesktop.Application's
// Open, sent at once on one connection as a media panel or a file manager may) runs one open, and a
// failing one leaves a single error box; while it is up a drop is refused too. Once it is answered,
// the next open works.
#include "FileUri.h"
#include "WindowOnABus.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QElapsedTimer>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

struct Method {
    const char* Name;
    QString Service, Path, Interface, Member;
    QVariantList (*Arguments)(const QString& Uri);
};

const Method MprisOpenUri{"OpenUri", "org.mpris.MediaPlayer2.orrelin", "/org/mpris/MediaPlayer2",
                          "org.mpris.MediaPlayer2.Player", "OpenUri",
                          [](const QString& Uri) { return QVariantList{Uri}; }};
const Method ApplicationOpen{"Open", "io.github.orrelin.Orrelin", "/io/github/orrelin/Orrelin",
                             "org.freedesktop.Application", "Open",
                             [](const QString& Uri) { return QVariantList{QStringList{Uri}, QVariantMap{}}; }};

class DesktopOpens : public WindowOnABus {
protected:
    void SetUp() override
    {
        WindowOnABus::SetUp();
        SetErrorDisplay([this](const std::string& Caption, const std::string& Text) { ShowBox(Caption, Text); });
    }

    QDBusPendingCall Send(const Method& M, const std::string& File)
    {
        QDBusMessage Message = QDBusMessage::createMethodCall(M.Service, M.Path, M.Interface, M.Member);
        Message.setArguments(M.Arguments(QString::fromStdString(FileUri(File))));
        return Client.asyncCall(Message);
    }

    // The program's loop as its application object runs it: a failure that comes out of a handler
    // goes to the error display, here a modal box that stays up until answered. Runs until Done holds
    // and a while after, for what comes late; whether Done held.
    bool RunUntil(const std::function<bool()>& Done)
    {
        QElapsedTimer Clock;
        Clock.start();
        qint64 DoneAt = -1;
        while (Clock.elapsed() < 10000 && (DoneAt < 0 || Clock.elapsed() < DoneAt + 300)) {
            try {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            } catch (const Exception& Error) {
                ShowErrorMessage(Error.Message());
            }
            if (DoneAt < 0 && Done())
                DoneAt = Clock.elapsed();
        }
        return DoneAt >= 0;
    }
    void ShowBox(const std::string& Caption, const std::string& Text)
    {
        Boxes.push_back(Text);
        Box = std::make_unique<QMessageBox>(QMessageBox::Critical, QString::fromStdString(Caption),
                                            QString::fromStdString(Text), QMessageBox::Ok);
        Box->setWindowModality(Qt::ApplicationModal);
        Box->show();
    }

    std::string Missing()
    {
        const std::string Here = Fixtures.Write("here.mp3", "");
        return Here.substr(0, Here.rfind('/')) + "/gone.mp3";
    }

    std::unique_ptr<QMessageBox> Box; // the error box that is up, if any
};

TEST_F(DesktopOpens, ABurstOfOpensLeavesOneErrorBoxAndTheNextOpenWorksOnceItIsAnswered)
{
    const std::string Gone = Missing();
    const struct {
        const char* Case;
        std::vector<const Method*> Burst;
    } Cases[] = {
        {"OpenUri", {&MprisOpenUri, &MprisOpenUri, &MprisOpenUri, &MprisOpenUri, &MprisOpenUri}},
        {"Open", {&ApplicationOpen, &ApplicationOpen, &ApplicationOpen, &ApplicationOpen, &ApplicationOpen}},
        {"both", {&ApplicationOpen, &MprisOpenUri, &ApplicationOpen, &MprisOpenUri, &MprisOpenUri}},
    };
    for (const auto& C : Cases) {
        Boxes.clear();
        std::vector<QDBusPendingCall> Calls;
        for (const Method* M : C.Burst)
            Calls.push_back(Send(*M, Gone));
        // Without this thread's loop running, all five reach the program before the first is handled,
        // as a burst from another process does.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ASSERT_TRUE(RunUntil([&] {
            return std::all_of(Calls.begin(), Calls.end(), [](const QDBusPendingCall& Call) { return Call.isFinished(); });
        })) << C.Case;
        EXPECT_EQ(Boxes, std::vector<std::string>{"The file cannot be found. Check its name and folder."}) << C.Case;
        EXPECT_FALSE(Calls.front().isError()) << C.Case << ": the first is taken";
        for (size_t I = 1; I < Calls.size(); ++I)
            EXPECT_EQ(Calls[I].error().type(), QDBusError::Failed) << C.Case << " " << I << ": the others are refused";

        Box.reset();
        const std::string Good = Song(std::string("good ") + C.Case + ".mp3", 1, TagTexts{C.Case, "", "", "", "", 0});
        QDBusPendingCall Next = Send(*C.Burst.back(), Good);
        ASSERT_TRUE(RunUntil([&] { return Next.isFinished() && Form->title->Caption() == C.Case; })) << C.Case;
        EXPECT_FALSE(Next.isError()) << C.Case << ": " << Next.error().message().toStdString();
        EXPECT_EQ(Boxes.size(), 1u) << C.Case;
    }
}

TEST_F(DesktopOpens, ADropIsRefusedWhileAnErrorBoxIsUpAndOpensOnceItIsAnswered)
{
    const std::string Dropped = Song("dropped.mp3", 1, TagTexts{"Dropped", "", "", "", "", 0});
    QDBusPendingCall Failing = Send(MprisOpenUri, Missing());
    ASSERT_TRUE(RunUntil([&] { return Box != nullptr; }));
    EXPECT_FALSE(TakesDrag(Form, {LocalUrl(Dropped)}));
    EXPECT_FALSE(DropOn(Form, {LocalUrl(Dropped)}));
    EXPECT_EQ(Form->title->Caption(), "Title");
    EXPECT_EQ(Boxes.size(), 1u);

    Box.reset();
    EXPECT_TRUE(DropOn(Form, {LocalUrl(Dropped)}));
    EXPECT_EQ(Form->title->Caption(), "Dropped");
    EXPECT_EQ(Boxes.size(), 1u);
}

} // namespace
