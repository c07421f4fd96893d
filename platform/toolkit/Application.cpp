#include "Application.h"

#include "Accessibility.h"
#include "ErrorDisplay.h"
#include "Exceptions.h"
#include "Look.h"
#include "OwnEnvironment.h"

#include <QEvent>
#include <QTimer>

#include <utility>

namespace {

// Qt keeps the count and the vector it was given for the application's whole life.
struct TProgramNameOnly {
    int Argc = 1;
    char* Argv[2] = {nullptr, nullptr};
};

TProgramNameOnly& ProgramNameOnly(char* ProgramName)
{
    static TProgramNameOnly Arguments;
    Arguments.Argv[0] = ProgramName;
    return Arguments;
}

// Window contents reach the X server through the connection rather than shared memory: the windows are
// small, and a shared-memory image costs a round trip with the server after each paint, which woke the
// user-interface thread a second time on every tick that redraws the clock. Set before the connection
// opens; a value the user set is kept, and programs started from here get the user's environment. The
// fonts load meanwhile.
char** BeforeTheDisplayOpens(char** Argv)
{
    OwnEnvironment::Set("QT_XCB_NO_MITSHM", "1");
    StartLoadingFonts();
    return Argv;
}

} // namespace

TApplication::TApplication(char* ProgramName)
    : QApplication(ProgramNameOnly(ProgramName).Argc, BeforeTheDisplayOpens(ProgramNameOnly(ProgramName).Argv)),
      TComponent(nullptr)
{
}

void TApplication::Initialize()
{
    InstallToolkitLook();
    InstallAccessibility();
}

void TApplication::AddForm(TForm* Form)
{
    if (!FMainForm)
        FMainForm = Form;
    else
        Form->setAttribute(Qt::WA_QuitOnClose, false); // only the main form's closing ends the loop
}

void TApplication::Run(const std::function<void()>& Shown)
{
    if (FMainForm) {
        if (!FAfterFirstPaint.empty()) {
            FMainForm->installEventFilter(this);
            QTimer::singleShot(NoPaintWait, this, &TApplication::RunAfterFirstPaint);
        }
        FMainForm->Show();
    }
    if (Shown)
        Shown();
    exec();
}

void TApplication::AfterFirstPaint(std::function<void()> Action)
{
    FAfterFirstPaint.push_back(std::move(Action));
}

// The form's paint comes before its picture is flushed to the display; the queued call runs once the
// flush is done.
bool TApplication::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FMainForm && Event->type() == QEvent::Paint) {
        FMainForm->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &TApplication::RunAfterFirstPaint, Qt::QueuedConnection);
    }
    return false;
}

// Also once a form shown NoPaintWait ago has had no paint, as one started minimised or on another
// workspace has none until it is brought up: what waited for the paint waits no longer. Runs once.
void TApplication::RunAfterFirstPaint()
{
    if (FMainForm)
        FMainForm->removeEventFilter(this);
    for (const auto& Action : std::exchange(FAfterFirstPaint, {}))
        Action();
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
