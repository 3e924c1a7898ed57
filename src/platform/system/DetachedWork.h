#pragma once

#include <functional>

// Work on a thread of its own that nobody waits for: reading a card that may
// never come back from a read(). The work must own everything it uses and
// hand its results to the main queue. The process counts such threads, so
// that quitting while one is still out can skip the destructors of the
// process-wide objects it might still touch.
class DetachedWork {
public:
    // Runs `work` on a new thread, detached.
    static void start(std::function<void()> work);
    // How many of those threads have not yet returned.
    static int running();
};
