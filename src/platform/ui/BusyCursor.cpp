/*
 * Sets Qt's override cursor once per guard and counts the live guards in g_depth. Each destructor
 * restores only what its own constructor set, so nested guards unwind in order.
 */
#include "platform/ui/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace {
int g_depth = 0;
}

BusyCursor::BusyCursor(Qt::CursorShape shape) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    QGuiApplication::setOverrideCursor(QCursor(shape));
    m_set = true;
    ++g_depth;
}

BusyCursor::~BusyCursor() {
    if (!m_set)
        return;
    --g_depth;
    QGuiApplication::restoreOverrideCursor();
}

bool BusyCursor::isShown() {
    return g_depth > 0;
}
