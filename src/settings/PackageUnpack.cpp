#include "settings/PackageUnpack.h"

#include "platform/system/BackgroundWork.h"
#include "platform/system/FileManager.h"
#include "platform/system/MainQueue.h"

#include <QPointer>

#include <atomic>
#include <mutex>

namespace {

// Two runs on one card would take each other's temporary folder for a leftover.
std::mutex& cardWork() {
    static std::mutex lock;
    return lock;
}

} // namespace

struct PackageUnpack::Shared {
    std::atomic<bool> cancelled{false};
    std::atomic<int> lastPermille{-1};
    QPointer<PackageUnpack> owner; // main thread only
};

PackageUnpack::PackageUnpack(const QString& archivePath, const QString& folder, Progress progress,
                             Completion completion, QObject* parent)
    : QObject(parent), m_progress(std::move(progress)), m_completion(std::move(completion)),
      m_shared(std::make_shared<Shared>()) {
    m_shared->owner = this;
    struct Outcome {
        UnzipResult result;
        QString removalError;
    };
    const std::shared_ptr<Shared> shared = m_shared;
    BackgroundWork::run<Outcome>(
        [shared, archivePath, folder] {
            const std::lock_guard<std::mutex> lock(cardWork());
            UnzipOptions options;
            options.cancelled = &shared->cancelled;
            options.progress = [shared](qint64 written, qint64 total) {
                // One report per thousandth is plenty for a bar.
                const int permille = total > 0 ? int(written * 1000 / total) : 0;
                if (shared->lastPermille.exchange(permille) == permille)
                    return;
                mainQueueAsync([shared, written, total] {
                    if (PackageUnpack* owner = shared->owner;
                        owner && !owner->m_finished && owner->m_progress)
                        owner->m_progress(written, total);
                });
            };
            const std::optional<FileManager::ItemIdentity> archive = FileManager::identityOfItem(archivePath);
            Outcome outcome{unzipArchive(archivePath, folder, options), {}};
            // Only the archive unpacked: a new download may stand under its name by now.
            if (archive)
                outcome.removalError =
                    FileManager::removeFileIfStill(archivePath, *archive).value_or(QString());
            return outcome;
        },
        this, [this](const Outcome& outcome) { finish(outcome.result, outcome.removalError); });
}

PackageUnpack::~PackageUnpack() {
    cancel();
}

void PackageUnpack::cancel() {
    // The thread sees it at its next step; its result is dropped.
    m_shared->cancelled = true;
    m_finished = true;
}

void PackageUnpack::recover(const QString& folder, QObject* context,
                            std::function<void(bool recovered)> done) {
    BackgroundWork::run<bool>(
        [folder] {
            const std::lock_guard<std::mutex> lock(cardWork());
            return unzipRecover(folder) == 0;
        },
        context, std::move(done));
}

void PackageUnpack::finish(const UnzipResult& result, const QString& removalError) {
    if (m_finished)
        return;
    m_finished = true;
    if (m_completion) {
        // The completion may destroy this object's parent, and so this object.
        const Completion completion = std::move(m_completion);
        m_completion = {};
        completion(result, removalError);
    }
}
