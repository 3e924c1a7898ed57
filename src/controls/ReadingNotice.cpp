/*
 * Keeps a click-through notice label centred over an area of its parent. It re-places itself on
 * resize and move events of both the parent and the area, which it filters. It shows the localized
 * card-reading progress with numbers grouped for the locale.
 */
#include "controls/ReadingNotice.h"

#include "platform/system/Localization.h"

#include <QEvent>
#include <QLocale>

ReadingNotice::ReadingNotice(QWidget* covered, QWidget* area)
    : QLabel(covered), m_area(area ? area : covered) {
    setObjectName(QStringLiteral("readingNotice"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setStyleSheet(QStringLiteral("QLabel#readingNotice { color: white; background: rgba(0, 0, 0, 190);"
                                 " border-radius: 6px; padding: 8px 16px; }"));
    // Both widgets are watched because either can change size or position on its own. The area is
    // installed only when it differs, so one filter serves when the two are the same widget.
    covered->installEventFilter(this);
    if (m_area != covered)
        m_area->installEventFilter(this);
    hide();
}

QString ReadingNotice::progressText(qsizetype done, qsizetype total) {
    // A negative total marks the listing phase, before files are counted, so the text carries no
    // counts.
    if (total < 0)
        return localized("Reading the card\u2026");
    // Grouped as the interface language writes numbers: 1,000.
    const QLocale locale;
    return localized("Reading the card\u2026 %1 of %2").arg(locale.toString(done), locale.toString(total));
}

void ReadingNotice::showProgress(qsizetype done, qsizetype total) {
    setText(progressText(done, total));
    place();
    show();
    raise();
}

bool ReadingNotice::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        place();
    return QLabel::eventFilter(watched, event);
}

void ReadingNotice::place() {
    QWidget* covered = parentWidget();
    if (!covered || !m_area)
        return;
    // adjustSize runs first so sizeHint matches the new text.
    adjustSize();
    QRect area = m_area->rect();
    area.moveTopLeft(m_area->mapTo(covered, QPoint(0, 0)));
    // The frame is bounded by the area: a 300-pixel-wide hint in a 200-pixel-wide area gives a
    // 200-pixel-wide notice, centred on the area mapped into the parent's coordinates.
    QRect frame(QPoint(0, 0), sizeHint().boundedTo(area.size()));
    frame.moveCenter(area.center());
    setGeometry(frame);
}
