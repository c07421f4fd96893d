#include "Label.h"

#include "Accessibility.h"
#include "AnsiText.h"
#include "Look.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Below the combining marks every character is its own left-to-right glyph, or at most one of a
// ligature of three (ffi): the glyphs of the characters in front of the first difference, less the
// two before it, stand where they stood. Other scripts may reorder or join across the whole text.
constexpr char16_t FirstJoiningCharacter = 0x0300;
constexpr int LigatureReach = 2;

bool DrawnInOrder(const QString& Text)
{
    return std::all_of(Text.begin(), Text.end(), [](QChar C) { return C.unicode() < FirstJoiningCharacter; });
}

// The characters of New at the front whose glyphs stand as they did for Old.
int UnchangedFront(const QString& Old, const QString& New)
{
    if (!DrawnInOrder(Old) || !DrawnInOrder(New))
        return 0;
    const auto [OldAt, NewAt] = std::mismatch(Old.begin(), Old.end(), New.begin(), New.end());
    return std::max(int(NewAt - New.begin()) - LigatureReach, 0);
}

} // namespace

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
    const QString Old = std::exchange(FText, FromAnsi(Value));
    const int Unchanged = UnchangedFront(Old, FText);
    const QSize OldSize = size();
    const QFont OldFont = FLayout.font();
    FitToText();
    // The unchanged glyphs have the same advances in both texts, so the new layout tells where they end.
    // Painted at once rather than at the event loop's next pass: the clock changes on every tick, and a
    // posted repaint would wake the loop once more to paint it.
    if (Unchanged > 0 && size() == OldSize && FLayout.font() == OldFont) {
        const int From = int(std::floor(FLayout.lineAt(0).cursorToX(Unchanged))) - FInkOverhang;
        repaint(QRect(From, 0, width() - From, height()));
    } else {
        repaint();
    }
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
    const QFontMetrics Metrics(Font);
    // A pixel more for the smoothing of an edge that falls between pixels.
    FInkOverhang = std::max(-Metrics.minLeftBearing(), 0) + 1;
    resize(qRound(Laid.horizontalAdvance()), Metrics.height());
}

void TLabel::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange)
        FitToText();
    QWidget::changeEvent(Event);
}

// Only the part asked for is filled; the layout is drawn whole, clipped to it, so the pixels are
// those of a whole redraw.
void TLabel::paintEvent(QPaintEvent* Event)
{
    QPainter Painter(this);
    Painter.fillRect(Event->rect(), palette().color(QPalette::Window));
    Painter.setPen(palette().color(QPalette::WindowText));
    FLayout.draw(&Painter, QPointF(0, 0));
}
