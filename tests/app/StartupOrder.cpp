// The program's own start-up, offscreen on a private session bus: the desktop's names (MPRIS and the
// launchers' application id) are taken only once the main window has been shown and painted, and then
// at once; a window that is never painted does not hold them back for long. A process of its own, since the start-up builds the one application object.
#include "Application.h"
#include "Form.h"
#include "PrivateBus.h"
#include "Startup.h"

#include <QDBusConnectionInterface>
#include <QEvent>
#include <QMetaObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace {

const QString Launchers = QStringLiteral(ORRELIN_APP_ID);
const QString MediaControls = QStringLiteral("org.mpris.MediaPlayer2.orrelin");

class TPaintCounter : public QObject {
public:
    TPaintCounter(int* Count, QObject* Parent) : QObject(Parent), FCount(Count) {}

protected:
    bool eventFilter(QObject*, QEvent* Event) override
    {
        *FCount += Event->type() == QEvent::Paint;
        return false;
    }

private:
    int* FCount;
};

struct TNamesSeen {
    bool Launchers = false;
    bool MediaControls = false;
};

} // namespace

TEST(StartupOrder, TheDesktopsNamesAreTakenOnlyOnceTheMainWindowIsPainted)
{
    PrivateBus Bus;
    ASSERT_FALSE(Bus.Address().isEmpty()) << "no private bus";
    setenv("DBUS_SESSION_BUS_ADDRESS", Bus.Address().toUtf8().constData(), 1);

    std::map<std::string, TNamesSeen> Seen; // at the end of each step
    auto Watch = [&Seen, &Bus](const char* Step) {
        if (!QCoreApplication::instance())
            return;
        QDBusConnection Client = Bus.Connect(QStringLiteral("watch"));
        QDBusConnectionInterface* Names = Client.interface();
        Seen[Step] = {Names->isServiceRegistered(Launchers), Names->isServiceRegistered(MediaControls)};
        if (std::string(Step) == "desktop services")
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    };
    char Name[] = "orrelin";
    ASSERT_EQ(RunOrrelin(Name, Watch), 0);

    for (const char* Before : {"main window", "About window", "main window shown", "first paint"}) {
        ASSERT_TRUE(Seen.count(Before)) << Before;
        EXPECT_FALSE(Seen[Before].Launchers) << "taken by the end of: " << Before;
        EXPECT_FALSE(Seen[Before].MediaControls) << "taken by the end of: " << Before;
    }
    ASSERT_TRUE(Seen.count("desktop services")) << "the desktop's services were never served";
    EXPECT_TRUE(Seen["desktop services"].Launchers);
    EXPECT_TRUE(Seen["desktop services"].MediaControls);
}

// A main window that is never painted (started minimised, or on another workspace) still serves the
// desktop: what waits for the first paint runs soon after the show.
TEST(StartupOrder, WhatWaitsForTheFirstPaintRunsSoonWhenNoPaintComes)
{
    char Name[] = "orrelin";
    TApplication Application(Name);
    TForm* Form = nullptr;
    Application.CreateForm(Form);
    Form->setUpdatesEnabled(false); // shown, but never painted
    int Painted = 0;
    Form->installEventFilter(new TPaintCounter(&Painted, Form));
    bool Ran = false;
    Application.AfterFirstPaint([&Ran] {
        Ran = true;
        QCoreApplication::quit();
    });
    QTimer::singleShot(10 * TApplication::NoPaintWait, &Application, &QCoreApplication::quit); // the test's bound
    Application.Run();
    EXPECT_EQ(Painted, 0) << "the window was painted after all: the case is not made";
    EXPECT_TRUE(Ran);
}

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
