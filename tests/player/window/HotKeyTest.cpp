// The window player's keys, typed into its window as the key monitor sees them.

#include "common/ChannelViewsTestSupport.h"
#include "common/KeyInput.h"
#include "common/PointerInput.h"

#include "controls/OrvoGrayView.h"
#include "controls/OrvoPopupBtnCell.h"
#include "controls/OrvoSliderCell.h"
#include "controls/OrvoVerticalAlignText.h"
#include "controls/VolumeSliderCell.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/KeyMonitor.h"
#include "shared/DefaultsKeys.h"

#include <QDialog>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QWindow>

#include <functional>

using namespace channeltest;

namespace {

// Builds a KeyEvent for calling handleHotKey or keyDown directly, without typing into the window;
// the defaults give no modifier flags and no characters.
KeyEvent keyEvent(std::uint16_t code, std::uint64_t flags = 0, const QString& characters = {}) {
    KeyEvent event;
    event.keyCode = code;
    event.modifierFlags = flags;
    event.characters = characters;
    return event;
}

// Reads the volume persisted under the volume defaults key. A missing value comes back as -1.0,
// which none of the asserted volumes match, so a skipped write fails the check.
double storedVolume() {
    return UserDefaults::standard().number(QLatin1String(DefaultsKey::kVolume)).value_or(-1.0);
}

} // namespace

// Each test gets a fresh PlayerWindow. The later tests type real keys into it, and those reach
// handleHotKey only while the window is active and the key monitor is installed, as
// KeysActOnlyWhileThePlayersWindowIsKey shows.
class HotKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QApplication::activeWindow(), w.window());
        // A nonzero hotKeyMonitor means the monitor is installed; removeKeyMonitor and
        // installKeyMonitor are exercised further down.
        ASSERT_NE(player().hotKeyMonitor, 0u);
    }
    PlayerWindow w;
    OrvoViewController& player() { return *w.player; }
};

// Calls handleHotKey directly, so window focus plays no part. The thirteen listed codes report
// handled, and the five below, including code 0 and kUnknown, report unhandled.
TEST_F(HotKeyTest, EveryListedKeyIsSwallowedAndOthersPassOn) {
    // With nothing loaded each key changes at most the settings, and is still handled.
    for (std::uint16_t code :
         {KeyCode::k1, KeyCode::k2, KeyCode::k3, KeyCode::k4, KeyCode::kRightBracket, KeyCode::kLeftBracket,
          KeyCode::kComma, KeyCode::kPeriod, KeyCode::kLeftArrow, KeyCode::kRightArrow,
          KeyCode::kForwardDelete, KeyCode::kDownArrow, KeyCode::kUpArrow})
        EXPECT_TRUE(player().handleHotKey(keyEvent(code))) << code;
    // These codes fall through to other handlers; Return, for instance, reaches keyDown, where
    // Command+Return toggles full screen.
    for (std::uint16_t code :
         {KeyCode::kReturn, KeyCode::kEscape, KeyCode::kTab, std::uint16_t(0), KeyCode::kUnknown})
        EXPECT_FALSE(player().handleHotKey(keyEvent(code))) << code;
    // With nothing loaded, none of the handled keys starts playback.
    EXPECT_EQ(playState, 0);
}

TEST_F(HotKeyTest, DigitKeysChooseTheSpeedAndBracketsZoomStepByStep) {
    // The speed index is the digit minus one (Key_3 gives index 2). The order makes every press
    // change the index.
    const std::vector<std::pair<int, int>> digits{
        {Qt::Key_3, 2}, {Qt::Key_1, 0}, {Qt::Key_4, 3}, {Qt::Key_2, 1}};
    for (const auto& [key, index] : digits) {
        keyboard::type(w.window(), key, QString::number(index + 1));
        EXPECT_EQ(speedIndex, index);
        // The speed pop-up follows the shared speedIndex.
        EXPECT_EQ(player().speedMenu->currentIndex(), index);
    }
    // ] four times ends at 3.0x; the fourth changes nothing.
    for (int expected : {1, 2, 3, 3}) {
        keyboard::type(w.window(), Qt::Key_BracketRight, QStringLiteral("]"));
        EXPECT_EQ(zoomIndex, expected);
        // Zoom applies across the channel views: this loop checks view 0 and the next loop checks
        // view 3, each against the zoomScales entry for the index.
        EXPECT_DOUBLE_EQ(player().scrollViews[0]->magnification(),
                         zoomScales[static_cast<std::size_t>(expected)]);
    }
    // Each [ steps back from the top index 3, and a further [ at 0 stays at 0.
    for (int expected : {2, 1, 0, 0}) {
        keyboard::type(w.window(), Qt::Key_BracketLeft, QStringLiteral("["));
        EXPECT_EQ(zoomIndex, expected);
        EXPECT_DOUBLE_EQ(player().scrollViews[3]->magnification(),
                         zoomScales[static_cast<std::size_t>(expected)]);
    }
}

TEST_F(HotKeyTest, SpaceArrowsCommaAndFullStopDriveTheRecording) {
    ASSERT_TRUE(w.playThreeChannels(mode::multiple_ch, 0.3));
    keyboard::type(w.window(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(playState, 2);
    // The slider is set to its midpoint and the change handler is called. Every player lands near
    // 3.0 s, half of the roughly six-second length that Right reaches below.
    player().videoSlider->setDoubleValue(0.5);
    player().onVideoSliderDidChange();
    ASSERT_TRUE(w.playersNear(3.0, 0.06));

    // Left: back ten seconds, before the start: every channel at zero.
    keyboard::type(w.window(), Qt::Key_Left);
    // 3.0 s minus ten seconds would be negative and is clamped to 0.
    ASSERT_TRUE(w.playersNear(0.0, 0.06));
    // Right: forward ten seconds, past the end: every channel at its end.
    keyboard::type(w.window(), Qt::Key_Right);
    // Zero plus ten passes the end and is clamped there. The tolerance is wider than at the start,
    // and playback stays paused.
    ASSERT_TRUE(w.playersNear(6.0, 0.1));
    EXPECT_EQ(playState, 2);

    // Played from the end, the recording ends at once and the next one plays.
    keyboard::type(w.window(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(playState, 1);
    // Index 1 is the next recording, and waiting until it passes 0.1 s proves it really plays.
    EXPECT_TRUE(waitFor([&] { return currentIndex == 1 && player().orvoPlayer->currentSeconds() > 0.1; }));

    // Full stop: the next recording; comma: the previous, wrapping at the ends.
    keyboard::type(w.window(), Qt::Key_Period, QStringLiteral("."));
    // From index 1, full stop wraps to 0, so the list holds two recordings; comma from 0 wraps
    // back to 1.
    EXPECT_TRUE(waitFor([] { return currentIndex == 0; }));
    keyboard::type(w.window(), Qt::Key_Comma, QStringLiteral(","));
    EXPECT_TRUE(waitFor([] { return currentIndex == 1; }));
    keyboard::type(w.window(), Qt::Key_Period, QStringLiteral("."));
    EXPECT_TRUE(waitFor([] { return currentIndex == 0; }));
    EXPECT_TRUE(waitFor([&] { return player().orvoPlayer && player().orvoPlayer->currentSeconds() > 0.2; }));
}

// More recordings than the table shows: when playback moves on by itself (the last one ends, the
// first plays) or by a key, the playing row comes into sight.
TEST_F(HotKeyTest, ThePlayingRowComesIntoSightWhenPlaybackMovesOn) {
    // Forty copies of the short clip, with the full and displayed lists kept equal, are shown in
    // one-channel mode once reloadTableData refills the table.
    displayedRecordingList = recordingList = QList<orvoTableModel>(40, entry(files().shortClip));
    playMode = mode::ch1;
    player().reloadTableData();
    QTableView* table = player().orvoTableView;
    // A row counts as in sight only when its first cell's rect lies wholly inside the viewport.
    const auto inSight = [&](int row) {
        return table->viewport()->rect().contains(table->visualRect(table->model()->index(row, 0)));
    };
    // Scrolling to the bottom puts row 0 out of sight, so the later check proves the table
    // scrolled back.
    table->scrollToBottom();
    ASSERT_FALSE(inSight(0));
    pointer::doubleClick(table->viewport(), table->visualRect(table->model()->index(39, 0)).center());
    ASSERT_TRUE(waitFor([] { return currentIndex == 39; }));
    // The longer timeout covers playing row 39 to its end before playback wraps to row 0.
    ASSERT_TRUE(waitFor([] { return currentIndex == 0; }, 60000)) << "the end of the last wraps to the first";
    EXPECT_TRUE(inSight(0));
    // Comma from row 0 wraps to row 39, which must scroll back into sight.
    keyboard::type(w.window(), Qt::Key_Comma, QStringLiteral(","));
    ASSERT_TRUE(waitFor([] { return currentIndex == 39; }));
    EXPECT_TRUE(inSight(39));
}

TEST_F(HotKeyTest, BackToTheStartWhilePausedShowsTheStart) {
    ASSERT_TRUE(w.playThreeChannels(mode::multiple_ch, 2.2));
    keyboard::type(w.window(), Qt::Key_Space, QStringLiteral(" "));
    // Comparing with >= works because the zero-padded HH:MM:SS text orders the same as the time it
    // shows.
    ASSERT_TRUE(waitFor([&] { return player().videoCurrentText->text() >= QStringLiteral("00:00:02"); }));
    // Left lands at the start: the time and the slider show it while the recording stays paused.
    keyboard::type(w.window(), Qt::Key_Left);
    ASSERT_TRUE(w.playersNear(0.0, 0.06));
    // The time text and the slider may update after the seek, so the test waits for both.
    EXPECT_TRUE(waitFor([&] {
        return player().videoCurrentText->text() == QStringLiteral("00:00:00") &&
               player().videoSlider->doubleValue() == 0.0;
    })) << player().videoCurrentText->text().toStdString();
    EXPECT_EQ(playState, 2);
}

TEST_F(HotKeyTest, UpAndDownChangeTheShownPlayersVolumeInSteps) {
    ASSERT_TRUE(w.playThreeChannels(mode::multiple_ch, 0.1));
    Player* shown = player().orvoPlayer;
    const float sharedVolume = volume;
    // Shown near the top, one Up clamps 0.98 plus the 0.05 step to 1.0. The slider, the text, the
    // tooltip and the stored value all follow.
    shown->setVolume(0.98f);
    keyboard::type(w.window(), Qt::Key_Up);
    EXPECT_FLOAT_EQ(shown->volume(), 1.0f);
    EXPECT_EQ(player().volumeSlider->value(), 100);
    EXPECT_EQ(player().volumeText->text(), QStringLiteral("100"));
    EXPECT_EQ(player().volumeSlider->toolTip(), QStringLiteral("100"));
    EXPECT_NEAR(storedVolume(), 1.0, 1e-6);
    // At 1.0 up changes nothing but still shows 100.
    player().volumeSlider->setValue(40);
    keyboard::type(w.window(), Qt::Key_Up);
    EXPECT_FLOAT_EQ(shown->volume(), 1.0f);
    EXPECT_EQ(player().volumeSlider->value(), 100);
    keyboard::type(w.window(), Qt::Key_Down);
    // One step down from 1.0 gives 0.95.
    EXPECT_NEAR(shown->volume(), 0.95f, 1e-6);
    EXPECT_EQ(player().volumeSlider->value(), 95);
    // Only the shown player's volume changes.
    EXPECT_NE(player().players[1]->volume(), shown->volume());
    // 0.02 minus the 0.05 step is clamped at 0.
    shown->setVolume(0.02f);
    keyboard::type(w.window(), Qt::Key_Down);
    EXPECT_FLOAT_EQ(shown->volume(), 0.0f);
    EXPECT_EQ(player().volumeSlider->value(), 0);
    EXPECT_EQ(volume, sharedVolume); // the shared starting volume is not the keys'

    // Muted: the keys change nothing.
    isMuted = true;
    // While muted the key is still reported handled, but nothing changes.
    EXPECT_TRUE(player().handleHotKey(keyEvent(KeyCode::kUpArrow)));
    EXPECT_FLOAT_EQ(shown->volume(), 0.0f);
    EXPECT_EQ(player().volumeSlider->value(), 0);
}

TEST_F(HotKeyTest, VolumeKeysWithoutAPlayerMoveTheSlider) {
    // With no player, the slider is the source: 50 becomes 55, and the stored value is the slider
    // value divided by 100.
    player().volumeSlider->setValue(50);
    keyboard::type(w.window(), Qt::Key_Up);
    EXPECT_EQ(player().volumeSlider->value(), 55);
    EXPECT_EQ(player().volumeText->text(), QStringLiteral("55"));
    EXPECT_NEAR(storedVolume(), 0.55, 1e-6);
    // A step above the top clamps to 100, and one below the bottom clamps to 0.
    player().volumeSlider->setValue(98);
    keyboard::type(w.window(), Qt::Key_Up);
    EXPECT_EQ(player().volumeSlider->value(), 100);
    player().volumeSlider->setValue(3);
    keyboard::type(w.window(), Qt::Key_Down);
    EXPECT_EQ(player().volumeSlider->value(), 0);
    EXPECT_NEAR(storedVolume(), 0.0, 1e-6);
}

TEST_F(HotKeyTest, KeysActOnlyWhileThePlayersWindowIsKey) {
    // The recordings are listed but none plays, which the check on orvoPlayer confirms.
    w.listRecordings();
    QDialog sheet;
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &sheet; }));
    EXPECT_FALSE(player().handleHotKey(keyEvent(KeyCode::kSpace)));
    keyboard::type(&sheet, Qt::Key_Space, QStringLiteral(" "));
    // The player's window is not active here, so Key_1 leaves speedIndex at 1, the value it starts
    // with.
    keyboard::type(w.window(), Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(playState, 0);
    EXPECT_EQ(speedIndex, 1);
    EXPECT_FALSE(player().orvoPlayer);
    sheet.hide();

    // Without the monitor the keys do nothing.
    w.window()->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == w.window(); }));
    // Without the monitor, keys typed into the active window do nothing until installKeyMonitor
    // runs again.
    player().removeKeyMonitor();
    keyboard::type(w.window(), Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(speedIndex, 1);
    player().installKeyMonitor();
    keyboard::type(w.window(), Qt::Key_1, QStringLiteral("1"));
    EXPECT_EQ(speedIndex, 0);
}

TEST_F(HotKeyTest, CommandReturnTogglesFullScreen) {
    ASSERT_FALSE(w.windowController->isFullScreen());
    // Command+Shift+Return and a plain Return do not.
    keyboard::type(w.window(), Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier | Qt::ShiftModifier);
    keyboard::type(w.window(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_FALSE(w.windowController->isFullScreen());

    keyboard::type(w.window(), Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
    EXPECT_TRUE(waitFor([&] { return w.windowController->isFullScreen(); }));
    // Sent straight to keyDown with the Command flag, it toggles back. The wait covers the
    // full-screen transition.
    player().keyDown(keyEvent(KeyCode::kReturn, KeyModifier::kCommand, QStringLiteral("\r")));
    EXPECT_TRUE(waitFor([&] { return !w.windowController->isFullScreen(); }));
    // With the numeric-pad flag (the keypad's Enter) it does not.
    player().keyDown(
        keyEvent(KeyCode::kReturn, KeyModifier::kCommand | KeyModifier::kNumericPad, QStringLiteral("\r")));
    // The numeric-pad flag excludes the keypad's Enter, and the check needs no wait.
    EXPECT_FALSE(w.windowController->isFullScreen());
}

TEST_F(HotKeyTest, KeysTypedIntoTheSearchFieldEditIt) {
    QLineEdit* field = player().orvoSearchField;
    ASSERT_TRUE(field && player().searchLayer);
    player().searchLayer->show();
    // A row selected in the table, then the field clicked.
    player().orvoTableView->selectionModel()->select(player().orvoTableView->model()->index(0, 0),
                                                     QItemSelectionModel::ClearAndSelect |
                                                         QItemSelectionModel::Rows);
    // A table row is selected first, so the keys below must edit the field rather than act on that
    // row.
    pointer::click(field, QPoint(10, field->height() / 2));
    ASSERT_TRUE(waitFor([&] { return field->hasFocus(); }, 20000));

    // The keys are traced from the empty field. Delete removes nothing, then 1, space and b make
    // "1 b". Two Lefts put the cursor after "1", and Delete removes the space, leaving "1b".
    const std::pair<int, QString> keys[] = {
        {Qt::Key_Delete, {}},
        {Qt::Key_1, QStringLiteral("1")},
        {Qt::Key_Space, QStringLiteral(" ")},
        {Qt::Key_B, QStringLiteral("b")},
        {Qt::Key_Left, {}},
        {Qt::Key_Left, {}},
        {Qt::Key_Delete, {}},
    };
    for (const auto& [key, text] : keys)
        keyboard::type(w.window(), key, text);
    EXPECT_EQ(field->text(), QStringLiteral("1b"));
    // Speed, playback and the two-entry list are unchanged, so neither the digit, the space nor
    // the forward delete reached the hot keys.
    EXPECT_EQ(speedIndex, 1);
    EXPECT_EQ(playState, 0);
    EXPECT_EQ(recordingList.size(), 2);
}

TEST_F(HotKeyTest, AnOpenMenuOrPopUpHasTheKeys) {
    ASSERT_TRUE(w.playThreeChannels(mode::ch1, 0.1));
    player().volumeSlider->setValue(50);
    struct Case {
        const char* name;
        std::function<void()> open;
        std::vector<int> keys;
        std::function<bool()> done; // what the keys did in the menu
    };
    QWidget* video = player().videoContentView;
    // In the speed pop-up, Down and Return pick index 2 from the starting 1 and close the pop-up.
    // In the context menu, the second Down highlights the second action.
    const Case cases[] = {
        {"speed pop-up",
         [&] { pointer::click(player().speedMenu, player().speedMenu->rect().center()); },
         {Qt::Key_Down, Qt::Key_Return},
         [] { return speedIndex == 2 && !QApplication::activePopupWidget(); }},
        {"context menu of the video",
         [&] { pointer::click(video, video->rect().center(), Qt::RightButton); },
         {Qt::Key_Down, Qt::Key_Down}, // the first picks the first entry
         [&] {
             QMenu* menu = player().playerContextMenu;
             return menu && menu->activeAction() == menu->actions().value(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.open();
        ASSERT_TRUE(waitFor([] { return QApplication::activePopupWidget() != nullptr; }, 20000));
        for (int key : c.keys)
            keyboard::type(QApplication::activePopupWidget(), key);
        EXPECT_TRUE(waitFor(c.done, 20000));
        // The slider staying at 50 shows that Up and Down moved through the menu without acting as
        // volume keys.
        EXPECT_EQ(player().volumeSlider->value(), 50);
        // Whatever pop-up is still open is closed, so the next case starts with none.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        ASSERT_TRUE(waitFor([] { return !QApplication::activePopupWidget(); }, 20000));
    }
}
