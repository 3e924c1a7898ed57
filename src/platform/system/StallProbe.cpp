/*
 * Starts, when KAVRIN_STALL_PROBE names a file and an application object exists, a precise 100 ms
 * timer that logs to that file. The file and timer are owned by the application and live until it
 * ends. A shared clock, captured by the timer's handler, remembers the previous tick so that each
 * tick can tell how late it came.
 */
#include "platform/system/StallProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <memory>

namespace {

constexpr int kIntervalMs = 100;
constexpr qint64 kReportedLateMs = 50;

} // namespace

void StallProbe::startFromEnvironment() {
    const QByteArray path = qgetenv("KAVRIN_STALL_PROBE");
    // Without an application object there is nothing to own the file and timer.
    if (path.isEmpty() || !QCoreApplication::instance())
        return;
    auto* file = new QFile(QFile::decodeName(path), QCoreApplication::instance());
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setTimerType(Qt::PreciseTimer);
    struct Clock {
        QElapsedTimer sinceStart;
        qint64 lastTick = 0;
    };
    auto clock = std::make_shared<Clock>();
    clock->sinceStart.start();
    QObject::connect(timer, &QTimer::timeout, file, [file, clock] {
        const qint64 now = clock->sinceStart.elapsed();
        // Ticks at 100 and then 260 ms give 260 - 100 - 100 = 60 ms late, which is reported.
        const qint64 late = now - clock->lastTick - kIntervalMs;
        clock->lastTick = now;
        if (late > kReportedLateMs) {
            // The monotonic clock's own milliseconds, so that other processes can line them up.
            const qint64 at = clock->sinceStart.msecsSinceReference() + now;
            file->write(QByteArray::number(at) + ' ' + QByteArray::number(late) + '\n');
            // Each line is flushed at once, so it reaches the file even if the process is killed.
            file->flush();
        }
    });
    timer->start(kIntervalMs);
}
