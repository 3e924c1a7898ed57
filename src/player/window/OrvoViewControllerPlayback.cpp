// The window player's main road: from an entry of displayedRecordingList to
// running channel players, stopping, the end of a recording and the previous
// and next recordings.

#include "player/window/OrvoViewController.h"

#include "controls/DefaultImgBtnCell.h"
#include "controls/OrvoImgBtnCell.h"
#include "controls/OrvoSliderCell.h"
#include "controls/OrvoVerticalAlignText.h"
#include "controls/PlayerControls.h"
#include "controls/VolumeSliderCell.h"
#include "library/RecordingTableModel.h"
#include "platform/system/LogCategories.h"
#include "platform/ui/showAlert.h"
#include "playback/ChannelComposition.h"
#include "playback/ChannelSync.h"
#include "playback/RecordingPlayback.h"
#include "player/dataviews/MapPage.h"
#include "player/dataviews/OrvoGraphChartView.h"
#include "player/dataviews/OrvoLineChartView.h"
#include "shared/PlayerState.h"

#include "metadata/PacketCache.h"
#include "platform/media/MutableComposition.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/system/FileManager.h"
#include "platform/ui/Assets.h"
#include "platform/web/WebView.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

#include <cstdlib>

namespace {

void print(const QString& text) {
    platform::logLine(platform::lcPlayer(), text);
}

// Gives the file name of the URL's path, e.g. a path of /rec/a/b.mp4 gives b.mp4; it goes by path
// alone, so the scheme and host play no part.
QString lastPathComponent(const QUrl& url) {
    return QFileInfo(url.path()).fileName();
}

// The slider holds percent, so 75 gives 0.75; with no slider the stored volume is used as it
// stands.
float sliderVolume(const QPointer<VolumeSliderCell>& slider) {
    return slider ? static_cast<float>(slider->doubleValue() / 100.0) : volume;
}

} // namespace

// For ch2 the first merge file wins, then merge2, then the main file; ch3 uses merge2 or the main
// file; ch1 always the main file; all channels and no channel give an empty name.
QString OrvoViewController::recordingDisplayName(mode channelMode, const orvoTableModel& entry) {
    switch (channelMode) {
    case mode::ch1:
        return lastPathComponent(entry.url);
    case mode::ch2:
        if (entry.row.merge)
            return lastPathComponent(*entry.row.merge);
        if (entry.row.merge2)
            return lastPathComponent(*entry.row.merge2);
        return lastPathComponent(entry.url);
    case mode::ch3:
        return lastPathComponent(entry.row.merge2 ? *entry.row.merge2 : entry.url);
    default:
        return QString();
    }
}

std::shared_ptr<Asset> OrvoViewController::assetForEntry(const orvoTableModel& entry) {
    return m_playback->assetForEntry(entry);
}

ChannelSync& OrvoViewController::channelSync() {
    return m_playback->channelSync();
}

// The old mark is taken off only while its row still exists, since the table may have shrunk since
// it was set; selectedRow takes the new row even when that row is out of range, so -1 leaves
// nothing marked.
void OrvoViewController::highlightPlayingRow(qint64 row) {
    QTableView* table = orvoTableView;
    const qint64 rows = table && table->model() ? table->model()->rowCount() : 0;
    if (selectedRow && *selectedRow >= 0 && *selectedRow < rows)
        markTableRow(*selectedRow, Qt::transparent);
    if (row >= 0 && row < rows) {
        markTableRow(row, RecordingTableModel::kPlayingRowColor);
        const QModelIndex index = table->model()->index(static_cast<int>(row), 0);
        if (QItemSelectionModel* selection = table->selectionModel())
            selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // Playback may move on by itself (the end of a recording, a wrap): the row stays in sight.
        table->scrollTo(index);
    }
    selectedRow = row;
}

// One channel always means ch1. A single-channel mode is kept only while channelIndexOf gives an
// index below channelCount, so with channelCount 2 any mode whose index is 2 or more falls back to
// ch1; multiple_ch is kept as it is.
void OrvoViewController::adjustPlayModeToChannelCount() {
    if (channelCount == 1) {
        playMode = mode::ch1;
        return;
    }
    switch (playMode) {
    case mode::ch2:
    case mode::ch3:
    case mode::ch4:
        if (channelIndexOf(playMode) >= channelCount)
            playMode = mode::ch1;
        break;
    case mode::none_ch:
        playMode = mode::ch1;
        break;
    default:
        break;
    }
}

namespace {

// play(idx:) and ready(idx:): the same road, ready leaves the players paused.
void loadRecording(OrvoViewController& view, const std::shared_ptr<Asset>& asset, qint64 idx,
                   bool continuously, bool readyOnly) {
    // channelCount and currentIndex change before the index is checked, so they hold the new
    // values even when the call returns early.
    channelCount = videoTrackCount(asset);
    currentIndex = idx;
    if (!displayedRecordingList || idx < 0 || idx >= displayedRecordingList->size())
        return;
    const orvoTableModel entry = displayedRecordingList->at(idx);
    if (view.videoContentView)
        view.videoContentView->show();

    const QString path = entry.url.path();
    // The metadata, charts and map are read again only when the file path changes, so playing the
    // same recording again keeps them as they are.
    if (path != view.videoFileName) {
        view.videoFileName = path;
        view.playback().getUserData(entry.url.isLocalFile() ? FileManager::filePath(entry.url) : path);
        hasGps = false;
        const std::optional<orvoPacketModel> model = packetModelForURL(entry.url);
        if (model) {
            if (!model->packet.isEmpty()) {
                const OrvoVideoPacket& first = model->packet.first();
                // hasGps is false only when the first packet has both coordinates present and both
                // exactly 0; a missing latitude or longitude counts as GPS.
                hasGps = !first.gps_latitude || *first.gps_latitude != 0.0f || !first.gps_longitude ||
                         *first.gps_longitude != 0.0f;
            }
        }
        view.setChartPackets(model);
        view.loadMapPage(hasGps);
    }

    if (!readyOnly && view.defaultImgBtn)
        view.defaultImgBtn->hide();

    const bool several = hasMultipleVideoTracks(asset);
    switch (playMode) {
    case mode::ch1:
        view.playChannel(mode::ch1, asset, continuously, readyOnly);
        break;
    case mode::ch2:
    case mode::ch3:
    case mode::ch4:
        // A single-track asset cannot show a later channel, so the shared playMode itself drops to
        // ch1 and later calls see ch1.
        if (!several)
            playMode = mode::ch1;
        view.playChannel(playMode, asset, continuously, readyOnly);
        break;
    case mode::multiple_ch:
        if (several) {
            view.playAllChannel(asset, continuously, readyOnly);
        } else {
            playMode = mode::ch1;
            view.playChannel(mode::ch1, asset, continuously, readyOnly);
        }
        break;
    // No channel: nothing loads, and neither speed nor play state is touched.
    case mode::none_ch:
        return;
    }

    // The speed is applied only when playing; a ready call leaves the players paused at their load
    // state.
    if (!readyOnly)
        view.setPlaySpeed(speedIndex);
    currentIndex = idx;
    if (view.motionChartView)
        view.motionChartView->update();
    if (view.speedChartView)
        view.speedChartView->update();
    if (!readyOnly)
        setPlayState(PlayState::kPlaying, view.playPauseBtn);
}

} // namespace

void OrvoViewController::play(std::shared_ptr<Asset> asset, qint64 idx, bool continuously) {
    loadRecording(*this, asset, idx, continuously, false);
}

void OrvoViewController::ready(std::shared_ptr<Asset> asset, qint64 idx, bool continuously) {
    loadRecording(*this, asset, idx, continuously, true);
}

void OrvoViewController::playChannel(mode channel, std::shared_ptr<Asset> asset, bool continuously,
                                     bool readyOnly) {
    // Index 4 stands for all channels; otherwise channelIndexOf picks the track.
    const int trackIndex = channel == mode::multiple_ch ? 4 : channelIndexOf(channel);
    // When loadChannel fails, the play state and button stay as they were.
    if (!m_playback->loadChannel(trackIndex, asset, RecordingPlayback::SoundTrack::Last,
                                 sliderVolume(volumeSlider), continuously, !readyOnly, true))
        return;
    if (!readyOnly)
        setPlayState(PlayState::kPlaying, playPauseBtn);
}

void OrvoViewController::playAllChannel(std::shared_ptr<Asset> asset, bool continuously, bool readyOnly) {
    // A mode with no sound channel (a negative index) plays the sound of channel 0.
    const int sound = soundChannelOf(playMode) < 0 ? 0 : soundChannelOf(playMode);
    // Switching to all channels while playing leaves the start to setPlaySpeed's rate.
    const bool start = !readyOnly && playState != PlayState::kPlaying;
    // A rate of 1.0 starts the players; 0.0 loads them paused for setPlaySpeed or a ready call to
    // handle.
    m_playback->loadAllChannels(asset, sound, sliderVolume(volumeSlider), continuously, start ? 1.0 : 0.0);
    if (start)
        setPlayState(PlayState::kPlaying, playPauseBtn);
}

void OrvoViewController::playerDidFinishPlaying() {
    // endOfRecording picks one of the two: the current asset again from currentIndex, or the next
    // entry.
    RecordingPlayback::endOfRecording([this] { play(currentAsset, currentIndex, false); },
                                      [this] { playNext(); });
}

namespace {

enum class Direction { Next, Previous };

// `count` steps in `direction` (wrapping at the ends each time); only the entry reached loads.
void playAdjacent(OrvoViewController& view, Direction direction, int count = 1) {
    if (direction == Direction::Next)
        print(QStringLiteral("playNext"));
    // Stopping first unloads the current players, so they are released before the next entry is
    // prepared.
    view.stopPlayback();
    view.resetPlaySettings();
    if (!displayedRecordingList)
        return;
    const qint64 entries = displayedRecordingList->size();
    // Each step wraps, e.g. with 5 entries, from index 4 two Next steps give 0 then 1, and one
    // Previous step from 0 gives 4.
    qint64 n = currentIndex;
    for (int step = 0; step < count; ++step) {
        if (direction == Direction::Next)
            n = n == entries - 1 ? 0 : n + 1;
        else
            n = n == 0 ? entries - 1 : n - 1;
        // Only an empty list or a currentIndex outside the list ends up here (e.g. no entries: n
        // becomes 0, which is not below 0 entries), and then nothing loads after the stop.
        if (n < 0 || n >= entries)
            return;
    }
    // Only Previous shows the name at once; for Next the name stays empty until loadEntry's
    // callback sets it.
    if (view.videoNameText)
        view.videoNameText->setText(
            direction == Direction::Previous
                ? OrvoViewController::recordingDisplayName(playMode, displayedRecordingList->at(n))
                : QString());
    view.loadEntry(n, true);
}

} // namespace

void OrvoViewController::playNext() {
    playAdjacent(*this, Direction::Next);
}

void OrvoViewController::playPrev() {
    playAdjacent(*this, Direction::Previous);
}

void OrvoViewController::stepRecordings(int steps) {
    if (steps != 0)
        playAdjacent(*this, steps > 0 ? Direction::Next : Direction::Previous, std::abs(steps));
}

// True means only that preparation was asked for; playing starts in the callback, which may come
// later.
bool OrvoViewController::loadEntry(qint64 idx, bool alert) {
    if (!displayedRecordingList || idx < 0 || idx >= displayedRecordingList->size())
        return false;
    const orvoTableModel entry = displayedRecordingList->at(idx);
    // An AVI recording's asset may come later, once it is rewrapped.
    m_playback->prepareAsset(entry, true, alert, [this, idx, entry](const std::shared_ptr<Asset>& asset) {
        // The list may have changed while the asset was prepared: the callback plays only if idx
        // still points at the same file.
        if (!asset || !displayedRecordingList || idx >= displayedRecordingList->size() ||
            displayedRecordingList->at(idx).url != entry.url)
            return;
        highlightPlayingRow(idx);
        currentRecording = entry;
        // The row's mark and the channel layout follow the prepared asset's track count before
        // play runs, so play sees the adjusted mode.
        channelCount = videoTrackCount(asset);
        adjustPlayModeToChannelCount();
        applyPlayModeLayout();
        updateChannelButtons();
        modeBtnsChange(playMode);
        if (videoNameText)
            videoNameText->setText(recordingDisplayName(playMode, entry));
        play(asset, idx, false);
    });
    return true;
}

void OrvoViewController::stopPlayback() {
    // The state goes to stopped before the players unload, so the play button already shows
    // stopped while they are released.
    setPlayState(PlayState::kStopped, playPauseBtn);
    if (videoNameText)
        videoNameText->setText(QString());
    if (defaultImgBtn)
        defaultImgBtn->show();
    clearDataPanel();
    resetTimeDisplay(videoSlider, videoCurrentText, videoTotalText);

    initButtonState();

    // Unloading happens after initButtonState has reset the channel images and data panels.
    m_playback->unload();
    currentAsset = nullptr;
    if (videoContentView)
        videoContentView->hide();
    mapPage().delPos();
}
