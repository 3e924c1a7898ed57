#pragma once

#include "controls/ImageButtonCell.h"

#include <memory>

class BusyCursor;

// An image button whose image covers the whole frame (the picture shown
// while nothing plays, the map placeholder, the meter and GPS pictures). Its
// text, when it has one, is written over the lower part of the picture (what
// is being prepared while nothing plays yet).
class DefaultImgBtnCell : public ImageButtonCell {
    Q_OBJECT

public:
    explicit DefaultImgBtnCell(QWidget* parent = nullptr);
    ~DefaultImgBtnCell() override;

    QRectF imageRect(const QRectF& frame) const override;

    // What is being prepared while nothing plays ("Preparing the recording… 40%"), with the
    // busy cursor over the application while there is any (the windows still answer); an
    // empty text ends both.
    void showPreparing(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<BusyCursor> m_busyCursor;
};
