#include "Label.h"

#include "AnsiText.h"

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
}

void TLabel::FitToText()
{
    const QFontMetrics Metrics(font());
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
    Painter.setFont(font());
    Painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, FText);
}
