/*
 * Routes every flush through a function that tests may swap in, under a mutex, or else through
 * fsync or syncfs. flushPath opens the path only to get a handle for that same route.
 */
#include "platform/system/DiskFlush.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex& replacementLock() {
    static std::mutex lock;
    return lock;
}

DiskFlush::Function& replacement() {
    static DiskFlush::Function function;
    return function;
}

int realFlush(DiskFlush::Kind kind, int handle) {
    const int result = kind == DiskFlush::Kind::FileSystem ? ::syncfs(handle) : ::fsync(handle);
    // EINVAL: a file system or special file that keeps nothing to flush.
    return result == 0 || errno == EINVAL ? 0 : errno;
}

} // namespace

int DiskFlush::flush(Kind kind, int handle, const QByteArray& path) {
    Function function;
    {
        const std::lock_guard<std::mutex> guard(replacementLock());
        // Copied under the lock and called outside it: a slow or waiting replacement never holds
        // up replace(), and a concurrent replace() cannot destroy the function while it runs.
        function = replacement();
    }
    return function ? function(kind, handle, path) : realFlush(kind, handle);
}

int DiskFlush::flushPath(Kind kind, const QByteArray& path) {
    // Read-only opening also works for a folder; O_NONBLOCK keeps a FIFO from holding the open.
    const int handle = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return errno;
    const int error = flush(kind, handle, path);
    ::close(handle);
    return error;
}

void DiskFlush::replace(Function function) {
    const std::lock_guard<std::mutex> guard(replacementLock());
    replacement() = std::move(function);
}
