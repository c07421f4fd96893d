// The program: the application object, the main window, the message loop until the window closes.
// The command line is not read.
#include "Application.h"
#include "DesktopControl.h"
#include "ErrorDisplay.h"
#include "Exceptions.h"
#include "Unit1.h"
#include "about.h"

#include <QMetaObject>

int main(int, char** argv)
{
    TApplication Application(argv[0]);
    Application.Initialize();
    Application.setDesktopFileName(QStringLiteral(ORRELIN_APP_ID));
    try {
        Application.CreateForm(Form1);
        Application.CreateForm(AboutBox); // hidden until the About command
    } catch (const Exception& Error) {
        // Only a window that cannot be built ends up here ("Not enough timers available").
        ShowErrorMessage(Error.Message());
        return 1;
    }
    // The desktop's media controls, served once the main window is up; without a session bus the
    // program runs without them.
    TDesktopControl Desktop(*Form1);
    QMetaObject::invokeMethod(
        &Application, [&Desktop] { Desktop.Register(QDBusConnection::sessionBus()); }, Qt::QueuedConnection);
    Application.Run();
    return 0;
}
