/*
 * The setters store the picture and the stretch flag and schedule a repaint through update();
 * paintEvent later draws from both.
 */
#include "Image.h"

#include <QPainter>

TImage::TImage(QWidget* Parent) : QWidget(Parent) {}

void TImage::SetPicture(const QImage& Value)
{
    FPicture = Value;
    update();
}

void TImage::SetStretch(bool Value)
{
    if (Value == FStretch)
        return;
    FStretch = Value;
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    // A null picture paints nothing, so the background stays visible.
    if (FPicture.isNull())
        return;
    QPainter Painter(this);
    if (FStretch)
        Painter.drawImage(rect(), FPicture); // fills the control exactly, proportions not kept
    else
        Painter.drawImage(QPoint(0, 0), FPicture);
}
