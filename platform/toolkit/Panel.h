#pragma once

// A panel: filled with its colour, a caption centred in it, and outer and inner bevels.

#include "Object.h"

#include <QWidget>

#include <string>

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TPanel(QWidget* Parent = nullptr);

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& Value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut Value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    std::string FCaption;
    TBevelCut FBevelOuter = bvRaised;
    TBevelCut FBevelInner = bvNone;
};
