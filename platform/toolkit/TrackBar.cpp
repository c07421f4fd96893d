#include "TrackBar.h"

#include "Accessibility.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimerEvent>

#include <algorithm>
#include <cstdint>

namespace {

// Design values of the control, in milliseconds.
constexpr int RepeatDelay = 500;   // before a held channel click pages again
constexpr int RepeatInterval = 100;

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
    const TScheduler* Scheduler = FNextMove.Scheduler();
    FForecast.Assigned(std::clamp(Value, FMin, FMax), Scheduler ? Scheduler->Now() : TScheduler::Clock::now());
    StorePosition(Value);
    AskForTheNextMove();
}

// While the poll's positions move at a steady pace, the thumb's next pixel is worth a tick of its own,
// and so is the look that learns the pace once they set off; a jump or a stop drops the request.
void TTrackBar::AskForTheNextMove()
{
    const std::optional<int> Next = NextMovePosition();
    std::optional<TScheduler::Clock::time_point> Moment;
    if (Next)
        Moment = FForecast.Reaching(*Next);
    if (Next && !Moment)
        Moment = FForecast.PaceKnownBy();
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

// The poll assigns at the scheduler's ticks (at most 8 a second) and before each of the user's steps and
// releases (OnCatchUp): only a move of the thumb by a pixel repaints, and only the thumb's old and new places.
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
    repaint(QRegion(OldThumb) + ThumbRect(FPosition)); // at once, as the label does a tick's change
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

void TTrackBar::CatchUp()
{
    if (OnCatchUp)
        OnCatchUp(this);
}

void TTrackBar::Step(int64_t By)
{
    CatchUp();
    UserScroll(Stepped(By));
}

void TTrackBar::Changed()
{
    if (OnChange)
        OnChange(this);
}

// While a key or button is held, a moving position goes on; the thumb as last drawn may lag it by as
// long as it was held, and reported as it stands it would send the owner back by that much.
void TTrackBar::Released()
{
    CatchUp();
    Changed();
}

void TTrackBar::keyPressEvent(QKeyEvent* Event)
{
    switch (Event->key()) {
    case Qt::Key_Left: case Qt::Key_Up: Step(-int64_t(FLineSize)); break;
    case Qt::Key_Right: case Qt::Key_Down: Step(FLineSize); break;
    case Qt::Key_PageUp: Step(-int64_t(FPageSize)); break;
    case Qt::Key_PageDown: Step(FPageSize); break;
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
    Released();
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

// False when the thumb, at the position of the moment, already stands under the mouse.
bool TTrackBar::PageTowardsClick()
{
    CatchUp();
    const QRect Thumb = ThumbRect(FPosition);
    if (FClickX >= Thumb.left() && FClickX <= Thumb.right())
        return false;
    UserScroll(Stepped(FClickX < Thumb.left() ? -int64_t(FPageSize) : int64_t(FPageSize)));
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
    Released();
}
