#include "Form.h"

#include "AnsiText.h"

#include <QGuiApplication>
#include <QScreen>

TForm::TForm(TComponent* Owner)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      TComponent(Owner)
{
    setAutoFillBackground(true);
}

void TForm::SetCaption(const std::string& Value)
{
    FCaption = Value;
    setWindowTitle(FromAnsi(Value));
}

void TForm::SetClientSize(int Width, int Height)
{
    setFixedSize(Width, Height); // minimum = maximum: the window manager offers no resizing
}

void TForm::SetBounds(int Left, int Top)
{
    move(Left, Top);
}

void TForm::SetPosition(TPosition Value)
{
    FPosition = Value;
}

void TForm::Show()
{
    show();
    raise();
    activateWindow();
}

void TForm::Close()
{
    close();
}

void TForm::showEvent(QShowEvent* Event)
{
    if (!FShown && FPosition == poScreenCenter) {
        // The outer frame counts; before the first mapping the frame is not known, so the client is used.
        const QRect Screen = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
        const QSize Outer = frameGeometry().size();
        move(std::max(0, (Screen.width() - Outer.width()) / 2), std::max(0, (Screen.height() - Outer.height()) / 2));
    }
    FShown = true;
    QWidget::showEvent(Event);
}
