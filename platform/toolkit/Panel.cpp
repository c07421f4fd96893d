#include "Panel.h"

#include "AnsiText.h"

#include <QPainter>

namespace {

// The desktop's 3-D colours: a lowered edge is shadowed at its top-left and lit at its bottom-right.
const QColor BevelShadow(128, 128, 128);
const QColor BevelHighlight(255, 255, 255);

// Draws a one-pixel bevel along Rect and returns the rectangle inside it.
QRect DrawBevel(QPainter& Painter, QRect Rect, TBevelCut Cut)
{
    if (Cut == bvNone)
        return Rect;
    const QColor TopLeft = Cut == bvLowered ? BevelShadow : BevelHighlight;
    const QColor BottomRight = Cut == bvLowered ? BevelHighlight : BevelShadow;
    Painter.fillRect(QRect(Rect.left(), Rect.top(), Rect.width(), 1), TopLeft);
    Painter.fillRect(QRect(Rect.left(), Rect.top(), 1, Rect.height()), TopLeft);
    Painter.fillRect(QRect(Rect.left(), Rect.bottom(), Rect.width(), 1), BottomRight);
    Painter.fillRect(QRect(Rect.right(), Rect.top(), 1, Rect.height()), BottomRight);
    return Rect.adjusted(1, 1, -1, -1);
}

} // namespace

TPanel::TPanel(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPanel::SetCaption(const std::string& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    update();
}

void TPanel::SetBevelOuter(TBevelCut Value)
{
    if (Value == FBevelOuter)
        return;
    FBevelOuter = Value;
    update();
}

void TPanel::SetBevelInner(TBevelCut Value)
{
    if (Value == FBevelInner)
        return;
    FBevelInner = Value;
    update();
}

void TPanel::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), palette().color(QPalette::Window));
    QRect Inside = DrawBevel(Painter, rect(), FBevelOuter);
    Inside = DrawBevel(Painter, Inside, FBevelInner);
    Painter.setPen(palette().color(QPalette::WindowText));
    Painter.setFont(font());
    Painter.drawText(Inside, Qt::AlignCenter | Qt::TextSingleLine, FromAnsi(FCaption));
}
