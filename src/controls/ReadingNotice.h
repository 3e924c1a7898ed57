#pragma once

#include <QLabel>
#include <QPointer>

// The notice that a card is being read, "Reading the card… 340 of 1,000",
// kept in the middle of the view it covers while that view is used as ever:
// clicks pass through it.
class ReadingNotice : public QLabel {
    Q_OBJECT

public:
    // A notice over `area` of `covered` (its viewport, say); `covered` is its parent.
    explicit ReadingNotice(QWidget* covered, QWidget* area = nullptr);

    // The text for `done` of `total` recording files; a negative total while
    // the folder itself is listed.
    static QString progressText(qsizetype done, qsizetype total);
    // Shows the notice with that text.
    void showProgress(qsizetype done, qsizetype total);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QPointer<QWidget> m_area;
};
