#include "platform/system/BackgroundWork.h"

#include "platform/system/MainQueue.h"

#include <QEventLoop>
#include <QPointer>
#include <QSemaphore>
#include <QThreadPool>

void BackgroundWork::run(std::function<void()> work, QObject* context, std::function<void()> done) {
    // Made here, on the main thread, and read only there.
    const QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    // The application's own pool: the application waits for it when it ends.
    QThreadPool::globalInstance()->start(
        [work = std::move(work), done = std::move(done), guard, guarded]() mutable {
            work();
            mainQueueAsync([done = std::move(done), guard, guarded] {
                if (done && (!guarded || guard))
                    done();
            });
        });
}

void BackgroundWork::runAndWait(std::function<void()> work, bool userInput) {
    struct Wait {
        QSemaphore finished;
        QEventLoop* loop = nullptr; // main thread only
    };
    const auto wait = std::make_shared<Wait>();
    QEventLoop loop;
    wait->loop = &loop;
    QThreadPool::globalInstance()->start([work = std::move(work), wait] {
        work();
        wait->finished.release();
        mainQueueAsync([wait] {
            if (wait->loop)
                wait->loop->quit();
        });
    });
    // Quit by the work's end, or early when the application quits.
    loop.exec(userInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    wait->loop = nullptr;
    wait->finished.acquire();
}
