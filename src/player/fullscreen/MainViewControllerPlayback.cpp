// The full-screen player's playback: one channel at a time in its one player,
// the previous and next recordings, the end of a recording, the position
// timer and time display, the transport buttons and the play settings.

#include "player/fullscreen/MainViewController.h"

#include "controls/DefaultImgBtnCell.h"
#include "controls/OrvoImgBtnCell.h"
#include "controls/OrvoPopupBtnCell.h"
#include "controls/OrvoSliderCell.h"
#include "controls/OrvoVerticalAlignText.h"
#include "controls/PlayerControls.h"
#include "controls/VolumeHotKey.h"
#include "controls/VolumeSliderCell.h"
#include "playback/ChannelComposition.h"
#include "playback/RecordingPlayback.h"
#include "player/fullscreen/FullScreenPlayer.h"
#include "shared/PlayerState.h"

#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/ScrollView.h"
#include "platform/system/LogCategories.h"
#include "platform/system/MainQueue.h"
#include "platform/ui/Assets.h"

#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <cmath>

namespace {

// The channel played for `asset`: ch2-ch4 when it has several video tracks, else ch1.
mode playedChannel(const std::shared_ptr<Asset>& asset) {
    // Reads the shared playMode. For example, ch3 on a single-track asset gives ch1. multiple_ch
    // and none_ch also give ch1, so play and ready never ask for the combined track here.
    switch (playMode) {
    case mode::ch2:
    case mode::ch3:
    case mode::ch4:
        return hasMultipleVideoTracks(asset) ? playMode : mode::ch1;
    default:
        return mode::ch1;
    }
}

} // namespace

// The shared zoomIndex, speedIndex and isMono are reset first, and then each setter pushes the new
// value to the controls. setPlaySpeed does nothing while no player exists.
void MainViewController::resetPlaySettings() {
    resetPlaySettingsForNewRecording();
    setZoom(zoomIndex);
    setPlaySpeed(speedIndex);
    setMonoFilter(isMono);
}

void MainViewController::playFirstRecording() {
    resetPlaySettings();
    // -1 means no entry was chosen, so the first entry plays.
    if (currentIndex == -1)
        currentIndex = 0;
    if (!displayedRecordingList || currentIndex < 0 || currentIndex >= displayedRecordingList->size())
        return;
    // The entry is copied so that the callback can check its url against the list as it is when
    // the asset arrives.
    const orvoTableModel entry = displayedRecordingList->at(currentIndex);
    setWindowTitle(QFileInfo(entry.url.path()).fileName());
    const qint64 index = currentIndex;
    m_playback->prepareAsset(entry, true, false, [this, entry, index](const std::shared_ptr<Asset>& asset) {
        // Preparation finishes later. A result is dropped if the list changed in the meantime, for
        // example when a reopened folder puts another file at the same index.
        if (!asset || !displayedRecordingList || index >= displayedRecordingList->size() ||
            displayedRecordingList->at(index).url != entry.url)
            return;
        currentRecording = entry;
        // An empty or -1 selectedRow becomes the first row.
        if (selectedRow.value_or(-1) == -1)
            selectedRow = 0;
        play(asset, index, false);
    });
}

namespace {
enum class Step { Next, Previous };
}

// Steps with wrap-around. With 5 entries, Next from 4 gives 0 and Previous from 0 gives 4. With an
// empty list, Next gives 0 and Previous gives -1, and the range check below rejects both.
static void playAdjacent(MainViewController& view, Step step) {
    if (!displayedRecordingList)
        return;
    const qint64 count = displayedRecordingList->size();
    const qint64 n = step == Step::Next ? (currentIndex == count - 1 ? 0 : currentIndex + 1)
                                        : (currentIndex == 0 ? count - 1 : currentIndex - 1);
    if (n < 0 || n >= count)
        return;
    const orvoTableModel entry = displayedRecordingList->at(n);
    // The title changes at once, before the asset is ready.
    if (QWidget* shownWindow = view.window(); shownWindow && shownWindow != &view)
        shownWindow->setWindowTitle(QFileInfo(entry.url.path()).fileName());
    // A step back plays the chosen file's own tracks; a step forward its channel composition.
    QPointer<MainViewController> screen(&view);
    view.playback().prepareAsset(
        entry, step == Step::Next, true, [screen, entry, n](const std::shared_ptr<Asset>& asset) {
            if (!screen || !asset || !displayedRecordingList || n >= displayedRecordingList->size() ||
                displayedRecordingList->at(n).url != entry.url)
                return;
            currentRecording = entry;
            // The new recording's channel count is stored. A recording with video starts on its
            // first channel, whatever channel the previous one showed.
            channelCount = videoTrackCount(asset);
            if (channelCount > 0) {
                playMode = mode::ch1;
                screen->setPlayModeButton(mode::ch1);
            }
            selectedRow = n;
            screen->play(asset, n, false);
        });
}

void MainViewController::playNext() {
    // Settings are reset before the step, so the next recording starts at zoom, speed and mono
    // defaults.
    resetPlaySettings();
    playAdjacent(*this, Step::Next);
}

void MainViewController::playPrev() {
    resetPlaySettings();
    playAdjacent(*this, Step::Previous);
}

// The video area is shown before loading. playState is set only after setPlaySpeed, which is safe
// because setPlaySpeed applies the rate 0.1 s later and by then sees kPlaying.
void MainViewController::play(std::shared_ptr<Asset> asset, qint64 index, bool continuously) {
    qCInfo(platform::lcPlayer, "MainViewController::play - channel: %s", modeName(playMode));
    if (defaultImgBtn)
        defaultImgBtn->hide();
    if (videoScrollView)
        videoScrollView->show();
    playChannel(playedChannel(asset), asset, continuously, false);
    setPlaySpeed(speedIndex);
    currentIndex = index;
    playState = PlayState::kPlaying;
}

// Loads the channel without starting it, and leaves playState and the placeholder as they are.
void MainViewController::ready(std::shared_ptr<Asset> asset, qint64 index, bool continuously) {
    qCInfo(platform::lcPlayer, "MainViewController::ready - channel: %s", modeName(playMode));
    playChannel(playedChannel(asset), asset, continuously, true);
    currentIndex = index;
}

void MainViewController::playChannel(mode channel, std::shared_ptr<Asset> asset, bool continuously,
                                     bool readyOnly) {
    qCInfo(platform::lcPlayer, "MainViewController::playChannel - channel: %s", modeName(channel));
    // multiple_ch asks for track 4. Every other mode asks for its own index.
    const int track = channel == mode::multiple_ch ? 4 : modeIndex(channel);
    // The slider runs from 0 to 100 and is scaled to 0-1, so 75 gives 0.75. Without a slider the
    // stored volume is used.
    const float level = volumeSlider ? static_cast<float>(volumeSlider->value() / 100.0) : volume;
    // Every channel plays in the one player.
    if (!m_playback->loadChannel(track, asset, RecordingPlayback::SoundTrack::First, level, continuously,
                                 !readyOnly, true, 0))
        return;
    // Reached only when the load succeeds, so a failed load leaves the mode, the button and the
    // player as they were.
    playMode = channel;
    setPlayModeButton(channel);
    // Other methods read a null player as "nothing loaded", so this assignment is what enables
    // them.
    player = m_playback->orvoPlayer;
    if (singlePlayerView)
        singlePlayerView->show();
    if (!readyOnly)
        setPlayState(PlayState::kPlaying, playPauseBtn);
}

void MainViewController::playerDidFinishPlaying() {
    // RecordingPlayback picks between the two callbacks: the first replays the current asset from
    // its start, the second moves to the next recording.
    RecordingPlayback::endOfRecording([this] { play(currentAsset, currentIndex, false); },
                                      [this] { playNext(); });
}

// Does nothing without a player. Unlike stop, it keeps the player pointer and the title.
void MainViewController::resetPlayer() {
    if (!player)
        return;
    resetPlaySettings();
    setPlayState(PlayState::kStopped, playPauseBtn);
    m_playback->unload();
    if (videoScrollView)
        videoScrollView->hide();
    if (defaultImgBtn)
        defaultImgBtn->show();
    currentAsset = nullptr;
}

// --- Time display ---

void MainViewController::startPlayTimer() {
    // The display starts at zero, with the total from the item's duration truncated to whole
    // seconds, so 125.4 s shows as 125.
    if (player && player->currentItem()) {
        if (videoSlider)
            videoSlider->setDoubleValue(0.0);
        if (videoCurrentText)
            videoCurrentText->setText(timeString(0));
        if (videoTotalText)
            videoTotalText->setText(
                timeString(static_cast<qint64>(player->currentItem()->duration().seconds())));
    }
    RecordingPlayback::restartPlayTimer(currentTrackTimer, this, [this] { timerInterval(); });
}

void MainViewController::timerInterval() {
    qint64 current = 0;
    qint64 total = 0;
    // While the slider is dragged the display waits; the position is stored all the same.
    if (m_playback->tickPosition(current, total) && !sliderIsSelected)
        updatePlayTime(current, total);
}

void MainViewController::updatePlayTime(qint64 current, qint64 total) {
    // calcTime is queued instead of called, so timer ticks and seeks update the labels the same
    // way.
    mainQueueAsync(this, [this, current, total] { calcTime(current, total); });
}

void MainViewController::calcTime(qint64 current, qint64 total) {
    if (videoCurrentText)
        videoCurrentText->setText(timeString(current));
    if (videoTotalText)
        videoTotalText->setText(timeString(total));
    // Without a length yet there is no position to show on the slider.
    if (videoSlider && total > 0)
        videoSlider->setDoubleValue(static_cast<double>(current) / static_cast<double>(total));
}

// --- Transport ---

void MainViewController::onPlayPauseBtnTap() {
    // A recording being prepared comes as it is ready.
    if (m_playback->isPreparing())
        return;
    // With no player (never loaded, or stopped), the current entry starts.
    if (!player) {
        playFirstRecording();
        return;
    }
    // After a folder was opened here the player has no item: the current entry starts.
    if (!player->currentItem()) {
        playFirstRecording();
        return;
    }
    if (defaultImgBtn)
        defaultImgBtn->hide();
    if (videoScrollView)
        videoScrollView->show();
    // Only paused and playing toggle. Any other state does nothing here.
    if (playState == PlayState::kPaused) {
        m_playback->resume(currentPlayRate(), false, 0);
        setPlayState(PlayState::kPlaying, playPauseBtn);
        // The rate is applied again because resume uses currentPlayRate, and setPlaySpeed acts
        // only once the state is kPlaying.
        setPlaySpeed(speedIndex);
    } else if (playState == PlayState::kPlaying) {
        m_playback->pause();
        setPlayState(PlayState::kPaused, playPauseBtn);
    }
}

// Unlike resetPlayer, this clears the player pointer, so the next play tap starts again through
// playFirstRecording. The play settings are kept.
void MainViewController::onStopBtnTap() {
    if (!player)
        return;
    m_playback->unload();
    setPlayState(PlayState::kStoppedInFullScreen, playPauseBtn);
    setWindowTitle(QStringLiteral("Kavrin Player"));
    if (videoScrollView)
        videoScrollView->hide();
    if (defaultImgBtn)
        defaultImgBtn->show();
    resetTimeDisplay(videoSlider, videoCurrentText, videoTotalText);
    player = nullptr;
}

void MainViewController::seekBySeconds(double delta) {
    double current = 0.0;
    double total = 0.0;
    if (!player || !m_playback->position(current, total))
        return;
    // At 95.2 s, a step back targets 85.2 s. The labels show 85 before the seek runs. The
    // timescale of 1000 keeps milliseconds.
    const double target = current + delta;
    updatePlayTime(static_cast<qint64>(target), static_cast<qint64>(total));
    m_playback->seek(MediaTime::makeWithSeconds(target, 1000));
}

void MainViewController::onRewindBtnTap() {
    seekBySeconds(-10.0);
}

void MainViewController::onForwardBtnTap() {
    seekBySeconds(10.0);
}

void MainViewController::onPrevBtnTap() {
    // resetPlayer does nothing without a player, but playPrev still resets the settings and steps.
    resetPlayer();
    playPrev();
}

void MainViewController::onNextBtnTap() {
    resetPlayer();
    playNext();
}

void MainViewController::onVideoSliderDidChange() {
    // With nothing loaded, the slider snaps back to the start.
    if (!player || playMode == mode::none_ch) {
        if (videoSlider)
            videoSlider->setDoubleValue(0.0);
        return;
    }
    if (!player->currentItem() || !videoSlider)
        return;
    const double duration = player->currentItem()->duration().seconds();
    // An unknown, non-finite length gives no position to seek to.
    if (!std::isfinite(duration))
        return;
    // A duration of 200 s with the slider at 0.4 gives 80 s.
    const double seconds = duration * videoSlider->doubleValue();
    // Stays true while the thumb is held, so timerInterval leaves the display alone and the thumb
    // does not jump back.
    sliderIsSelected = videoSlider->isSliderDown();
    if (videoCurrentText)
        videoCurrentText->setText(timeString(static_cast<qint64>(seconds)));
    m_playback->seek(MediaTime::makeWithSeconds(seconds, 1000));
}

// --- Play settings ---

void MainViewController::setPlaySpeed(int index) {
    if (!player || index < 0 || index >= static_cast<int>(speedRates.size()))
        return;
    // Each call takes a new number, and only the latest call acts. If three calls come within 0.1
    // s, only the callback holding 3 applies its rate.
    const quint64 request = ++m_speedRequest;
    mainQueueAfter(0.1, this, [this, index, request] {
        if (request != m_speedRequest)
            return;
        // The rate reaches the player only while playing, but the menu follows in every state.
        if (playState == PlayState::kPlaying)
            m_playback->setRate(speedRates[static_cast<std::size_t>(index)]);
        selectSpeedMenuItem(index);
    });
}

void MainViewController::selectSpeedMenuItem(int index) {
    // Indexes outside 1..size-1 select the first item.
    if (speedMenu)
        speedMenu->setCurrentIndex(index >= 1 && index < int(PlaySettings::speeds.size()) ? index : 0);
}

void MainViewController::onSpeedMenuTap() {
    if (player && takeSpeedChoice(speedMenu))
        setPlaySpeed(speedIndex);
}

void MainViewController::setMonoFilter(bool on) {
    // Item 0 means mono on and item 1 means off, so the menu needs at least two items.
    if (monoMenu && monoMenu->count() >= 2)
        monoMenu->setCurrentIndex(on ? 0 : 1);
    if (singlePlayerView)
        singlePlayerView->setMono(on);
}

void MainViewController::onMonoMenuTap() {
    if (player && takeMonoChoice(monoMenu))
        setMonoFilter(isMono);
}

void MainViewController::setZoom(int index) {
    if (!videoScrollView || index < 0 || index >= static_cast<int>(zoomScales.size()))
        return;
    // Zooms about the centre first, then syncs the menu with the same rule as the speed menu.
    zoomAboutCentre(videoScrollView, zoomScales[static_cast<std::size_t>(index)]);
    if (zoomMenu)
        zoomMenu->setCurrentIndex(index >= 1 && index < int(PlaySettings::zooms.size()) ? index : 0);
}

void MainViewController::onZoomMenuTap() {
    // Unlike speed and mono, zoom works without a player.
    if (takeZoomChoice(zoomMenu))
        setZoom(zoomIndex);
}

void MainViewController::onRepeatBtnTap() {
    isRepeatOne = !isRepeatOne;
    if (repeatBtn)
        repeatBtn->setImageName(QLatin1String(isRepeatOne ? AssetName::kRepeatOne : AssetName::kRepeatAll));
}

void MainViewController::onVolumeSliderDidChange() {
    if (!volumeSlider)
        return;
    // The volume is always stored and the text updated. The player gets the value only when a
    // channel is loaded.
    const float v = storeVolumeFromSlider(volumeSlider, volumeText);
    if (player && playMode != mode::none_ch)
        player->setVolume(v);
}

void MainViewController::onVolumeBtnTap() {
    // The image is chosen from the state before the toggle, so unmuting shows kVolume and muting
    // shows kVolumeMute.
    if (volumeBtn)
        volumeBtn->setImageName(QLatin1String(isMuted ? AssetName::kVolume : AssetName::kVolumeMute));
    isMuted = !isMuted;
    if (player) {
        player->setMuted(isMuted);
        // Without a player, only the flag and the image change.
        if (volumeSlider)
            volumeSlider->setEnabled(!isMuted);
    }
}
