#pragma once

// The flushes to the disk as a test sees them: each call recorded as "kind name | what
// `look` saw then", the next flush of one kind failing with EIO, those of one kind held.

#include "platform/system/DiskFlush.h"
#include "platform/system/PartialFile.h"
#include "platform/system/Unzip.h"

#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace flushtest {

class FlushRecorder {
public:
    explicit FlushRecorder(std::function<QString()> look = {}) {
        DiskFlush::replace([this, look](DiskFlush::Kind kind, int, const QByteArray& path) {
            static const char* const kinds[] = {"file ", "folder ", "file system "};
            // Temporary names differ from run to run.
            QString name = QFileInfo(QString::fromUtf8(path)).fileName();
            if (PartialFile::isTemporaryName(name.toUtf8()))
                name = QStringLiteral("<temporary>");
            if (name.startsWith(QLatin1String(kUnzipTemporaryPrefix)))
                name = QStringLiteral("<unpacking>");
            const QString call =
                kinds[int(kind)] + name + (look ? QStringLiteral(" | ") + look() : QString());
            std::unique_lock<std::mutex> lock(m_lock);
            m_calls.append(call);
            ++waiting;
            m_released.wait(lock, [&] { return held != kind; });
            --waiting;
            if (failing != kind)
                return 0;
            failing.reset();
            return EIO;
        });
    }
    ~FlushRecorder() {
        release();
        DiskFlush::replace({});
    }

    // Set before the flushes start: the next of these fails, those wait for release().
    std::optional<DiskFlush::Kind> failing;
    std::optional<DiskFlush::Kind> held;
    // The flushes waiting now.
    std::atomic<int> waiting{0};

    void release() {
        const std::lock_guard<std::mutex> lock(m_lock);
        held.reset();
        m_released.notify_all();
    }
    QStringList calls() const {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }

private:
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    QStringList m_calls;
};

} // namespace flushtest
