#pragma once

// The application object: owns the forms, makes the first one created the main window, runs the
// message loop until the main window closes, and shows every exception that escapes a handler in
// the default error display, after which the loop goes on.

#include "Component.h"
#include "Form.h"

#include <QApplication>

class TApplication : public QApplication, public TComponent {
    Q_OBJECT
public:
    // Qt is given the program's name alone: no option of the command line reaches it. The environment
    // does, as the desktop needs (display, platform, scaling).
    explicit TApplication(char* ProgramName);

    void Initialize(); // the toolkit's look (Fusion style, the font substitutes) and screen reader access
    template <class TFormClass>
    void CreateForm(TFormClass*& Reference)
    {
        Reference = new TFormClass(this);
        AddForm(Reference);
    }
    void Run(); // shows the main form and dispatches messages until it closes

    TForm* MainForm() const { return FMainForm; }

    bool notify(QObject* Receiver, QEvent* Event) override;

private:
    void AddForm(TForm* Form);

    TForm* FMainForm = nullptr;
};
