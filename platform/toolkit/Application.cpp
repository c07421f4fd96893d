#include "Application.h"

#include "Accessibility.h"
#include "ErrorDisplay.h"
#include "Exceptions.h"
#include "Look.h"

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv), TComponent(nullptr) {}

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
