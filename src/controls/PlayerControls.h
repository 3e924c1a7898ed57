#pragma once

#include <cstdint>
#include <functional>

class OrvoImgBtnCell;
class OrvoPopupBtnCell;
class OrvoSliderCell;
class OrvoVerticalAlignText;
class ScrollView;

// What the controls of both players share: the play/pause button that
// follows playState, the time display, the zoom of a video view, the
// play-setting menus filled from PlaySettings, and the keys both players
// answer.

// playState becomes `state`; the play/pause button shows the pause image while playing,
// the play image otherwise.
void setPlayState(std::uint8_t state, OrvoImgBtnCell* playPauseBtn);

// The position slider at its start and both time texts "00:00:00" (nothing loaded).
void resetTimeDisplay(OrvoSliderCell* slider, OrvoVerticalAlignText* current, OrvoVerticalAlignText* total);

// The picture magnified about its middle, wherever it was moved to before, and that middle shown.
void zoomAboutCentre(ScrollView* scrollView, double magnification);

// Each menu gets its items from PlaySettings and the menu tint; "1.0x", "1.0x" and "OFF"
// show, whatever the shared indexes hold (a recording that is resumed shows its own).
void fillPlaySettingMenus(OrvoPopupBtnCell* zoomMenu, OrvoPopupBtnCell* speedMenu,
                          OrvoPopupBtnCell* monoMenu);
// A choice in a play-setting menu: speedIndex, zoomIndex or isMono becomes the setting whose
// title the menu shows (another title leaves it as it was). False without a menu.
bool takeSpeedChoice(const OrvoPopupBtnCell* speedMenu);
bool takeZoomChoice(const OrvoPopupBtnCell* zoomMenu);
bool takeMonoChoice(const OrvoPopupBtnCell* monoMenu);

// What the keys both players answer do in one of them.
struct PlayerKeyActions {
    std::function<void(int index)> setPlaySpeed;
    std::function<void(int index)> setZoom;
    std::function<void(std::uint16_t keyCode)> seekWithHotKey; // ",", "." and the left and right arrows
    std::function<void()> playPause;                           // space
    std::function<void(bool up)> changeVolumeWithHotKey;       // the up and down arrows
};
// A speed's digit key sets speedIndex and calls setPlaySpeed with it; "]" and "[" move
// zoomIndex one step in or out and call setZoom with it (nothing at either end); the other
// keys go to their action. True for each of these keys, also when nothing changes.
bool handlePlayerHotKey(std::uint16_t keyCode, const PlayerKeyActions& actions);

// What the list and seek keys do in a player.
struct SeekKeySteps {
    std::function<void()> playPrev;             // ","
    std::function<void()> playNext;             // "."
    std::function<void(double seconds)> seekBy; // the left and right arrows: -10 and +10
};
// Takes the step of `keyCode`; any other key is only logged ("seekWithHotKey - <code>").
void seekWithHotKey(std::uint16_t keyCode, const SeekKeySteps& steps);
