#pragma once

// The flushes to the disk as a test sees them: each call recorded with what the
// test looks at in that moment, some made to fail, or held until released.

#include "platform/system/DiskFlush.h"
#include "platform/system/PartialFile.h"
#include "platform/system/Unzip.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <condition_variable>
#include <functional>
#include <mutex>

namespace flushtest {

class FlushRecorder {
public:
    // `look` runs at each flush, on the flushing thread; its text is recorded with it.
    explicit FlushRecorder(std::function<QString()> look = {}) : m_look(std::move(look)) {
        DiskFlush::replace([this](DiskFlush::Kind kind, int, const QByteArray& path) {
            static const char* const kinds[] = {"file", "folder", "file system"};
            // Temporary names differ from run to run.
            QString name = QFileInfo(QFile::decodeName(path)).fileName();
            if (PartialFile::isTemporaryName(name.toUtf8()))
                name = QStringLiteral("<temporary>");
            else if (name.startsWith(QLatin1String(kUnzipTemporaryPrefix)))
                name = QStringLiteral("<unpacking>");
            QString call = QLatin1String(kinds[int(kind)]) + QLatin1Char(' ') + name;
            if (m_look)
                call += QStringLiteral(" | ") + m_look();
            std::unique_lock<std::mutex> lock(m_lock);
            m_calls.append(call);
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, [&] { return !m_holding || kind != m_heldKind; });
            --m_waiting;
            if (kind == m_failKind && m_failTimes > 0) {
                --m_failTimes;
                return EIO;
            }
            return 0;
        });
    }
    ~FlushRecorder() {
        release();
        DiskFlush::replace({});
    }

    // The next `times` flushes of `kind` fail with EIO.
    void fail(DiskFlush::Kind kind, int times = 1) {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_failKind = kind;
        m_failTimes = times;
    }
    // Flushes of `kind` wait until release().
    void hold(DiskFlush::Kind kind) {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_heldKind = kind;
        m_holding = true;
    }
    void release() {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_holding = false;
        m_changed.notify_all();
    }
    // Whether a flush is waiting now.
    bool waiting() const {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_waiting > 0;
    }
    QStringList calls() const {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_calls;
    }

private:
    std::function<QString()> m_look;
    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    QStringList m_calls;
    DiskFlush::Kind m_failKind = DiskFlush::Kind::File;
    int m_failTimes = 0;
    DiskFlush::Kind m_heldKind = DiskFlush::Kind::File;
    bool m_holding = false;
    int m_waiting = 0;
};

} // namespace flushtest
