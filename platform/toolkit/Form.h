#pragma once

// A form: a top-level window with a dialog-style frame (caption bar, system menu and close box; no
// minimise, no maximise, fixed size) that is also the owner of its non-visual components. Closing it
// hides it; the application ends when its main form closes.

#include "Component.h"

#include <QMargins>
#include <QWidget>

#include <string>

enum TPosition { poDesigned, poScreenCenter };

class TForm : public QWidget, public TComponent {
    Q_OBJECT
public:
    explicit TForm(TComponent* Owner);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    void SetClientSize(int Width, int Height);
    void SetBounds(int Left, int Top); // the designed place of the outer frame
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value);

    void Show();  // visible and in front; only brought to the front when visible already
    void Close(); // hides the form; for the main form this ends the application

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void CentreOnScreen();
    QMargins ExpectedFrameMargins() const;

    std::string FCaption;
    TPosition FPosition = poDesigned;
    bool FShown = false;
};
