#include "Label.h"

#include "Accessibility.h"
#include "AnsiText.h"
#include "Look.h"

#include <QEvent>
#include <QPainter>

TLabel::TLabel(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    FitToText();
}

void TLabel::SetCaption(const std::string& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    FText = FromAnsi(Value);
    FitToText();
    update();
    AnnounceNameChange(*this);
}

void TLabel::SetTextRoom(int Width)
{
    if (Width == FTextRoom)
        return;
    FTextRoom = Width;
    FitToText();
    update();
}

void TLabel::FitToText()
{
    FDrawnFont = FTextRoom > 0 ? NarrowedToFit(font(), FText, FTextRoom) : font();
    const QFontMetrics Metrics(FDrawnFont);
    resize(Metrics.horizontalAdvance(FText), Metrics.height());
}

void TLabel::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange)
        FitToText();
    QWidget::changeEvent(Event);
}

void TLabel::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    Painter.fillRect(rect(), palette().color(QPalette::Window));
    Painter.setPen(palette().color(QPalette::WindowText));
    Painter.setFont(FDrawnFont);
    Painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FText);
}
