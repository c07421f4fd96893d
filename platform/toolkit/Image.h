#pragma once

// An image control: shows a bitmap at its top-left corner, or stretched to the whole control.

#include "Object.h"

#include <QImage>
#include <QWidget>

class TImage : public QWidget, public TObject {
    Q_OBJECT
public:
    explicit TImage(QWidget* Parent = nullptr);

    const QImage& Picture() const { return FPicture; }
    void SetPicture(const QImage& Value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);

protected:
    void paintEvent(QPaintEvent* Event) override;

private:
    QImage FPicture;
    bool FStretch = false;
};
