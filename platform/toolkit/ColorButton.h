#pragma once

// The colour push button: a vertical gradient face from white through its base colour to black,
// a one-pixel bevel, a white one-line caption. It takes no keyboard focus and answers the left
// mouse button only: pressed and released over it is a click; released elsewhere is none; the
// second press of a double click is none. Its defaults are the look both windows share.

#include "Object.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <string>

// The face colour of one of the 256 gradient bands (0 at the top) over Base.
QColor GradientBand(const QColor& Base, int Band);
// The bevel's two tints of Base.
QColor BevelHighlight(const QColor& Base);
QColor BevelShadow(const QColor& Base);

class TColorButton : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TColorButton(QWidget* Parent = nullptr);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    const QColor& Color() const { return FColor; }
    void SetColor(const QColor& Value);
    bool Down() const { return FDown; } // drawn pressed
    void Click(); // raises OnClick, as the left button pressed and released over it does

    std::function<void(TObject* Sender)> OnClick;

protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;
    void mouseReleaseEvent(QMouseEvent* Event) override;
    void mouseDoubleClickEvent(QMouseEvent* Event) override;

private:
    void SetDown(bool Value);

    std::string FCaption;
    QColor FColor;
    bool FDown = false;
};
