#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Work that may wait on a disk (a flush to a slow card takes seconds) runs on
// a worker thread: the main thread never waits on a card. Work still running
// when the application ends is waited for as it quits, so that a flush is
// never cut short.
class BackgroundWork {
public:
    // Runs `work` on a worker thread, then `done` on the main thread, skipped when
    // `context` (when one is given) has been destroyed by then. Main thread.
    static void run(std::function<void()> work, QObject* context, std::function<void()> done);

    // The same with the work's result handed to `done`.
    template <typename Result>
    static void run(std::function<Result()> work, QObject* context, std::function<void(const Result&)> done) {
        auto result = std::make_shared<Result>();
        run([work = std::move(work), result] { *result = work(); }, context,
            [done = std::move(done), result] { done(*result); });
    }

    // Runs `work` on a worker thread and waits for it in an event loop of its own:
    // the windows are painted and timers fire meanwhile, the user's input is handled
    // only with `userInput`. Returns once the work has ended (when the application
    // quits meanwhile, the rest is waited for without the loop). Main thread.
    static void runAndWait(std::function<void()> work, bool userInput);
};
