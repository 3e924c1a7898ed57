#include "playback/AviRewrapJob.h"

#include "metadata/FFmpeg.h"
#include "metadata/PacketCache.h"
#include "platform/system/FileManager.h"
#include "platform/system/MainQueue.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>

namespace {

// Jobs whose thread still runs.
std::atomic<int> g_running{0};

} // namespace

struct AviRewrapJob::State {
    std::atomic<bool> abandoned{false};
    std::atomic<int> permille{0};
    // Main thread only: taken away when the job is given up.
    Done done;
};

AviRewrapJob::AviRewrapJob(QList<QUrl> files, bool hevcTest, QString metadataPath, QObject* parent)
    : QObject(parent), m_files(std::move(files)), m_hevcTest(hevcTest),
      m_metadataPath(std::move(metadataPath)), m_state(std::make_shared<State>()) {}

AviRewrapJob::~AviRewrapJob() {
    abandon();
}

void AviRewrapJob::start(Done done) {
    m_state->done = std::move(done);
    const QString folder = rewrapFolder();
    ++g_running;
    // A thread of its own, not waited for: a card that stalls a probe for good must not hold the
    // player's quit. The tool it starts ends with it (Process).
    std::thread([state = m_state, files = m_files, hevcTest = m_hevcTest, metadataPath = m_metadataPath,
                 folder] {
        QList<RewrapResult> results;
        for (qsizetype i = 0; i < files.size() && !state->abandoned; ++i) {
            const QUrl& file = files[i];
            const bool hevc = hevcTest && i == 0 &&
                              FFmpeg().isH265(file.isLocalFile() ? FileManager::filePath(file) : file.path());
            results.append(aviToMov(file, hevc, folder, [&](double part) {
                state->permille = int((double(i) + part) / double(files.size()) * 1000.0);
                return !state->abandoned;
            }));
            // A channel file that is not there runs nothing; any other failure ends the job.
            const RewrapResult::Outcome outcome = results.last().outcome;
            if (outcome != RewrapResult::Outcome::Rewrapped && outcome != RewrapResult::Outcome::NotAFile)
                break;
        }
        const bool rewrapped = std::all_of(results.cbegin(), results.cend(), [](const RewrapResult& result) {
            return result.outcome == RewrapResult::Outcome::Rewrapped ||
                   result.outcome == RewrapResult::Outcome::NotAFile;
        });
        std::optional<orvoPacketModel> metadata;
        if (rewrapped && !metadataPath.isEmpty() && !state->abandoned)
            metadata = parseUserData(metadataPath);
        if (!state->abandoned) {
            mainQueueAsync([state, results, metadata] {
                if (state->done && !state->abandoned)
                    std::exchange(state->done, {})(results, metadata);
            });
        }
        // A job given up removes its copies before it counts as ended.
        results.clear();
        --g_running;
    }).detach();
}

void AviRewrapJob::abandon() {
    m_state->abandoned = true;
    m_state->done = {};
}

double AviRewrapJob::progress() const {
    return m_state->permille / 1000.0;
}

void AviRewrapJob::waitForAbandoned(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (g_running > 0 && clock.elapsed() < timeoutMs)
        QThread::msleep(10);
}
