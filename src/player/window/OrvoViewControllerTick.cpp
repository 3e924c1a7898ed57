// The window player's play timer: ten times a second the position of
// orvoPlayer is stored in lastPlayTime and shown in the time texts, the
// position slider and the data panel.

#include "player/window/OrvoViewController.h"

#include "controls/OrvoSliderCell.h"
#include "controls/OrvoVerticalAlignText.h"
#include "playback/RecordingPlayback.h"
#include "shared/PlayerState.h"

#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/system/LogCategories.h"
#include "platform/system/MainQueue.h"

#include <QTimer>

#include <algorithm>

void OrvoViewController::startPlayTimer() {
    platform::logLine(platform::lcPlayer(), "startPlayTimer");
    RecordingPlayback::restartPlayTimer(currentTrackTimer, this, [this] { timerInterval(); });
}

void OrvoViewController::timerInterval() {
    qint64 current = 0;
    qint64 total = 0;
    if (m_playback->tickPosition(current, total))
        updatePlayTime(current, total);
}

void OrvoViewController::updatePlayTime(qint64 current, qint64 total, bool seek) {
    mainQueueAsync(this, [this, current, total, seek] { updateTimeDisplay(current, total, seek); });
}

void OrvoViewController::updateTimeDisplay(qint64 current, qint64 total, bool seek) {
    // Without a length yet (an item still loading) there is no position to show.
    if (total <= 0)
        return;
    if (seek) {
        // The players stop at the recording's ends, and so does the display.
        current = std::clamp<qint64>(current, 0, total);
    } else {
        if (orvoPlayer && orvoPlayer->currentItem() &&
            orvoPlayer->currentItem()->currentTime() == MediaTime::zero())
            return;
        // Also false for 0 / 0.
        if (!(static_cast<double>(current) / static_cast<double>(total) > 0.01))
            return;
    }
    const double fraction = static_cast<double>(current) / static_cast<double>(total);
    if (videoCurrentText)
        videoCurrentText->setText(timeString(current));
    if (videoTotalText)
        videoTotalText->setText(timeString(total));
    if (videoSlider)
        videoSlider->setDoubleValue(fraction);
    updateDataPanel(false);
}
