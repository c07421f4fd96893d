// Where the track bar's parts lie and how they are drawn.
#include "TrackBar.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Design values of the control, in pixels.
constexpr int Margin = 2;          // left and right of the thumb's travel, room for the focus frame
constexpr int ThumbTop = 1;
constexpr int ChannelHeight = 4;
constexpr int TickGap = 1;         // between the thumb's point and the tick marks
constexpr int TickLength = 3;

// Rounded a * b / c in 64 bits, so full-range products of positions and pixels cannot overflow.
int64_t MulDivRounded(int64_t A, int64_t B, int64_t C) { return (A * B + C / 2) / C; }

} // namespace

QSize TTrackBar::sizeHint() const
{
    return {FThumbLength * 7, ThumbTop + FThumbLength + TickGap + TickLength + 1};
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
