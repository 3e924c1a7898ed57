#include "playback/RecordingPlayback.h"

#include "platform/system/Localization.h"
#include "platform/system/LogCategories.h"
#include "platform/system/MainQueue.h"
#include "playback/ChannelComposition.h"
#include "playback/ChannelSync.h"
#include "playback/PlayerPool.h"
#include "playback/PreparationJob.h"
#include "playback/RewrapCache.h"
#include "shared/PlayerState.h"

#include "metadata/FFmpeg.h"
#include "metadata/PacketCache.h"
#include "metadata/RecordingList.h"
#include "platform/media/Asset.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/system/FileManager.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

void print(const QString& text) {
    platform::logLine(platform::lcPlayback(), text);
}

// A new composition of `video` and, when given, `sound`, each over the
// asset's duration from zero; a track that cannot be inserted is left out.
std::shared_ptr<MutableComposition> channelComposition(const std::shared_ptr<Asset>& asset,
                                                       const std::shared_ptr<AssetTrack>& video,
                                                       const std::shared_ptr<AssetTrack>& sound,
                                                       bool printErrors) {
    auto composition = MutableComposition::composition();
    auto videoTrack = composition->addMutableTrackWithMediaType(video->mediaType(), 0);
    const MediaTimeRange range(MediaTime::zero(), asset->duration());
    QString error;
    if (sound) {
        if (auto soundTrack = composition->addMutableTrackWithMediaType(sound->mediaType(), 0)) {
            if (!soundTrack->insertTimeRange(range, sound, MediaTime::zero(), &error)) {
                if (printErrors)
                    print(error);
                composition->removeTrack(soundTrack);
            }
        }
    }
    if (videoTrack && !videoTrack->insertTimeRange(range, video, MediaTime::zero(), &error)) {
        if (printErrors)
            print(error);
        composition->removeTrack(videoTrack);
        videoTrack = nullptr;
    }
    // A channel shorter than its recording lasts as long as the recording, holding its last
    // picture: the recording ends with its longest channel, whichever channel is shown.
    if (videoTrack && videoTrack->timeRange().end() < range.duration) {
        const MediaTime end = videoTrack->timeRange().end();
        videoTrack->insertEmptyTimeRange(MediaTimeRange(end, range.duration - end));
    }
    return composition;
}

std::shared_ptr<AssetTrack> soundTrackOf(const std::shared_ptr<Asset>& asset,
                                         RecordingPlayback::SoundTrack which) {
    const auto sounds = asset->tracksWithMediaType(MediaType::Audio);
    if (sounds.isEmpty())
        return nullptr;
    return which == RecordingPlayback::SoundTrack::First ? sounds.first() : sounds.last();
}

// How long a preparation runs before the busy cursor and its progress show, and how often that is told.
constexpr int kPreparationShownAfterMs = 1000;
constexpr int kPreparationProgressMs = 250;

bool isAvi(const QUrl& url) {
    return QFileInfo(url.path()).suffix().toLower() == QLatin1String("avi");
}

QString localPath(const QUrl& url) {
    return url.isLocalFile() ? FileManager::filePath(url) : url.path();
}

// The files of an entry: its own and its siblings'.
QList<QUrl> filesOf(const orvoTableModel& entry) {
    QList<QUrl> files{entry.url};
    for (const std::optional<QUrl>& sibling : {entry.row.merge, entry.row.merge2})
        if (sibling)
            files.append(*sibling);
    return files;
}

// The channel files an entry plays: its own and, for a composition, the
// siblings its row in recordingList names (as makeChannelComposition finds them).
QList<QUrl> channelFiles(const orvoTableModel& entry, bool composition) {
    if (composition) {
        for (const orvoTableModel& candidate : std::as_const(recordingList))
            if (candidate.url == entry.url)
                return filesOf(candidate);
    }
    return {entry.url};
}

// The asset last made for an entry. The next screen playing the same recording (full screen
// after the window player, and back) takes it while its channel files' kept assets stay the same.
struct KeptAsset {
    QUrl url;
    bool composition = false;
    QList<std::shared_ptr<Asset>> channels;
    std::shared_ptr<Asset> asset;
};

KeptAsset& keptAsset() {
    static KeptAsset kept;
    return kept;
}

} // namespace

RecordingPlayback::RecordingPlayback(QObject* parent) : QObject(parent) {}

RecordingPlayback::~RecordingPlayback() {
    if (m_endObserver)
        NotificationCenter::defaultCenter().removeObserver(m_endObserver);
}

Player* RecordingPlayback::addPlayer() {
    Player* player = PlayerPool::take(this);
    players.append(player);
    return player;
}

void RecordingPlayback::releasePlayers() {
    unload();
    const QList<Player*> released = players;
    players.clear();
    channelSync().setPlayers({});
    for (Player* player : released)
        PlayerPool::giveBack(player);
}

FFmpeg& RecordingPlayback::reader() {
    if (!m_reader)
        m_reader = std::make_unique<FFmpeg>();
    return *m_reader;
}

std::shared_ptr<Asset> RecordingPlayback::assetForEntry(const orvoTableModel& entry, bool composition) {
    QList<std::shared_ptr<Asset>> channels;
    for (const QUrl& file : channelFiles(entry, composition))
        channels.append(RewrapCache::kept(localPath(file)));
    KeptAsset& kept = keptAsset();
    if (kept.asset && kept.url == entry.url && kept.composition == composition && kept.channels == channels &&
        !channels.contains(nullptr)) {
        currentAsset = kept.asset;
        return kept.asset;
    }
    std::shared_ptr<Asset> asset = composition ? makeChannelComposition(entry.url) : nullptr;
    // A recording of one file, or one whose front file has no picture: the file's own tracks (an
    // AVI file's rewrap).
    if (!asset)
        asset = channels.first() || isAvi(entry.url) ? channels.first() : Asset::assetWithUrl(entry.url);
    // A file that cannot be read (empty, damaged, gone) has no picture to play.
    if (asset && asset->tracksWithMediaType(MediaType::Video).isEmpty())
        asset = nullptr;
    kept = asset ? KeptAsset{entry.url, composition, channels, asset} : KeptAsset{};
    currentAsset = asset;
    return asset;
}

void RecordingPlayback::prepareAsset(const orvoTableModel& entry, bool composition, bool alertWhenUnplayable,
                                     AssetReady ready) {
    // Leaving a recording removes what was kept of the one before.
    QStringList paths;
    for (const QUrl& file : filesOf(entry))
        paths.append(localPath(file));
    RewrapCache::keepOnly(paths);
    const QList<QUrl> channels = channelFiles(entry, composition);
    m_preparation = Preparation{entry, composition, alertWhenUnplayable, std::move(ready)};
    m_preparationWanted = true;
    if (m_job && m_job->files() == channels)
        return; // asked again while it runs: it goes on for the new request
    endPreparation();
    // The players show nothing while the recording is prepared (and an old one cannot end into another).
    unload();
    m_preparationWanted = true;
    const bool avi = isAvi(entry.url);
    if (avi)
        print(QStringLiteral("itemPath - ") + entry.url.path());
    // Even whether a kept rewrap or kept tracks still serve (the file as it was) is asked beside
    // the window: a card may stall any look at it.
    QList<PreparationJob::Channel> work;
    for (const QUrl& file : channels)
        work.append({file, RewrapCache::keptStamp(localPath(file))});
    // A recording in one file has its video tested for HEVC; channel files of their own are not.
    // The recording's metadata is read there too, rather than on the main thread as it starts.
    const QString metadata = packetModelForURL(entry.url) ? QString() : localPath(entry.url);
    m_job = new PreparationJob(work, avi, avi && channels.size() == 1, metadata, this);
    m_job->start([this, metadata](const QList<PreparationJob::Prepared>& results,
                                  const std::optional<orvoPacketModel>& model) {
        if (model)
            cacheUserData(*model);
        else if (!metadata.isEmpty())
            m_withoutMetadata = metadata;
        preparationDone(results);
    });
    auto* shown = new QTimer(m_job);
    shown->setSingleShot(true);
    connect(shown, &QTimer::timeout, this, [this] {
        m_progressShown = true;
        showPreparationProgress();
        m_progressTimer = new QTimer(m_job);
        connect(m_progressTimer, &QTimer::timeout, this, &RecordingPlayback::showPreparationProgress);
        m_progressTimer->start(kPreparationProgressMs);
    });
    shown->start(kPreparationShownAfterMs);
}

void RecordingPlayback::preparationDone(const QList<PreparationJob::Prepared>& results) {
    const Preparation request = std::exchange(m_preparation, Preparation{});
    endPreparation();
    // A sibling channel file that is not there is left out of the composition, as one without video.
    const QString own = localPath(request.entry.url);
    const RewrapResult* failed = nullptr;
    for (const PreparationJob::Prepared& prepared : results) {
        const RewrapResult& result = prepared.rewrap;
        if (prepared.unchanged)
            continue;
        if (prepared.tracks)
            RewrapCache::keep(prepared.source, prepared.tracks, nullptr);
        else if (result.outcome == RewrapResult::Outcome::Rewrapped)
            RewrapCache::keep(result.source, result.asset, result.file);
        else if (!failed && (result.outcome != RewrapResult::Outcome::NotAFile || result.source.path == own))
            failed = &result;
    }
    if (!failed) {
        deliverAsset(assetForEntry(request.entry, request.composition), request.entry.url,
                     request.alertWhenUnplayable, request.ready);
        return;
    }
    // One alert for the recording, whichever channel failed; a file that is no file (gone with
    // its card) is an unplayable entry as any other.
    currentAsset = nullptr;
    if (failed->outcome == RewrapResult::Outcome::NotAFile) {
        deliverAsset(nullptr, request.entry.url, request.alertWhenUnplayable, request.ready);
        return;
    }
    if (failed->outcome == RewrapResult::Outcome::NoTool)
        alert(QStringLiteral("Video Playback Error"), QStringLiteral("ffmpeg path : nil"));
    else
        alert(QStringLiteral("Can't Play File"), failed->reason + QLatin1Char('\n') + failed->source.path);
    if (request.ready)
        request.ready(nullptr);
}

void RecordingPlayback::deliverAsset(std::shared_ptr<Asset> asset, const QUrl& url, bool alertWhenUnplayable,
                                     const AssetReady& ready) {
    currentAsset = asset;
    if (!asset && alertWhenUnplayable)
        alertCannotPlay(url);
    if (ready)
        ready(asset);
}

void RecordingPlayback::abandonPreparation() {
    if (!m_job)
        return;
    m_preparationWanted = false;
    m_preparation = Preparation{};
    // Killed once the event loop turns, unless the same recording is asked for meanwhile.
    mainQueueAsync(this, [this, job = m_job] {
        if (m_job == job && !m_preparationWanted)
            endPreparation();
    });
}

bool RecordingPlayback::isPreparing() const {
    return m_job && m_preparationWanted;
}

void RecordingPlayback::endPreparation() {
    if (!m_job)
        return;
    const bool shown = std::exchange(m_progressShown, false);
    delete m_job; // abandons it when it still runs
    m_preparationWanted = false;
    if (shown && m_hooks.preparing)
        m_hooks.preparing(QString());
}

void RecordingPlayback::showPreparationProgress() {
    if (!m_job || !m_hooks.preparing)
        return;
    const int percent = std::clamp(int(m_job->progress() * 100.0), 0, 99);
    m_hooks.preparing(localized("Preparing the recording\u2026 %1%").arg(percent));
}

void RecordingPlayback::getUserData(const QString& path) {
    // The preparation has read it already, also when no parser reads the file.
    if (path != m_withoutMetadata)
        ::getUserData(path, reader());
}

void RecordingPlayback::alert(const QString& title, const QString& message) {
    if (const auto& environment = channelCompositionEnvironment(); environment.alert)
        environment.alert(title, message);
    else if (m_hooks.alert)
        m_hooks.alert(title, message);
    else
        print(title + QStringLiteral(": ") + message);
}

void RecordingPlayback::alertCannotPlay(const QUrl& url) {
    alert(QStringLiteral("Can't Play File"), QStringLiteral("FilePath : ") + url.toString());
}

ChannelSync& RecordingPlayback::channelSync() {
    if (!m_channelSync)
        m_channelSync = new ChannelSync(this);
    return *m_channelSync;
}

bool RecordingPlayback::loadChannel(int trackIndex, const std::shared_ptr<Asset>& asset, SoundTrack sound,
                                    float level, bool continuously, bool start, bool printErrors,
                                    int playerIndex) {
    if (!asset)
        return false;
    const auto videoTracks = asset->tracksWithMediaType(MediaType::Video);
    const int shownBy = playerIndex < 0 ? trackIndex : playerIndex;
    if (trackIndex < 0 || trackIndex >= videoTracks.size() || shownBy >= players.size())
        return false;

    channelSync().reset();
    for (Player* player : std::as_const(players)) {
        player->pause();
        player->replaceCurrentItemWithPlayerItem(nullptr);
    }
    const auto soundTrack = soundTrackOf(asset, sound);
    if (printErrors && lastPlayTime && lastPlayTime->timescale() > 0)
        print(QStringLiteral("currentSec - %1").arg(lastPlayTime->value() / lastPlayTime->timescale()));
    if (printErrors && !soundTrack) {
        print(QStringLiteral("nil soundTrack"));
        print(QStringLiteral("current track : \n") + asset->description());
    }
    auto composition = channelComposition(asset, videoTracks.at(trackIndex), soundTrack, printErrors);

    orvoPlayer = players.at(shownBy);
    orvoPlayer->replaceCurrentItemWithPlayerItem(PlayerItem::playerItemWithAsset(composition));
    orvoPlayer->setVolume(level);
    orvoPlayer->setMuted(isMuted);
    if (continuously && lastPlayTime)
        orvoPlayer->seekToTime(*lastPlayTime);
    orvoPlayer->setActionAtItemEnd(Player::ActionAtItemEnd::Pause);
    observeEndOfItem();
    channelSync().setPlayers(players);
    channelSync().setLeader(orvoPlayer);
    if (start)
        orvoPlayer->play();
    return true;
}

void RecordingPlayback::loadAllChannels(const std::shared_ptr<Asset>& asset, int soundChannel, float level,
                                        bool continuously, double startRate) {
    channelSync().reset();
    for (Player* player : std::as_const(players)) {
        player->pause();
        player->replaceCurrentItemWithPlayerItem(nullptr);
    }
    if (!asset)
        return;
    const auto videoTracks = asset->tracksWithMediaType(MediaType::Video);
    const auto soundTrack = soundTrackOf(asset, SoundTrack::Last);
    for (qsizetype i = 0; i < videoTracks.size() && i < players.size(); ++i) {
        auto composition =
            channelComposition(asset, videoTracks.at(i), i == soundChannel ? soundTrack : nullptr, false);
        Player* player = players.at(i);
        player->replaceCurrentItemWithPlayerItem(PlayerItem::playerItemWithAsset(composition));
        player->setVolume(level);
        player->setMuted(isMuted);
    }
    if (soundChannel < 0 || soundChannel >= players.size())
        return;
    orvoPlayer = players.at(soundChannel);
    orvoPlayer->setActionAtItemEnd(Player::ActionAtItemEnd::Pause);
    observeEndOfItem();

    // Every channel starts from the same frame at the same moment: a
    // coordinated exact seek, then one start for all of them.
    ChannelSync& sync = channelSync();
    sync.setPlayers(players);
    sync.setLeader(orvoPlayer);
    sync.seekAll(continuously && lastPlayTime ? *lastPlayTime : MediaTime::zero(), startRate);
}

void RecordingPlayback::unload() {
    abandonPreparation();
    channelSync().reset();
    if (m_endObserver)
        NotificationCenter::defaultCenter().removeObserver(m_endObserver);
    m_endObserver = 0;
    orvoPlayer = nullptr;
    for (Player* player : std::as_const(players)) {
        player->pause();
        player->replaceCurrentItemWithPlayerItem(nullptr);
    }
}

void RecordingPlayback::observeEndOfItem() {
    NotificationCenter& center = NotificationCenter::defaultCenter();
    if (m_endObserver)
        center.removeObserver(m_endObserver);
    m_endObserver = 0;
    if (!orvoPlayer || !orvoPlayer->currentItem())
        return;
    m_endObserver = center.addObserver(this, PlayerItem::DidPlayToEndTimeNotification,
                                       orvoPlayer->currentItem().get(), [this](const Notification&) {
                                           if (m_hooks.didPlayToEnd)
                                               m_hooks.didPlayToEnd();
                                       });
}

void RecordingPlayback::pause() {
    channelSync().pauseAll();
    for (Player* player : std::as_const(players))
        player->pause();
}

void RecordingPlayback::resume(double rate, bool allChannels, int channel) {
    if (allChannels) {
        // All channels start together from the leader's position.
        channelSync().startAll(rate);
        return;
    }
    if (channel >= 0 && channel < players.size())
        players[channel]->playImmediatelyAtRate(rate);
}

void RecordingPlayback::seek(const MediaTime& time) {
    // Every channel lands on the same frame and goes on as it was (playing or paused).
    channelSync().seekAllKeepingState(time);
}

void RecordingPlayback::storePosition() {
    if (!orvoPlayer || !orvoPlayer->currentItem())
        return;
    const MediaTime shown = orvoPlayer->presentedTime();
    if (shown.isNumeric())
        lastPlayTime = shown;
}

bool RecordingPlayback::position(double& current, double& total) const {
    if (!orvoPlayer || !orvoPlayer->currentItem())
        return false;
    const std::shared_ptr<PlayerItem> item = orvoPlayer->currentItem();
    current = item->currentTime().seconds();
    const double duration = item->duration().seconds();
    total = std::isfinite(duration) && duration > 0.0 ? duration : 0.0;
    return std::isfinite(current);
}

void RecordingPlayback::setRate(double rate) {
    for (Player* player : std::as_const(players))
        player->setRate(rate);
}

void RecordingPlayback::setVolume(float level, int soundChannel, bool muted) {
    for (int i = 0; i < players.size(); ++i) {
        players[i]->setVolume(level);
        players[i]->setMuted(!(i == soundChannel && !muted));
    }
}

void RecordingPlayback::setMuted(bool muted) {
    if (orvoPlayer)
        orvoPlayer->setMuted(muted);
}

bool RecordingPlayback::tickPosition(qint64& current, qint64& total) {
    if (!orvoPlayer || !orvoPlayer->currentItem())
        return false;
    const MediaTime duration = orvoPlayer->currentItem()->duration();
    const MediaTime time = orvoPlayer->currentItem()->currentTime();
    if (duration.timescale() <= 0 || time.timescale() <= 0 || !duration.isNumeric() || !time.isNumeric())
        return false;
    lastPlayTime = time;
    current = time.value() / time.timescale();
    total = duration.value() / duration.timescale();
    return true;
}

void RecordingPlayback::restartPlayTimer(QPointer<QTimer>& timer, QObject* screen,
                                         const std::function<void()>& tick) {
    if (timer)
        timer->stop();
    timer = new QTimer(screen);
    timer->setInterval(100);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, screen, tick);
    timer->start();
}

void RecordingPlayback::endOfRecording(const std::function<void()>& replay,
                                       const std::function<void()>& playNext) {
    if (!isRepeatOne) {
        playNext();
        return;
    }
    if (currentAsset)
        replay();
    else
        platform::logLine(platform::lcPlayer(), "nil asset");
}
