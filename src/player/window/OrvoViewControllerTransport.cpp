// The window player's control bar: play/pause, stop, previous and next, ten
// seconds back and forward, the position slider, the speed, zoom and mono
// menus, volume and mute, and repeat.

#include "player/window/OrvoViewController.h"

#include "controls/CustomButton.h"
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
#include "shared/PlayerState.h"
#include "shared/SegueIdentifiers.h"
#include "shared/ServiceConfig.h"

#include "metadata/PacketCache.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/PlayerView.h"
#include "platform/media/ScrollView.h"
#include "platform/system/MainQueue.h"
#include "platform/ui/Assets.h"

#include <QDesktopServices>
#include <QLabel>

#include <cmath>
#include <cstdio>

// Both the button and other callers go through playPause, so the toggle lives in one place.
void OrvoViewController::onPlayPauseBtnTap() {
    playPause();
}

// With a player, only the playing and paused states are toggled; any other state leaves everything
// as it is. Without a player, the entry at currentIndex is loaded instead.
void OrvoViewController::playPause() {
    if (orvoPlayer) {
        if (playState == PlayState::kPlaying) {
            m_playback->pause();
            setPlayState(PlayState::kPaused, playPauseBtn);
        } else if (playState == PlayState::kPaused) {
            // Resuming needs both the recording and its asset; without either, the paused state
            // stays.
            if (!currentRecording || !currentAsset)
                return;
            if (videoNameText)
                videoNameText->setText(recordingDisplayName(playMode, *currentRecording));
            if (defaultImgBtn)
                defaultImgBtn->hide();
            // The resume takes the current rate, whether every channel plays (multiple_ch), and
            // which channel's sound is heard.
            m_playback->resume(currentPlayRate(), playMode == mode::multiple_ch, soundChannelOf(playMode));
            setPlayState(PlayState::kPlaying, playPauseBtn);
        }
        return;
    }

    // Nothing loaded: start the current entry; zoom, speed and mono stay as they were. A recording
    // being prepared comes as it is ready.
    if (m_playback->isPreparing())
        return;
    // An index of -1 means no entry was chosen yet, so play starts from the first row.
    if (currentIndex == -1)
        currentIndex = 0;
    if (!displayedRecordingList || currentIndex < 0 || currentIndex >= displayedRecordingList->size())
        return;
    if (videoNameText)
        videoNameText->setText(recordingDisplayName(playMode, displayedRecordingList->at(currentIndex)));
    loadEntry(currentIndex, false);
}

void OrvoViewController::onStopBtnTap() {
    stopPlayback();
}

void OrvoViewController::onPrevBtnTap() {
    playPrev();
}

void OrvoViewController::onNextBtnTap() {
    playNext();
}

void OrvoViewController::onRewindBtnTap() {
    seekBySeconds(-10.0);
}

void OrvoViewController::onForwardBtnTap() {
    seekBySeconds(10.0);
}

void OrvoViewController::seekAllPlayers(const MediaTime& time) {
    m_playback->seek(time);
}

// position gives the current time and the length in seconds; without a recording or a position
// nothing moves. For example, at 5 s a step of -10 gives a target of -5. The display is updated
// with seek set, so it clamps the shown time to 0 while the players get -5 s.
void OrvoViewController::seekBySeconds(double delta) {
    double current = 0.0;
    double total = 0.0;
    if (!currentRecording || !m_playback->position(current, total))
        return;
    // The target is not limited to the recording: the players stop at its ends.
    const double target = current + delta;
    updatePlayTime(static_cast<qint64>(target), static_cast<qint64>(total), true);
    seekAllPlayers(MediaTime::makeWithSeconds(target, 1000));

    // The map track follows the target's packet; a recording without a packet model empties the
    // data panel instead.
    const std::optional<orvoPacketModel> model = packetModelForURL(currentRecording->url);
    if (!model) {
        clearDataPanelTexts();
        return;
    }
    redrawMapTrack(packetIndexAt(target, total, model->packet.size()));
}

// The packet index is proportional to the time. For example, 30 s of 120 s with 400 packets gives
// floor(0.25 × 400) = 100. With no packets, a length that is not above zero (NaN included), or a
// non-finite time, the result is 0.
qint64 OrvoViewController::packetIndexAt(double seconds, double total, qint64 count) {
    if (count <= 0 || !(total > 0.0) || !std::isfinite(seconds))
        return 0;
    // A target of -5 s gives a negative floor, which the clamp turns into 0.
    const double index = std::floor(seconds / total * static_cast<double>(count));
    // A target before the start or past the end stays inside the packet list.
    return static_cast<qint64>(std::clamp(index, 0.0, static_cast<double>(count - 1)));
}

void OrvoViewController::onVideoSliderDidChange() {
    // The slider has nothing to move without a player or in none_ch mode, so it snaps back to the
    // start.
    if (!orvoPlayer || playMode == mode::none_ch) {
        if (videoSlider)
            videoSlider->setDoubleValue(0.0);
        return;
    }
    const std::shared_ptr<PlayerItem> item = orvoPlayer->currentItem();
    if (!item || !videoSlider)
        return;
    // An item whose length is not finite yet cannot be mapped to a position.
    const double duration = item->duration().seconds();
    if (!std::isfinite(duration))
        return;
    // The slider value is a fraction of the length: 0.25 of a 200 s item seeks to 50 s.
    const double seconds = duration * videoSlider->doubleValue();
    if (videoCurrentText)
        videoCurrentText->setText(timeString(static_cast<qint64>(seconds)));
    seekAllPlayers(MediaTime::makeWithSeconds(seconds, 1000));
    updateDataPanel(true);
}

// Each call raises m_speedRequest, so only the newest choice counts. When nothing plays, or the
// rate is already the chosen one, only the menu shows the choice.
void OrvoViewController::setPlaySpeed(int index) {
    if (index < 0 || index >= static_cast<int>(speedRates.size()))
        return;
    const double rate = speedRates[static_cast<std::size_t>(index)];
    const quint64 request = ++m_speedRequest;
    if (orvoPlayer && playState == PlayState::kPlaying && orvoPlayer->rate() != rate) {
        // The players go through the normal rate for a second before the chosen one.
        m_playback->setRate(1.0);
        mainQueueAfter(1.0, this, [this, index, request] {
            // A pause, a stop or another speed within that second: a rate would
            // start the players again, or undo the later choice.
            if (request != m_speedRequest || playState != PlayState::kPlaying) {
                // Without a newer choice, the menu still shows this speed, though no rate is
                // applied.
                if (request == m_speedRequest)
                    selectSpeedMenuItem(index);
                return;
            }
            applyPlayRate(index);
        });
        return;
    }
    selectSpeedMenuItem(index);
}

// The players take the chosen rate and the menu follows; an index outside speedRates does nothing.
void OrvoViewController::applyPlayRate(int index) {
    if (index < 0 || index >= static_cast<int>(speedRates.size()))
        return;
    m_playback->setRate(speedRates[static_cast<std::size_t>(index)]);
    selectSpeedMenuItem(index);
}

void OrvoViewController::selectSpeedMenuItem(int index) {
    if (speedMenu && index >= 0 && index < speedMenu->count())
        speedMenu->setCurrentIndex(index);
}

void OrvoViewController::onSpeedMenuTap() {
    if (takeSpeedChoice(speedMenu))
        setPlaySpeed(speedIndex);
}

// Every scroll view is scaled about its centre. The menu is moved only if it has that many items.
void OrvoViewController::setZoom(int index) {
    if (index < 0 || index >= static_cast<int>(zoomScales.size()))
        return;
    for (ScrollView* scrollView : std::as_const(scrollViews))
        zoomAboutCentre(scrollView, zoomScales[static_cast<std::size_t>(index)]);
    if (zoomMenu && index < zoomMenu->count())
        zoomMenu->setCurrentIndex(index);
}

void OrvoViewController::onZoomMenuTap() {
    if (takeZoomChoice(zoomMenu))
        setZoom(zoomIndex);
}

// After the per-recording reset, the stored zoom, speed and mono choices are applied again, in
// that order.
void OrvoViewController::resetPlaySettings() {
    resetPlaySettingsForNewRecording();
    setZoom(zoomIndex);
    setPlaySpeed(speedIndex);
    setMonoFilter(isMono);
}

// In the mono menu, item 0 is mono on and item 1 is mono off.
void OrvoViewController::setMonoFilter(bool on) {
    for (PlayerView* view : std::as_const(avplayerViews))
        view->setMono(on);
    if (monoMenu && monoMenu->count() >= 2)
        monoMenu->setCurrentIndex(on ? 0 : 1);
}

void OrvoViewController::onMonoMenuTap() {
    if (takeMonoChoice(monoMenu))
        setMonoFilter(isMono);
}

void OrvoViewController::onVolumeSliderDidChange() {
    if (!volumeSlider)
        return;
    // The slider value is stored and shown in volumeText before it is passed on.
    const float v = storeVolumeFromSlider(volumeSlider, volumeText);
    // Only the sound channel's player is heard, and only while not muted.
    m_playback->setVolume(v, soundChannelOf(playMode), isMuted);
}

void OrvoViewController::onVolumeBtnTap() {
    // The image is chosen from the state before the toggle: muting shows kVolumeMute, unmuting
    // shows kVolume.
    if (volumeBtn)
        volumeBtn->setImageName(QLatin1String(isMuted ? AssetName::kVolume : AssetName::kVolumeMute));
    isMuted = !isMuted;
    m_playback->setMuted(isMuted);
    // The slider is locked while muted, so the volume cannot change unheard.
    if (volumeSlider)
        volumeSlider->setEnabled(!isMuted);
}

void OrvoViewController::onRepeatBtnTap() {
    // The button switches between repeating one recording and repeating all.
    isRepeatOne = !isRepeatOne;
    if (repeatBtn)
        repeatBtn->setImageName(QLatin1String(isRepeatOne ? AssetName::kRepeatOne : AssetName::kRepeatAll));
}
