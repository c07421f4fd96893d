#include "ColorButton.h"

#include "Accessibility.h"
#include "AnsiText.h"
#include "Look.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int BandCount = 256;
constexpr int MidBand = 127;
// Contrast settings on the pack's 0..9 scale; a tint uses the factor (10 - setting) / 10.
constexpr int HighlightContrast = 5;
constexpr int ShadowContrast = 6;

const QColor SharedBase(128, 0, 0); // maroon
const QColor CaptionColor(255, 255, 255);

int Channel(double Value)
{
    return static_cast<int>(std::nearbyint(Value)); // the default rounding mode: halves to even
}

// Each channel c towards white: 255 - Factor x (256 - c).
QColor Lighten(const QColor& Base, double Factor)
{
    auto Tint = [Factor](int C) { return 255 - Channel(Factor * (256 - C)); };
    return QColor(Tint(Base.red()), Tint(Base.green()), Tint(Base.blue()));
}

// Base with its lightness (hue-lightness-saturation model) multiplied by Factor.
QColor ScaleLightness(const QColor& Base, double Factor)
{
    const float Hue = std::max(Base.hslHueF(), 0.0f); // greys report no hue
    const QColor Scaled = QColor::fromHslF(Hue, Base.hslSaturationF(), Base.lightnessF() * Factor).toRgb();
    return QColor(Scaled.red(), Scaled.green(), Scaled.blue()); // whole 8-bit channels, as drawn
}

} // namespace

QColor GradientBand(const QColor& Base, int Band)
{
    if (Band < MidBand)
        return Lighten(Base, Band / 128.0);
    return ScaleLightness(Base, (255 - Band) / 128.0);
}

QColor BevelHighlight(const QColor& Base)
{
    return Lighten(Base, (10 - HighlightContrast) / 10.0);
}

QColor BevelShadow(const QColor& Base)
{
    return ScaleLightness(Base, (10 - ShadowContrast) / 10.0);
}

TColorButton::TColorButton(QWidget* Parent) : QWidget(Parent), FColor(SharedBase)
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFont(ToolkitFont(QStringLiteral("MS Sans Serif"), 11));
}

void TColorButton::SetCaption(const std::string& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    update();
    AnnounceNameChange(*this);
}

void TColorButton::Click()
{
    if (OnClick)
        OnClick(this);
}

void TColorButton::SetColor(const QColor& Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    update();
}

void TColorButton::SetDown(bool Value)
{
    if (Value == FDown)
        return;
    FDown = Value;
    update();
}

void TColorButton::paintEvent(QPaintEvent*)
{
    QPainter Painter(this);
    const int W = width(), H = height();
    const int Shift = FDown ? 1 : 0;
    // The face spreads the 256 bands over the rows, the first row band 0 and the last band 255.
    for (int Y = 0; Y < H; ++Y) {
        const int Band = H > 1 ? (Y - Shift) * (BandCount - 1) / (H - 1) : 0;
        Painter.fillRect(0, Y, W, 1, GradientBand(FColor, std::clamp(Band, 0, BandCount - 1)));
    }
    Painter.setPen(CaptionColor);
    Painter.setFont(font());
    Painter.drawText(rect().translated(Shift, Shift), Qt::AlignCenter | Qt::TextSingleLine, FromAnsi(FCaption));

    const QColor Light = BevelHighlight(FColor), Dark = BevelShadow(FColor);
    const QColor TopLeft = FDown ? Dark : Light, BottomRight = FDown ? Light : Dark;
    Painter.fillRect(0, 0, W, 1, TopLeft);
    Painter.fillRect(0, 0, 1, H, TopLeft);
    Painter.fillRect(0, H - 1, W, 1, BottomRight);
    Painter.fillRect(W - 1, 0, 1, H, BottomRight);
}

void TColorButton::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton)
        SetDown(true);
}

void TColorButton::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click neither goes down nor clicks.
}

void TColorButton::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || !FDown)
        return;
    // The click runs while the button still looks pressed; it comes up even when the handler raises.
    struct ComeUp {
        TColorButton* Button;
        ~ComeUp() { Button->SetDown(false); }
    } Guard{this};
    if (rect().contains(Event->position().toPoint()))
        Click();
}
