#pragma once

// The application object: owns the forms, makes the first one created the main window, runs the
// message loop until the main window closes, and shows every exception that escapes a handler in
// the default error display, after which the loop goes on.

#include "Component.h"
#include "Form.h"

#include <QApplication>

#include <chrono>
#include <functional>
#include <vector>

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
    // Shows the main form, tells Shown, and dispatches messages until the form closes.
    void Run(const std::function<void()>& Shown = {});
    // Runs Action from the message loop once the main form's first picture has gone to the display,
    // so that what the first frame does not need comes after it; in the order given. A form that gets
    // no paint within NoPaintWait of its show (it is not on the screen) does not hold Action back.
    void AfterFirstPaint(std::function<void()> Action);
    static constexpr std::chrono::milliseconds NoPaintWait{1000};

    TForm* MainForm() const { return FMainForm; }

    bool notify(QObject* Receiver, QEvent* Event) override;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void AddForm(TForm* Form);
    void RunAfterFirstPaint();

    TForm* FMainForm = nullptr;
    std::vector<std::function<void()>> FAfterFirstPaint;
};
