#include "playback/PreparationJob.h"

#include "metadata/FFmpeg.h"
#include "metadata/PacketCache.h"
#include "platform/system/DetachedWork.h"
#include "platform/system/MainQueue.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>

namespace {

// Jobs whose thread still runs.
std::atomic<int> g_running{0};

std::shared_ptr<Asset> readTracks(const QUrl& file) {
    const auto& environment = channelCompositionEnvironment();
    if (environment.readTracks)
        return environment.readTracks(file);
    auto asset = Asset::assetWithUrl(file);
    asset->tracks(); // read here, not at the first look on the main thread
    return asset;
}

// The metadata getUserData caches; a file no parser reads is handed to the reader as getUserData does.
std::optional<orvoPacketModel> readMetadata(const QString& path) {
    const auto& environment = channelCompositionEnvironment();
    if (environment.readMetadata)
        return environment.readMetadata(path);
    std::optional<orvoPacketModel> model = parseUserData(path);
    if (!model)
        FFmpeg().getDataForFile(path);
    return model;
}

} // namespace

struct PreparationJob::State {
    std::atomic<bool> abandoned{false};
    std::atomic<int> permille{0};
    // Main thread only: taken away when the job is given up.
    Done done;
};

PreparationJob::PreparationJob(QList<Channel> channels, bool rewrap, bool hevcTest, QString metadataPath,
                               QObject* parent)
    : QObject(parent), m_channels(std::move(channels)), m_rewrap(rewrap), m_hevcTest(hevcTest),
      m_metadataPath(std::move(metadataPath)), m_state(std::make_shared<State>()) {}

PreparationJob::~PreparationJob() {
    abandon();
}

QList<QUrl> PreparationJob::files() const {
    QList<QUrl> files;
    for (const Channel& channel : m_channels)
        files.append(channel.file);
    return files;
}

void PreparationJob::start(Done done) {
    m_state->done = std::move(done);
    const QString folder = m_rewrap ? rewrapFolder() : QString();
    ++g_running;
    // Not waited for: a card that stalls a read for good must not hold the player's quit. The
    // tool it starts ends with it (Process).
    DetachedWork::start([state = m_state, channels = m_channels, rewrap = m_rewrap, hevcTest = m_hevcTest,
                         metadataPath = m_metadataPath, folder] {
        using Outcome = RewrapResult::Outcome;
        const double steps = double(channels.size() + (metadataPath.isEmpty() ? 0 : 1));
        const auto reach = [&](double step) { state->permille = int(step / steps * 1000.0); };
        QList<Prepared> results;
        bool failed = false;
        for (qsizetype i = 0; i < channels.size() && !state->abandoned && !failed; ++i) {
            Prepared prepared;
            prepared.source = FileStamp::of(channels[i].file);
            prepared.unchanged = prepared.source == channels[i].kept;
            if (!prepared.unchanged && rewrap) {
                const bool hevc = hevcTest && i == 0 && FFmpeg().isH265(prepared.source.path);
                prepared.rewrap = aviToMov(channels[i].file, hevc, folder, [&](double part) {
                    reach(double(i) + part);
                    return !state->abandoned;
                });
                // A channel file that is not there runs nothing; any other failure ends the job.
                failed = prepared.rewrap.outcome != Outcome::Rewrapped &&
                         prepared.rewrap.outcome != Outcome::NotAFile;
            } else if (!prepared.unchanged) {
                prepared.tracks = readTracks(channels[i].file);
            }
            results.append(std::move(prepared));
            reach(double(i + 1));
        }
        std::optional<orvoPacketModel> metadata;
        if (!failed && !metadataPath.isEmpty() && !state->abandoned)
            metadata = readMetadata(metadataPath);
        if (!state->abandoned) {
            mainQueueAsync([state, results, metadata] {
                if (state->done && !state->abandoned)
                    std::exchange(state->done, {})(results, metadata);
            });
        }
        // A job given up removes its copies before it counts as ended.
        results.clear();
        --g_running;
    });
}

void PreparationJob::abandon() {
    m_state->abandoned = true;
    m_state->done = {};
}

double PreparationJob::progress() const {
    return m_state->permille / 1000.0;
}

void PreparationJob::waitForAbandoned(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (g_running > 0 && clock.elapsed() < timeoutMs)
        QThread::msleep(10);
}
