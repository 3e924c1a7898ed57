#pragma once

#include <QLabel>

// A one-line plain text drawn as a label draws it, but shortened with "…" in the middle where its
// frame is narrower than the text, rather than cut off at the frame's edge. The layout may give it
// less than its text's width (its minimum and maximum sizes bound it).
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as drawn in the present width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};
