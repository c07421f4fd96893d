#pragma once

// A label that hands its address to the shell's open action when clicked: the left button pressed
// and released over it (the second press of a double click counts for nothing). A mail link opens
// "mailto:" and the bare address, a web link the address as it stands; an empty address opens nothing.
// While the pointer is over an active link it shows the link cursor and its text underlined in a
// lighter tint; leaving brings back the cursor it had and the plain text.

#include "Label.h"

#include <QColor>
#include <QCursor>
#include <QFont>

#include <functional>
#include <string>

enum TLinkKind { lkMail, lkWebPage };

// The hover tint: each of red, green and blue c becomes 255 - 0.65 x (256 - c), to the nearest whole number.
QColor LinkHoverTint(const QColor& Color);

// The link cursor: a 32 x 32 monochrome pointing hand, hot spot at the fingertip (7, 1).
QCursor LinkCursor();

class TLinkLabel : public TLabel {
    Q_OBJECT
public:
    explicit TLinkLabel(QWidget* Parent = nullptr);

    TLinkKind LinkKind() const { return FLinkKind; }
    void SetLinkKind(TLinkKind Value) { FLinkKind = Value; }
    const std::string& Address() const { return FAddress; }
    void SetAddress(const std::string& Value) { FAddress = Value; }
    bool LinkActive() const { return FLinkActive; }
    void SetLinkActive(bool Value) { FLinkActive = Value; }

    // The click that pressing and releasing the left button over it gives; a screen reader's press too.
    void Click();

    // Raised in this order by a click: OnClick, then, when there is a target, OnLinkExecuted
    // just before the target goes to the shell. OnMouseEnter/OnMouseLeave follow the hover look.
    std::function<void(TObject* Sender)> OnClick;
    std::function<void(TObject* Sender)> OnLinkExecuted;
    std::function<void(TObject* Sender)> OnMouseEnter;
    std::function<void(TObject* Sender)> OnMouseLeave;

protected:
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;
    void enterEvent(QEnterEvent* Event) override;
    void leaveEvent(QEvent* Event) override;

private:
    std::string Target() const; // empty when the click opens nothing
    void ShowHoverLook();
    void ShowPlainLook();

    TLinkKind FLinkKind = lkWebPage;
    std::string FAddress;
    bool FLinkActive = true;

    bool FPressed = false;
    bool FHovered = false;
    bool FHadOwnCursor = false; // restore "no cursor of its own" as such, not as a copy of the arrow
    QCursor FRememberedCursor;
    QColor FPlainColor;
    QFont FPlainFont;
};
