#include "TrackBar.h"

#include "Accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QTimerEvent>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Design values of the control, in pixels and milliseconds.
constexpr int Margin = 2;          // left and right of the thumb's travel, room for the focus frame
constexpr int ThumbTop = 1;
constexpr int ChannelHeight = 4;
constexpr int TickGap = 1;         // between the thumb's point and the tick marks
constexpr int TickLength = 3;
constexpr int RepeatDelay = 500;   // before a held channel click pages again
constexpr int RepeatInterval = 100;

// Rounded a * b / c in 64 bits, so full-range products of positions and pixels cannot overflow.
int64_t MulDivRounded(int64_t A, int64_t B, int64_t C) { return (A * B + C / 2) / C; }

bool IsScrollKey(int Key)
{
    switch (Key) {
    case Qt::Key_Left: case Qt::Key_Up: case Qt::Key_Right: case Qt::Key_Down:
    case Qt::Key_PageUp: case Qt::Key_PageDown: case Qt::Key_Home: case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

TTrackBar::TTrackBar(QWidget* Parent) : QWidget(Parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QSize TTrackBar::sizeHint() const
{
    return {FThumbLength * 7, ThumbTop + FThumbLength + TickGap + TickLength + 1};
}

// ---- properties

void TTrackBar::SetMin(int Value)
{
    if (Value == FMin)
        return;
    FMin = Value;
    FMax = std::max(FMax, FMin);
    FPosition = std::clamp(FPosition, FMin, FMax);
    ClampSelection();
    update();
}

void TTrackBar::SetMax(int Value)
{
    if (Value == FMax)
        return;
    FMax = Value;
    FMin = std::min(FMin, FMax);
    FPosition = std::clamp(FPosition, FMin, FMax);
    ClampSelection();
    update();
}

void TTrackBar::SetPosition(int Value)
{
    FForecast.Assigned(std::clamp(Value, FMin, FMax), SystemTick::Now());
    StorePosition(Value);
    AskForTheNextMove();
}

// While the poll's positions move at a steady pace, the thumb's next pixel is worth a tick of its own;
// a jump or a stop drops the request.
void TTrackBar::AskForTheNextMove()
{
    const std::optional<int> Next = NextMovePosition();
    const auto Moment = Next ? FForecast.Reaching(*Next) : std::nullopt;
    if (Moment)
        FNextMove.At(*Moment);
    else
        FNextMove.Drop();
}

void TTrackBar::SetFrequency(int Value)
{
    if (Value == FFrequency)
        return;
    FFrequency = Value;
    update();
}

void TTrackBar::SetThumbLength(int Value)
{
    if (Value == FThumbLength || Value < 1)
        return;
    FThumbLength = Value;
    updateGeometry();
    update();
}

void TTrackBar::SetSelStart(int Value)
{
    if (Value == FSelStart)
        return;
    FSelStart = Value;
    ClampSelection();
    update();
}

void TTrackBar::SetSelEnd(int Value)
{
    if (Value == FSelEnd)
        return;
    FSelEnd = Value;
    ClampSelection();
    update();
}

void TTrackBar::ClampSelection()
{
    FSelStart = std::clamp(FSelStart, FMin, FMax);
    FSelEnd = std::clamp(FSelEnd, FMin, FMax);
}

// The poll assigns up to 100 times a second: only a move of the thumb by a pixel repaints.
void TTrackBar::StorePosition(int Value)
{
    Value = std::clamp(Value, FMin, FMax);
    if (Value == FPosition)
        return;
    const int OldCentre = ThumbCentre(FPosition);
    const QRect OldThumb = ThumbRect(FPosition);
    FPosition = Value;
    AnnounceValueChange(*this, FPosition);
    if (ThumbCentre(FPosition) == OldCentre)
        return;
    update(OldThumb);
    update(ThumbRect(FPosition));
}

// ---- user scrolling

void TTrackBar::UserScroll(int Value)
{
    StorePosition(Value);
    Changed();
}

// In 64 bits, so a step from near the ends of the int range clamps instead of overflowing.
int TTrackBar::Stepped(int64_t Step) const
{
    return int(std::clamp(int64_t(FPosition) + Step, int64_t(FMin), int64_t(FMax)));
}

void TTrackBar::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TTrackBar::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Left: case Qt::Key_Up: UserScroll(Stepped(-int64_t(FLineSize))); break;
    case Qt::Key_Right: case Qt::Key_Down: UserScroll(Stepped(FLineSize)); break;
    case Qt::Key_PageUp: UserScroll(Stepped(-int64_t(FPageSize))); break;
    case Qt::Key_PageDown: UserScroll(Stepped(FPageSize)); break;
    case Qt::Key_Home: UserScroll(FMin); break;
    case Qt::Key_End: UserScroll(FMax); break;
    default: QWidget::keyPressEvent(Event); return;
    }
    Event->accept();
}

// Releasing a scroll key ends the scroll: one more report.
void TTrackBar::keyReleaseEvent(QKeyEvent* Event)
{
    if (!IsScrollKey(Event->key()) || Event->isAutoRepeat()) {
        QWidget::keyReleaseEvent(Event);
        return;
    }
    Event->accept();
    Changed();
}

void TTrackBar::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton) {
        Event->ignore();
        return;
    }
    Event->accept();
    FRepeat.stop();
    const QPoint At = Event->position().toPoint();
    if (ThumbRect(FPosition).contains(At)) {
        FTracking = TTracking::Thumb;
        FDragOffset = At.x() - ThumbCentre(FPosition);
        return;
    }
    // Tracking starts only once the first page has been reported, so a handler that fails leaves
    // no repeat running behind the error box.
    FTracking = TTracking::None;
    FClickX = At.x();
    if (PageTowardsClick()) {
        FTracking = TTracking::Channel;
        FRepeat.start(RepeatDelay, this);
    }
}

// False when the thumb already stands under the mouse.
bool TTrackBar::PageTowardsClick()
{
    const QRect Thumb = ThumbRect(FPosition);
    if (FClickX < Thumb.left())
        UserScroll(Stepped(-int64_t(FPageSize)));
    else if (FClickX > Thumb.right())
        UserScroll(Stepped(FPageSize));
    else
        return false;
    return true;
}

void TTrackBar::timerEvent(QTimerEvent* Event)
{
    if (Event->timerId() != FRepeat.timerId()) {
        QWidget::timerEvent(Event);
        return;
    }
    FRepeat.stop();
    if (FTracking == TTracking::Channel && PageTowardsClick())
        FRepeat.start(RepeatInterval, this);
}

void TTrackBar::mouseMoveEvent(QMouseEvent* Event)
{
    if (FTracking == TTracking::None)
        return;
    // A release that went elsewhere (to an error box, say) ends the scroll without a report.
    if (!(Event->buttons() & Qt::LeftButton)) {
        FRepeat.stop();
        FTracking = TTracking::None;
        return;
    }
    const int X = Event->position().toPoint().x();
    if (FTracking == TTracking::Channel) {
        FClickX = X;
        return;
    }
    const int Value = ValueAt(X - FDragOffset);
    if (Value != FPosition)
        UserScroll(Value);
}

void TTrackBar::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || FTracking == TTracking::None) {
        Event->ignore();
        return;
    }
    Event->accept();
    FRepeat.stop();
    FTracking = TTracking::None;
    Changed();
}

// ---- geometry

int TTrackBar::ThumbWidth() const { return FThumbLength / 2 + 1; }

int TTrackBar::TravelLeft() const { return Margin + ThumbWidth() / 2; }

int TTrackBar::Travel() const { return std::max(0, width() - 2 * Margin - ThumbWidth()); }

int TTrackBar::ThumbCentre(int Value) const
{
    const int64_t Range = int64_t(FMax) - FMin;
    if (Range == 0)
        return TravelLeft();
    return TravelLeft() + int(MulDivRounded(int64_t(Value) - FMin, Travel(), Range));
}

// The thumb's centre offset is the rounded (Value - Min) * Travel / Range; the first value past the
// position's that rounds to the next offset.
std::optional<int> TTrackBar::NextMovePosition() const
{
    const int64_t Range = int64_t(FMax) - FMin;
    if (Range == 0 || Travel() == 0)
        return std::nullopt;
    const int64_t Offset = ThumbCentre(FPosition) - TravelLeft();
    const int64_t Needed = (Offset + 1) * Range - Range / 2; // (Value - Min) * Travel at least this
    const int64_t Next = FMin + (Needed + Travel() - 1) / Travel();
    if (Next > FMax)
        return std::nullopt;
    return int(Next);
}

int TTrackBar::ValueAt(int Centre) const
{
    const int64_t Range = int64_t(FMax) - FMin;
    if (Travel() == 0)
        return FMin;
    return int(std::clamp(FMin + MulDivRounded(Centre - TravelLeft(), Range, Travel()), int64_t(FMin), int64_t(FMax)));
}

QRect TTrackBar::ThumbRect(int Value) const
{
    return {ThumbCentre(Value) - ThumbWidth() / 2, ThumbTop, ThumbWidth(), FThumbLength};
}

// Centred on the thumb's square body, above its point.
QRect TTrackBar::ChannelRect() const
{
    const int Body = FThumbLength - ThumbWidth() / 2;
    return {Margin, ThumbTop + (Body - ChannelHeight) / 2, width() - 2 * Margin, ChannelHeight};
}

int TTrackBar::TickTop() const { return ThumbTop + FThumbLength + TickGap; }

// ---- painting

// The face and the thumb are kept as pictures: the poll moves the thumb far more often than anything
// they are drawn from changes, and a move then costs two copies instead of all the ticks' lines.
void TTrackBar::paintEvent(QPaintEvent*)
{
    const TLook Look = CurrentLook();
    if (Look != FDrawnLook)
        DrawPictures(Look);
    QPainter Painter(this);
    Painter.drawPixmap(0, 0, FFace);
    Painter.drawPixmap(ThumbRect(FPosition).topLeft(), FThumb);
    if (hasFocus()) {
        QStyleOptionFocusRect Option;
        Option.initFrom(this);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &Option, &Painter, this);
    }
}

TTrackBar::TLook TTrackBar::CurrentLook() const
{
    return {size(), devicePixelRatioF(), palette().cacheKey(), palette().currentColorGroup(),
            FMin, FMax, FFrequency, FSelStart, FSelEnd, FThumbLength};
}

void TTrackBar::DrawPictures(const TLook& Look)
{
    const auto Blank = [&Look](QSize Size) {
        QPixmap Picture(Size * Look.Ratio);
        Picture.setDevicePixelRatio(Look.Ratio);
        Picture.fill(Qt::transparent);
        return Picture;
    };
    FFace = Blank(size());
    QPainter Face(&FFace);
    Face.fillRect(rect(), palette().color(backgroundRole()));
    PaintChannel(Face);
    PaintTicks(Face);
    const QRect Thumb(QPoint(0, 0), ThumbRect(FPosition).size());
    FThumb = Blank(Thumb.size());
    QPainter ThumbPainter(&FThumb);
    PaintThumb(ThumbPainter, Thumb);
    FDrawnLook = Look;
}

void TTrackBar::PaintChannel(QPainter& Painter) const
{
    const QRect Channel = ChannelRect();
    Painter.fillRect(Channel, palette().color(QPalette::Base));
    if (FSelEnd > FSelStart)
        Painter.fillRect(QRect(QPoint(ThumbCentre(FSelStart), Channel.top() + 1),
                             QPoint(ThumbCentre(FSelEnd), Channel.bottom() - 1)),
            palette().color(QPalette::Highlight));
    Painter.setPen(palette().color(QPalette::Dark));
    Painter.drawLine(Channel.topLeft(), Channel.topRight());
    Painter.drawLine(Channel.topLeft(), Channel.bottomLeft());
    Painter.setPen(palette().color(QPalette::Light));
    Painter.drawLine(Channel.bottomLeft(), Channel.bottomRight());
    Painter.drawLine(Channel.topRight(), Channel.bottomRight());
}

// One tick every Frequency positions, Min and Max always; at most one per pixel column, so a range
// of 100,000 positions on a short bar costs as many lines as the bar has pixels.
void TTrackBar::PaintTicks(QPainter& Painter) const
{
    const int64_t Range = int64_t(FMax) - FMin;
    const int Top = TickTop();
    std::vector<QLine> Lines;
    auto Add = [&](int X) {
        if (Lines.empty() || Lines.back().x1() != X)
            Lines.emplace_back(X, Top, X, Top + TickLength - 1);
    };
    Add(ThumbCentre(FMin));
    for (int64_t Offset = 0; FFrequency >= 1 && Offset <= Range;) {
        const int X = ThumbCentre(int(FMin + Offset));
        Add(X);
        if (Travel() == 0)
            break;
        // Skip to the first tick that lands in a later column.
        const int64_t NextColumn = (int64_t(X + 1 - TravelLeft()) * Range - Range / 2 + Travel() - 1) / Travel();
        Offset = std::max(Offset + FFrequency, (NextColumn + FFrequency - 1) / FFrequency * FFrequency);
    }
    Add(ThumbCentre(FMax));
    Painter.setPen(palette().color(QPalette::WindowText));
    Painter.drawLines(Lines.data(), int(Lines.size()));
}

// A raised face with its point down towards the ticks.
void TTrackBar::PaintThumb(QPainter& Painter, const QRect& Thumb) const
{
    const int Point = Thumb.width() / 2;
    const int BodyBottom = Thumb.bottom() - Point;
    const QPoint Tip(Thumb.left() + Point, Thumb.bottom());
    QPolygon Outline;
    Outline << Thumb.topLeft() << Thumb.topRight() << QPoint(Thumb.right(), BodyBottom) << Tip
            << QPoint(Thumb.left(), BodyBottom);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(palette().color(QPalette::Button));
    Painter.drawPolygon(Outline);
    Painter.setPen(palette().color(QPalette::Light));
    Painter.drawLine(Thumb.topLeft(), Thumb.topRight());
    Painter.drawLine(Thumb.topLeft(), QPoint(Thumb.left(), BodyBottom));
    Painter.drawLine(QPoint(Thumb.left(), BodyBottom), Tip);
    Painter.setPen(palette().color(QPalette::Shadow));
    Painter.drawLine(Thumb.topRight(), QPoint(Thumb.right(), BodyBottom));
    Painter.drawLine(QPoint(Thumb.right(), BodyBottom), Tip);
}
