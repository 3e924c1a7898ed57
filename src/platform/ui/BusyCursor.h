#pragma once

#include <qnamespace.h>

// Shows the busy cursor over every window of the application while it lives:
// the wait cursor for work that holds the main thread (a tool run and waited
// for, a large copy), during which the windows cannot answer; Qt::BusyCursor
// for work beside the windows, which still answer. Guards nest; each one gives
// back what it set. Without a GUI application it does nothing. Main thread.
class BusyCursor {
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    // Whether a guard is alive now.
    static bool isShown();

private:
    bool m_set = false;
};
