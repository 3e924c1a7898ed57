#pragma once

#include "platform/system/Unzip.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// A downloaded package unpacked onto the card on a thread of its own, so that
// the window stays responsive: all or nothing, flushed to the card before it
// is complete (see unzipArchive), and the archive is removed when the
// unpacking ends, whatever its result. Progress and the completion are
// delivered on the main thread. One unpacking or recovery runs at a time.
class PackageUnpack : public QObject {
    Q_OBJECT

public:
    using Progress = std::function<void(qint64 written, qint64 total)>;
    // The result, and the reason the archive could not be removed (empty when it was).
    using Completion = std::function<void(const UnzipResult& result, const QString& removalError)>;

    PackageUnpack(const QString& archivePath, const QString& folder, Progress progress, Completion completion,
                  QObject* parent);
    // Cancels a running unpacking.
    ~PackageUnpack() override;

    // Stops the unpacking and returns at once; its thread then removes what it
    // wrote and the archive (or puts the old files back when it was flushing
    // them), and the completion is not called. Nothing happens once it has ended.
    void cancel();
    bool isFinished() const { return m_finished; }

    // Undoes, on a thread of its own, an unpacking into `folder` that was cut off
    // (unzipRecover); `done` then runs on the main thread with whether the folder is
    // clean, unless `context` has gone.
    static void recover(const QString& folder, QObject* context, std::function<void(bool recovered)> done);

private:
    void finish(const UnzipResult& result, const QString& removalError);

    struct Shared;
    Progress m_progress;
    Completion m_completion;
    std::shared_ptr<Shared> m_shared; // with the unpacking's thread, which may outlive this object
    bool m_finished = false;
};
