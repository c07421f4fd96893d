#pragma once

// A one-line, left-aligned, opaque text label that sizes itself to its text. Background and text
// colours come from its palette (the parent's unless set on the label); "&" is drawn as it stands.

#include "Object.h"

#include <QFont>
#include <QSize>
#include <QString>
#include <QTextLayout>
#include <QWidget>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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
    // Lays out, all at once, texts the caption is about to show (a clock's coming seconds): shaping is
    // cheap while the text machinery is warm, and a SetCaption with one of them then shapes nothing.
    // Each call replaces what was foreseen before; a change of font or room drops it.
    void Foresee(const std::vector<std::string>& Captions);

protected:
    void paintEvent(QPaintEvent* Event) override;
    void changeEvent(QEvent* Event) override;

private:
    // A text shaped in the label's font, narrowed where the room asks for it, and what it takes.
    struct TLaidOut {
        std::unique_ptr<QTextLayout> Layout;
        QSize Size;
        int InkOverhang = 0; // how far left of its place a glyph of the layout's font may draw, in pixels
    };
    TLaidOut LaidOut(const QString& Text) const;
    void FitToText();
    void Show(TLaidOut Text);

    std::string FCaption;
    QString FText;
    int FTextRoom = 0;
    TLaidOut FShown; // FText's
    std::unordered_map<QString, TLaidOut> FForeseen;
};
