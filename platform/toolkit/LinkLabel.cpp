#include "LinkLabel.h"

#include "Look.h"
#include "ShellOpen.h"

#include <QBitmap>
#include <QImage>
#include <QMouseEvent>

#include <array>

namespace {

// The hand: 'X' black outline, '.' white inside, blank transparent. The rows not given are empty.
constexpr std::array<const char*, 20> HandRows = {
    "      XXX",
    "     X...X",
    "     X...X",
    "     X...X",
    "     X...X",
    "     X...XXX",
    "     X...X..XXX",
    "     X...X..X..XX",
    "  XX X...X..X..X.X",
    "  X.XX.........X.X",
    "  X..X...........X",
    "   X.............X",
    "   X.............X",
    "    X............X",
    "    X...........X",
    "     X..........X",
    "     X.........X",
    "      X........X",
    "      X........X",
    "      XXXXXXXXXX",
};
constexpr int CursorSize = 32;
constexpr QPoint HotSpot(7, 1);

// 255 - 0.65 x (256 - c), the product worked in hundredths and rounded to the nearest whole number,
// halves to the even one (as the button's tints round).
int Tint(int C)
{
    const int Hundredths = 65 * (256 - C);
    const int Whole = Hundredths / 100, Rest = Hundredths % 100;
    return 255 - (Rest > 50 || (Rest == 50 && Whole % 2 == 1) ? Whole + 1 : Whole);
}

} // namespace

QColor LinkHoverTint(const QColor& Color)
{
    return QColor(Tint(Color.red()), Tint(Color.green()), Tint(Color.blue()));
}

QCursor LinkCursor()
{
    // In a monochrome bitmap colour 1 is black; the mask's 1 marks the opaque pixels.
    QImage Shape(CursorSize, CursorSize, QImage::Format_Mono), Mask(CursorSize, CursorSize, QImage::Format_Mono);
    Shape.fill(0);
    Mask.fill(0);
    for (int Y = 0; Y < int(HandRows.size()); ++Y)
        for (int X = 0; HandRows[Y][X] != '\0'; ++X) {
            Shape.setPixel(X, Y, HandRows[Y][X] == 'X');
            Mask.setPixel(X, Y, HandRows[Y][X] != ' ');
        }
    return QCursor(QBitmap::fromImage(Shape), QBitmap::fromImage(Mask), HotSpot.x(), HotSpot.y());
}

TLinkLabel::TLinkLabel(QWidget* Parent) : TLabel(Parent) {}

void TLinkLabel::mousePressEvent(QMouseEvent* Event)
{
    if (Event->button() == Qt::LeftButton)
        FPressed = true;
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* Event)
{
    if (Event->button() != Qt::LeftButton || !FPressed)
        return;
    FPressed = false;
    if (rect().contains(Event->position().toPoint()))
        Click();
}

// The second press of a double click arrives here instead of as a press: it starts no click.
void TLinkLabel::mouseDoubleClickEvent(QMouseEvent*) {}

void TLinkLabel::Click()
{
    if (OnClick)
        OnClick(this);
    const std::string Opened = Target();
    if (Opened.empty())
        return;
    if (OnLinkExecuted)
        OnLinkExecuted(this);
    ShellOpen(Opened);
}

std::string TLinkLabel::Target() const
{
    if (!FLinkActive || !isEnabled() || FAddress.empty())
        return {};
    return FLinkKind == lkMail ? "mailto:" + FAddress : FAddress;
}

void TLinkLabel::enterEvent(QEnterEvent* Event)
{
    if (FLinkActive && isEnabled() && !FHovered)
        ShowHoverLook();
    TLabel::enterEvent(Event);
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TLinkLabel::leaveEvent(QEvent* Event)
{
    if (FHovered)
        ShowPlainLook();
    TLabel::leaveEvent(Event);
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TLinkLabel::ShowHoverLook()
{
    FHovered = true;
    FHadOwnCursor = testAttribute(Qt::WA_SetCursor);
    FRememberedCursor = cursor();
    setCursor(LinkCursor());

    FPlainColor = palette().color(QPalette::WindowText);
    SetTextColor(*this, LinkHoverTint(FPlainColor));
    FPlainFont = font();
    QFont Underlined = FPlainFont;
    Underlined.setUnderline(true);
    setFont(Underlined);
}

void TLinkLabel::ShowPlainLook()
{
    FHovered = false;
    if (FHadOwnCursor)
        setCursor(FRememberedCursor);
    else
        unsetCursor();

    SetTextColor(*this, FPlainColor);
    setFont(FPlainFont);
}
