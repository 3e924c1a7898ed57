#include "platform/system/DetachedWork.h"

#include <atomic>
#include <thread>

namespace {

// A plain integer: it outlives every static that a late thread could touch.
std::atomic<int> g_running{0};

} // namespace

void DetachedWork::start(std::function<void()> work) {
    ++g_running;
    std::thread([work = std::move(work)]() mutable {
        work();
        // What the work held goes before the thread counts as done.
        work = nullptr;
        --g_running;
    }).detach();
}

int DetachedWork::running() {
    return g_running.load();
}
