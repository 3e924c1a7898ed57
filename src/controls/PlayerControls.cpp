/*
 * These free functions are shared by both players. They update the globals playState, speedIndex,
 * zoomIndex and isMono and drive the widgets they are given. Each widget pointer that is null is
 * skipped, except the scroll view. handlePlayerHotKey handles speed and zoom keys itself and hands
 * seek, play and volume keys to the caller's callbacks; seekWithHotKey then maps the seek keys to
 * steps.
 */
#include "controls/PlayerControls.h"

#include "controls/OrvoImgBtnCell.h"
#include "controls/OrvoPopupBtnCell.h"
#include "controls/OrvoSliderCell.h"
#include "controls/OrvoVerticalAlignText.h"
#include "shared/PlaySettings.h"
#include "shared/PlayerState.h"

#include "platform/media/PlayerView.h"
#include "platform/media/ScrollView.h"
#include "platform/system/LogCategories.h"
#include "platform/ui/Assets.h"
#include "platform/ui/KeyMonitor.h"

void setPlayState(std::uint8_t state, OrvoImgBtnCell* playPauseBtn) {
    playState = state;
    if (playPauseBtn)
        playPauseBtn->setImageName(
            QLatin1String(state == PlayState::kPlaying ? AssetName::kPause : AssetName::kPlay));
}

void resetTimeDisplay(OrvoSliderCell* slider, OrvoVerticalAlignText* current, OrvoVerticalAlignText* total) {
    if (slider)
        slider->setDoubleValue(0.0);
    if (current)
        current->setText(QStringLiteral("00:00:00"));
    if (total)
        total->setText(QStringLiteral("00:00:00"));
}

// scrollView must not be null. The centre is taken in document coordinates before magnifying and
// is used as the anchor. Scrolling to that centre less half the visible size then puts it in the
// middle of the view.
void zoomAboutCentre(ScrollView* scrollView, double magnification) {
    const QPointF centre = QRectF(QPointF(0, 0), scrollView->documentSize()).center();
    scrollView->setMagnification(magnification, centre);
    const QSizeF visible = scrollView->documentVisibleRect().size();
    scrollView->scrollToPoint(centre - QPointF(visible.width() / 2.0, visible.height() / 2.0));
}

void fillPlaySettingMenus(OrvoPopupBtnCell* zoomMenu, OrvoPopupBtnCell* speedMenu,
                          OrvoPopupBtnCell* monoMenu) {
    if (zoomMenu) {
        // fillItems selects item 1; the zoom menu is then moved to item 0. As a result zoom shows
        // its first title, while speed and mono show their second.
        zoomMenu->fillItems(PlaySettings::titlesOf(PlaySettings::zooms), 1);
        zoomMenu->setCurrentIndex(0);
    }
    if (speedMenu)
        speedMenu->fillItems(PlaySettings::titlesOf(PlaySettings::speeds), 1);
    if (monoMenu)
        monoMenu->fillItems(PlaySettings::titlesOf(PlaySettings::monos), 1);
}

namespace {

// The menu's current title is looked up in the table. A title that is not found leaves `index` as
// it was, through value_or, yet true is still returned, so true only means a menu was given.
template <typename Row, std::size_t N>
bool takeChoice(const OrvoPopupBtnCell* menu, const std::array<Row, N>& rows, std::uint8_t& index) {
    if (!menu)
        return false;
    index = PlaySettings::indexOfTitle(rows, menu->currentText()).value_or(index);
    return true;
}

} // namespace

bool takeSpeedChoice(const OrvoPopupBtnCell* speedMenu) {
    return takeChoice(speedMenu, PlaySettings::speeds, speedIndex);
}

bool takeZoomChoice(const OrvoPopupBtnCell* zoomMenu) {
    return takeChoice(zoomMenu, PlaySettings::zooms, zoomIndex);
}

bool takeMonoChoice(const OrvoPopupBtnCell* monoMenu) {
    // The present setting is passed in as row 0 when on and row 1 when off. An unmatched title
    // therefore keeps that row, and isMono takes the `on` field of whichever row results.
    std::uint8_t row = isMono ? 0 : 1;
    if (!takeChoice(monoMenu, PlaySettings::monos, row))
        return false;
    isMono = PlaySettings::monos[row].on;
    return true;
}

bool handlePlayerHotKey(std::uint16_t keyCode, const PlayerKeyActions& actions) {
    // Digit keys are checked before the switch. A speed's key sets speedIndex to that row's
    // position in speeds, so the key of row 2 makes speedIndex 2 and passes 2 to setPlaySpeed.
    for (std::size_t index = 0; index < PlaySettings::speeds.size(); ++index) {
        if (keyCode == KeyCode::ofDigit(PlaySettings::speeds[index].key)) {
            speedIndex = static_cast<std::uint8_t>(index);
            actions.setPlaySpeed(speedIndex);
            return true;
        }
    }
    switch (keyCode) {
    case KeyCode::kRightBracket:
        // The index moves only while a further zoom exists, so it stops at the last one. At either
        // end the key is still consumed and setZoom is not called.
        if (zoomIndex + 1 < static_cast<int>(PlaySettings::zooms.size()))
            actions.setZoom(++zoomIndex);
        return true;
    case KeyCode::kLeftBracket:
        if (zoomIndex > 0)
            actions.setZoom(--zoomIndex);
        return true;
    case KeyCode::kComma:
    case KeyCode::kPeriod:
    case KeyCode::kLeftArrow:
    case KeyCode::kRightArrow:
        actions.seekWithHotKey(keyCode);
        return true;
    case KeyCode::kSpace:
        actions.playPause();
        return true;
    case KeyCode::kDownArrow:
    case KeyCode::kUpArrow:
        actions.changeVolumeWithHotKey(keyCode == KeyCode::kUpArrow);
        return true;
    default:
        return false;
    }
}

void seekWithHotKey(std::uint16_t keyCode, const SeekKeySteps& steps) {
    switch (keyCode) {
    case KeyCode::kComma:
        steps.playPrev();
        return;
    case KeyCode::kPeriod:
        steps.playNext();
        return;
    case KeyCode::kLeftArrow:
        // The arrows seek ten seconds back or forward, while comma and period move through the
        // list instead.
        steps.seekBy(-10.0);
        return;
    case KeyCode::kRightArrow:
        steps.seekBy(10.0);
        return;
    default:
        // Keys without a step only reach the player log, with their numeric code.
        qCInfo(platform::lcPlayer, "seekWithHotKey - %u", static_cast<unsigned>(keyCode));
        return;
    }
}
