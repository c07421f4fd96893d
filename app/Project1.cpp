// The program: the application object, the main window, the message loop until the window closes.
#include "Application.h"
#include "ErrorDisplay.h"
#include "Exceptions.h"
#include "Unit1.h"
#include "about.h"

int main(int argc, char** argv)
{
    TApplication Application(argc, argv);
    Application.Initialize();
    try {
        Application.CreateForm(Form1);
        Application.CreateForm(AboutBox); // hidden until the About command
    } catch (const Exception& Error) {
        // Only a window that cannot be built ends up here ("Not enough timers available").
        ShowErrorMessage(Error.Message());
        return 1;
    }
    Application.Run();
    return 0;
}
