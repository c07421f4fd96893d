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
    const QFont OldFont = FShown.Layout->font();
    if (auto Foreseen = FForeseen.extract(FText))
        Show(std::move(Foreseen.mapped()));
    else
        FitToText();
    // The unchanged glyphs have the same advances in both texts, so the new layout tells where they end.
    // Painted at once rather than at the event loop's next pass: the clock changes on every tick, and a
    // posted repaint would wake the loop once more to paint it.
    if (Unchanged > 0 && size() == OldSize && FShown.Layout->font() == OldFont) {
        const int From = int(std::floor(FShown.Layout->lineAt(0).cursorToX(Unchanged))) - FShown.InkOverhang;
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
    FForeseen.clear(); // laid out for the room before
    FitToText();
    update();
}

void TLabel::Foresee(const std::vector<std::string>& Captions)
{
    FForeseen.clear();
    for (const std::string& Caption : Captions) {
        const QString Text = FromAnsi(Caption);
        FForeseen.try_emplace(Text, LaidOut(Text));
    }
}

// The text is shaped once a change, or once foreseen: the same layout gives the size and every paint
// (the clock's label changes every second). Only a text wider than its room is shaped again, narrowed.
void TLabel::FitToText()
{
    Show(LaidOut(FText));
}

void TLabel::Show(TLaidOut Text)
{
    FShown = std::move(Text);
    resize(FShown.Size);
}

namespace {

// One line, as QPainter::drawText draws a single line: line breaks read as spaces, nothing wraps.
std::unique_ptr<QTextLayout> OneLine(const QString& Text, const QFont& Font, qreal& Width)
{
    QString Line = Text;
    Line.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    auto Layout = std::make_unique<QTextLayout>(Line, Font);
    QTextOption Option(Qt::AlignLeft);
    Option.setWrapMode(QTextOption::ManualWrap); // one line: no line breaks to look for
    Layout->setTextOption(Option);
    Layout->setCacheEnabled(true);
    Layout->beginLayout();
    QTextLine Laid = Layout->createLine();
    Laid.setLineWidth(std::numeric_limits<int>::max() / 256);
    Layout->endLayout();
    Width = Laid.horizontalAdvance();
    return Layout;
}

} // namespace

TLabel::TLaidOut TLabel::LaidOut(const QString& Text) const
{
    QFont Font = font();
    qreal Width = 0;
    std::unique_ptr<QTextLayout> Layout = OneLine(Text, Font, Width);
    if (FTextRoom > 0 && qRound(Width) > FTextRoom) {
        Font = NarrowedToFit(font(), Text, FTextRoom);
        Layout = OneLine(Text, Font, Width);
    }
    const QFontMetrics Metrics(Font);
    // A pixel more for the smoothing of an edge that falls between pixels.
    return {std::move(Layout), QSize(qRound(Width), Metrics.height()), std::max(-Metrics.minLeftBearing(), 0) + 1};
}

void TLabel::changeEvent(QEvent* Event)
{
    if (Event->type() == QEvent::FontChange) {
        FForeseen.clear(); // laid out in the font before
        FitToText();
    }
    QWidget::changeEvent(Event);
}

// Only the part asked for is filled; the layout is drawn whole, clipped to it, so the pixels are
// those of a whole redraw.
void TLabel::paintEvent(QPaintEvent* Event)
{
    QPainter Painter(this);
    Painter.fillRect(Event->rect(), palette().color(QPalette::Window));
    Painter.setPen(palette().color(QPalette::WindowText));
    FShown.Layout->draw(&Painter, QPointF(0, 0));
}
