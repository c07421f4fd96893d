#pragma once

// The horizontal track bar: a thumb on a channel over the range Min..Max, tick marks below it.
// Positions assigned from code are clamped and raise nothing; every scroll report of the user (each
// drag movement, each channel click and its repeats while held, arrows, Page Up/Down, Home, End) and
// the release that ends it store the new position first and then raise OnChange. A step (an arrow, a
// Page key, a channel click and its repeats) starts from the position of the moment, and the release
// reports it: OnCatchUp lets the owner assign it first. While the positions assigned from code move at
// a steady pace, the bar asks the scheduler for a tick at the moment its thumb will reach its next pixel.

#include "MotionForecast.h"
#include "Object.h"
#include "Scheduler.h"

#include <QBasicTimer>
#include <QPixmap>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QPainter;

class TTrackBar : public QWidget, public TObject {
public:
    explicit TTrackBar(QWidget* Parent = nullptr);

    int Min() const { return FMin; }
    void SetMin(int Value); // Max follows when it would fall below
    int Max() const { return FMax; }
    void SetMax(int Value); // Min follows when it would rise above
    int Position() const { return FPosition; }
    void SetPosition(int Value); // clamped into Min..Max; never raises OnChange
    int Frequency() const { return FFrequency; }
    void SetFrequency(int Value); // a tick every Frequency positions from Min; Min and Max always
    int LineSize() const { return FLineSize; }
    void SetLineSize(int Value) { FLineSize = Value; } // arrow keys
    int PageSize() const { return FPageSize; }
    void SetPageSize(int Value) { FPageSize = Value; } // Page keys and clicks in the channel
    int ThumbLength() const { return FThumbLength; }
    void SetThumbLength(int Value); // the thumb's height; it is about half as wide
    int SelStart() const { return FSelStart; }
    void SetSelStart(int Value);
    int SelEnd() const { return FSelEnd; }
    void SetSelEnd(int Value); // the channel between SelStart and SelEnd is highlighted

    // A move of the user's own (a screen reader's too): stores the position, then raises OnChange.
    void UserScroll(int Value);

    std::function<void(TObject* Sender)> OnChange;
    // Raised before each step of the user's and before the report at a key's or button's release, so
    // that the owner can assign the position of the moment (a value that moves on by itself, which the
    // bar shows up to a pixel late); the step starts from Position after it, and the release reports it.
    std::function<void(TObject* Sender)> OnCatchUp;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void timerEvent(QTimerEvent* Event) override;

private:
    enum class TTracking { None, Thumb, Channel };

    void StorePosition(int Value);
    void AskForTheNextMove();
    std::optional<int> NextMovePosition() const; // the first that puts the thumb a pixel further on
    int Stepped(int64_t Step) const;
    void CatchUp();
    void Step(int64_t By); // from the position of the moment
    void Changed();
    void Released(); // the report that ends a scroll, from the position of the moment
    bool PageTowardsClick();
    void ClampSelection();

    // Geometry, from the design values in the .cpp.
    int ThumbWidth() const;
    int TravelLeft() const;
    int Travel() const;
    int ThumbCentre(int Value) const;
    int ValueAt(int Centre) const;
    QRect ThumbRect(int Value) const;
    QRect ChannelRect() const;
    int TickTop() const;

    void PaintChannel(QPainter& Painter) const;
    void PaintTicks(QPainter& Painter) const;
    void PaintThumb(QPainter& Painter, const QRect& Thumb) const;

    // What the kept pictures of the face and the thumb are drawn from.
    struct TLook {
        QSize Size;
        qreal Ratio = 0;
        qint64 Palette = 0;
        int Group = 0;
        int Min = 0, Max = 0, Frequency = 0, SelStart = 0, SelEnd = 0, ThumbLength = 0;
        bool operator==(const TLook&) const = default;
    };
    TLook CurrentLook() const;
    void DrawPictures(const TLook& Look);

    int FMin = 0;
    int FMax = 10;
    int FPosition = 0;
    int FFrequency = 1;
    int FLineSize = 1;
    int FPageSize = 2;
    int FThumbLength = 20;
    int FSelStart = 0;
    int FSelEnd = 0;

    TTracking FTracking = TTracking::None;
    int FDragOffset = 0; // from the thumb's centre to where it was grabbed
    int FClickX = 0;     // where the mouse holds the channel
    QBasicTimer FRepeat; // pages again while the channel is held
    TLook FDrawnLook;    // what the pictures below were drawn from; the default matches no bar
    QPixmap FFace;       // all but the thumb and the focus frame
    QPixmap FThumb;
    TMotionForecast FForecast;     // of the positions assigned from code
    TScheduler::TRequest FNextMove{TScheduler::OfApplication()};
};
