/*
 * Defines the shared player values declared in the header, each with its start-up value, and a few
 * helpers that read them. resetSharedPlayerState writes those same start-up values back and also
 * empties the recording list and the packet cache. currentPlayRate turns speedIndex into a rate
 * and clamps an index past the table. recordingCategories translates the category names once, and
 * timeString formats a play position for the time displays.
 */
#include "shared/PlayerState.h"

#include "platform/system/Localization.h"

#include <QJsonObject>

#include <algorithm>

std::optional<QList<orvoTableModel>> displayedRecordingList;
qint64 currentIndex = -1;
// Starts as an engaged optional holding -1, not as an empty one; readers treat both a negative
// value and an absent one as no row.
std::optional<qint64> selectedRow = -1;
std::optional<orvoTableModel> currentRecording;
std::shared_ptr<Asset> currentAsset;
std::uint8_t playState = PlayState::kStopped;
mode playMode = mode::multiple_ch;
qint64 channelCount = 0;
std::uint8_t speedIndex = PlaySettings::kFreshSpeedIndex;
std::uint8_t zoomIndex = PlaySettings::kFreshZoomIndex;
bool isMono = false;
bool isRepeatOne = false;
bool isMuted = false;
float volume = 0.5f;
std::optional<MediaTime> lastPlayTime;
QString typeFilterTitle;
bool hasGps = false;
std::uint8_t windowTransition = 0;
qint64 dataPanelIndex = 0;
std::optional<QString> cardModel;
std::optional<QString> cardVersion;
std::atomic<bool> isNetworkConnected{true};
bool updateChecked = false;
QJsonValue versionInfo{QJsonObject()};

// Each value here must equal its initialiser above; a shared value added above needs its line here
// too, or a reset leaves the old value behind.
void resetSharedPlayerState() {
    recordingList.clear();
    packetCache.clear();
    displayedRecordingList.reset();
    currentIndex = -1;
    selectedRow = -1;
    currentRecording.reset();
    currentAsset.reset();
    playState = PlayState::kStopped;
    playMode = mode::multiple_ch;
    channelCount = 0;
    speedIndex = PlaySettings::kFreshSpeedIndex;
    zoomIndex = PlaySettings::kFreshZoomIndex;
    isMono = false;
    isRepeatOne = false;
    isMuted = false;
    volume = 0.5f;
    lastPlayTime.reset();
    typeFilterTitle.clear();
    hasGps = false;
    windowTransition = 0;
    dataPanelIndex = 0;
    cardModel.reset();
    cardVersion.reset();
    isNetworkConnected = true;
    updateChecked = false;
    versionInfo = QJsonObject();
}

// The index is clamped to the last row, so a stray index still gives a rate: with four speeds,
// speedIndex 7 becomes min(7, 3) = 3, which plays at 2.0.
float currentPlayRate() {
    return speedRates[std::min<std::size_t>(speedIndex, speedRates.size() - 1)];
}

void resetPlaySettingsForNewRecording() {
    speedIndex = PlaySettings::kFreshSpeedIndex;
    zoomIndex = PlaySettings::kFreshZoomIndex;
    isMono = false;
}

const QStringList& recordingCategories() {
    // A function-local static is built on the first call only, so the names keep the language that
    // was loaded then; a language loaded later does not change them.
    static const QStringList categories = [] {
        QStringList names;
        for (const char* key :
             {"All", "Normal", "Event", "Parking", "Motion", "Camcorder", "Myfolder", "AI", "Etc."})
            names.append(localized(key));
        return names;
    }();
    return categories;
}

namespace {

// A part of the time text: the number, with a leading "0" when `padded`.
QString part(qint64 value, bool padded) {
    // Only a single "0" is put in front, so callers ask for padding only for values below 10; a
    // padded 12 would come out as "012".
    return padded ? QStringLiteral("0") + QString::number(value) : QString::number(value);
}

} // namespace

QString timeString(qint64 seconds) {
    // A rewind before the start can hand over a negative position; the
    // display shows the start then.
    if (seconds < 0)
        seconds = 0;
    // Worked example: 3725 gives hours 1, rest 125, minutes 2 and secs 5, so "01:02:05". At 36000
    // the hours are 10 and `seconds <= 35999` is false, so the result is "10:00:00" with no extra
    // zero.
    const qint64 hours = seconds / 3600;
    const qint64 rest = seconds % 3600;
    const qint64 minutes = rest / 60;
    const qint64 secs = rest % 60;
    return part(hours, seconds <= 35999) + QLatin1Char(':') + part(minutes, rest <= 599) + QLatin1Char(':') +
           part(secs, secs <= 9);
}
