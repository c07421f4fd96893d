#include "Application.h"

#include "ErrorDisplay.h"
#include "Exceptions.h"
#include "Look.h"

#include <cstdlib>

namespace {

// Window contents reach the X server through the connection rather than shared memory: the windows are
// small, and a shared-memory image costs a round trip with the server after each paint, which woke the
// user-interface thread a second time on every tick that redraws the clock. Set before the connection
// opens; a value already set is kept. The fonts load meanwhile.
int& BeforeTheDisplayOpens(int& Argc)
{
    setenv("QT_XCB_NO_MITSHM", "1", 0);
    StartLoadingFonts();
    return Argc;
}

} // namespace

TApplication::TApplication(int& Argc, char** Argv)
    : QApplication(BeforeTheDisplayOpens(Argc), Argv), TComponent(nullptr)
{
}

void TApplication::Initialize()
{
    InstallToolkitLook();
}

void TApplication::AddForm(TForm* Form)
{
    if (!FMainForm)
        FMainForm = Form;
    else
        Form->setAttribute(Qt::WA_QuitOnClose, false); // only the main form's closing ends the loop
}

void TApplication::Run()
{
    if (FMainForm)
        FMainForm->Show();
    exec();
}

bool TApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (const Exception& Error) {
        ShowErrorMessage(Error.Message());
    } catch (const std::exception& Error) {
        ShowErrorMessage(Error.what());
    }
    return true;
}
