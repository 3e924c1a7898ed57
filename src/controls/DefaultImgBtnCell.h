#pragma once

#include "controls/ImageButtonCell.h"

// An image button whose image covers the whole frame (the picture shown
// while nothing plays, the map placeholder, the meter and GPS pictures). Its
// text, when it has one, is written over the lower part of the picture (what
// is being prepared while nothing plays yet).
class DefaultImgBtnCell : public ImageButtonCell {
    Q_OBJECT

public:
    explicit DefaultImgBtnCell(QWidget* parent = nullptr);

    QRectF imageRect(const QRectF& frame) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
