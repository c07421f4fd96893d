#pragma once

// A one-line, left-aligned, opaque text label that sizes itself to its text. Background and text
// colours come from its palette (the parent's unless set on the label); "&" is drawn as it stands.

#include "Object.h"

#include <QFont>
#include <QTextLayout>
#include <QWidget>

#include <string>

class TLabel : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TLabel(QWidget* Parent = nullptr);

    const std::string& Caption() const { return FCaption; }
    // Resizes and redraws only when the text changes; a change that keeps the size redraws from
    // where the new text starts to differ.
    void SetCaption(const std::string& Value);
    // The room the design gives the text: a wider text is drawn in a narrowed font so it stays
    // whole there. 0, the default, sets no limit.
    void SetTextRoom(int Width);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    void FitToText();
    void LayOut(const QFont& Font);

    std::string FCaption;
    QString FText;
    int FTextRoom = 0;
    QTextLayout FLayout; // the text shaped in the label's font, narrowed where the room asks for it
    int FInkOverhang = 0; // how far left of its place a glyph of the layout's font may draw, in pixels
};
