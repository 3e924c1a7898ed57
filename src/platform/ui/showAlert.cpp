#include "platform/ui/showAlert.h"

#include "platform/system/Localization.h"
#include "platform/ui/ModalSession.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// Gives the message's label room for its longest line, as far as the screen allows. Without it
// the box takes the width of the message's longest word, and a text without spaces (Japanese),
// which may break between any two letters, breaks inside words to fit it.
void keepLinesWhole(QMessageBox& alert, const QString& message) {
    QLabel* shown = nullptr;
    for (QLabel* label : alert.findChildren<QLabel*>()) {
        if (label->text() == message)
            shown = label;
    }
    const QScreen* screen = alert.screen();
    if (!shown || !screen)
        return;
    // The width the label asks for when it does not wrap.
    shown->setWordWrap(false);
    const int widest = shown->sizeHint().width();
    shown->setWordWrap(true);
    // The box stays within a screen up to 1024 px wide, else within 480 px less than the screen
    // and 1000 px, and breaks lines anywhere beyond that: the label leaves 100 px of it to the
    // icon and the margins, and is never wider than 800 px.
    const int screenWidth = screen->availableGeometry().width();
    const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
    shown->setMinimumWidth(std::min(widest, std::max(0, std::min(boxLimit - 100, 800))));
}

// Room the desktop's title bar takes beside the title: the window's icon, its buttons, padding.
constexpr int kTitleBarControls = 120;

// Gives the box room for its whole window title as the desktop shows it (the title, a dash and
// the application's name, in a bold title font) beside the title bar's buttons. The box sizes
// itself for its title alone and a little room; the desktop then cuts the title in the middle.
void keepTitleWhole(QMessageBox& alert) {
    auto* grid = qobject_cast<QGridLayout*>(alert.layout());
    const QScreen* screen = alert.screen();
    if (!grid || !screen)
        return;
    QString shown = alert.windowTitle();
    const QString application = QGuiApplication::applicationDisplayName();
    if (!application.isEmpty() && shown != application)
        shown += QStringLiteral(" \u2014 ") + application;
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int wanted = QFontMetrics(font).horizontalAdvance(shown) + kTitleBarControls;
    const QMargins margins = grid->contentsMargins();
    const int width =
        std::min(wanted, screen->availableGeometry().width()) - margins.left() - margins.right();
    // A row of its own under the others, as wide as the title needs.
    grid->addItem(new QSpacerItem(std::max(0, width), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, std::max(1, grid->columnCount()));
}

void showMessage(QMessageBox::Icon icon, const char* objectName, const QString& title,
                 const QString& message) {
    QMessageBox alert(icon, localized(title), QString(), QMessageBox::NoButton, QApplication::activeWindow());
    alert.setObjectName(QString::fromLatin1(objectName));
    alert.setWindowTitle(localized(title));
    alert.setText(localized(title));
    alert.setInformativeText(localized(message));
    keepLinesWhole(alert, localized(message));
    // The same word as every other confirming button of the interface language.
    alert.addButton(localized("OK"), QMessageBox::AcceptRole);
    keepTitleWhole(alert);
    ModalSession::run(alert);
}

} // namespace

void showAlert(const QString& title, const QString& message) {
    showMessage(QMessageBox::Warning, "showAlert", title, message);
}

void showNotice(const QString& title, const QString& message) {
    showMessage(QMessageBox::Information, "showNotice", title, message);
}
