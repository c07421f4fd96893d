#include "Startup.h"

#include "Application.h"
#include "DesktopControl.h"
#include "ErrorDisplay.h"
#include "Exceptions.h"
#include "Unit1.h"
#include "about.h"

int RunOrrelin(char* ProgramName, const TStartupStep& Stepped)
{
    auto Step = [&Stepped](const char* Name) {
        if (Stepped)
            Stepped(Name);
    };
    TApplication Application(ProgramName);
    Step("application object");
    Application.Initialize();
    Application.setDesktopFileName(QStringLiteral(ORRELIN_APP_ID));
    Step("look");
    try {
        Application.CreateForm(Form1);
        Step("main window");
        Application.CreateForm(AboutBox); // hidden until the About command
        Step("About window");
    } catch (const Exception& Error) {
        // Only a window that cannot be built ends up here ("Not enough timers available").
        ShowErrorMessage(Error.Message());
        return 1;
    }
    // The desktop's media controls and launchers, served once the window is on the screen: a launcher's
    // call waits at the bus until the name is owned. Without a session bus the program runs without them.
    TDesktopControl Desktop(*Form1);
    Application.AfterFirstPaint([&Desktop, &Step] {
        Step("first paint");
        Desktop.Register(QDBusConnection::sessionBus());
        Step("desktop services");
    });
    Application.Run([&Step] { Step("main window shown"); });
    return 0;
}
