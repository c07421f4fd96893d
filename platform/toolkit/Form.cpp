#include "Form.h"

#include "AnsiText.h"

#include <QApplication>
#include <QScreen>

namespace {

QMargins FrameMargins(const QWidget& Window)
{
    const QRect Frame = Window.frameGeometry(), Client = Window.geometry();
    return {Client.left() - Frame.left(), Client.top() - Frame.top(), Frame.right() - Client.right(),
            Frame.bottom() - Client.bottom()};
}

} // namespace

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
    if (!FShown && FPosition == poScreenCenter)
        CentreOnScreen();
    FShown = true;
    QWidget::showEvent(Event);
}

// The outer frame counts. The client area is placed inside the frame expected around it: a window
// manager then frames it where it stands, so the window shows in its place at once.
void TForm::CentreOnScreen()
{
    const QRect Screen = (screen() ? screen() : QGuiApplication::primaryScreen())->geometry();
    const QMargins Frame = ExpectedFrameMargins();
    const QSize Outer = size().grownBy(Frame);
    const QPoint FramePlace(std::max(0, (Screen.width() - Outer.width()) / 2),
                            std::max(0, (Screen.height() - Outer.height()) / 2));
    setGeometry(QRect(FramePlace + QPoint(Frame.left(), Frame.top()), size()));
}

// Before its first mapping a window's frame is not known: the window manager has not framed it yet.
// A form already on screen has been, and the same manager gives forms of one kind the same frame.
QMargins TForm::ExpectedFrameMargins() const
{
    const QMargins Own = FrameMargins(*this);
    if (!Own.isNull())
        return Own;
    for (const QWidget* Window : QApplication::topLevelWidgets())
        if (Window != this && Window->isVisible() && Window->windowFlags() == windowFlags() &&
            dynamic_cast<const TForm*>(Window))
            if (const QMargins Other = FrameMargins(*Window); !Other.isNull())
                return Other;
    return Own;
}
