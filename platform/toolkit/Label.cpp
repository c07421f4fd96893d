#include "Label.h"

#include "Accessibility.h"
#include "AnsiText.h"
#include "Look.h"

#include <QEvent>
#include <QPainter>

#include <limits>

TLabel::TLabel(QWidget* Parent) : QWidget(Parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QTextOption Option(Qt::AlignLeft);
    Option.setWrapMode(QTextOption::ManualWrap); // one line: no line breaks to look for
    FLayout.setTextOption(Option);
    FLayout.setCacheEnabled(true);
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

// The text is shaped once a change: the same layout gives the size and every paint (the clock's label
// changes every second). Only a text wider than its room is measured again, narrowed.
void TLabel::FitToText()
{
    LayOut(font());
    if (FTextRoom > 0 && width() > FTextRoom)
        LayOut(NarrowedToFit(font(), FText, FTextRoom));
}

// One line, as QPainter::drawText draws a single line: line breaks read as spaces, nothing wraps.
void TLabel::LayOut(const QFont& Font)
{
    QString Line = FText;
    Line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    FLayout.setText(Line);
    FLayout.setFont(Font);
    FLayout.beginLayout();
    QTextLine Laid = FLayout.createLine();
    Laid.setLineWidth(std::numeric_limits<int>::max() / 256);
    FLayout.endLayout();
    resize(qRound(Laid.horizontalAdvance()), QFontMetrics(Font).height());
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
    FLayout.draw(&Painter, QPointF(0, 0));
}
