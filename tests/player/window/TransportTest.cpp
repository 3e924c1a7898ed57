// The window player's control bar driven through its actions, with the
// three-channel recording playing in the software renderer without sound.

#include "common/ChannelViewsTestSupport.h"

#include "controls/DefaultImgBtnCell.h"
#include "controls/OrvoImgBtnCell.h"
#include "controls/OrvoPopupBtnCell.h"
#include "controls/OrvoSliderCell.h"
#include "controls/OrvoVerticalAlignText.h"
#include "controls/VolumeSliderCell.h"
#include "platform/media/PlayerView.h"
#include "platform/system/UserDefaults.h"
#include "shared/DefaultsKeys.h"
#include "shared/ServiceConfig.h"

#include <QLabel>
#include <QMainWindow>

using namespace channeltest;

namespace {

// Applies test to each player that has an item loaded and skips the empty ones. It fails as soon
// as one loaded player fails, and it also fails when no player is loaded, so a wait on it cannot
// succeed before playback starts.
bool everyLoadedPlayer(const OrvoViewController& player, const std::function<bool(Player*)>& test) {
    int loaded = 0;
    for (Player* p : player.players) {
        if (!p->currentItem())
            continue;
        ++loaded;
        if (!test(p))
            return false;
    }
    return loaded > 0;
}

} // namespace

class TransportTest : public ::testing::Test {
protected:
    PlayerWindow w;
    // The controller inside the window that the fixture builds.
    OrvoViewController& player() { return *w.player; }
};

TEST_F(TransportTest, PlayWithNothingLoadedStartsTheCurrentEntry) {
    // An empty list: nothing.
    displayedRecordingList = QList<orvoTableModel>{};
    player().onPlayPauseBtnTap();
    EXPECT_FALSE(player().orvoPlayer);
    EXPECT_EQ(playState, 0);
    EXPECT_EQ(currentIndex, 0);

    // currentIndex -1 plays the first entry.
    w.listRecordings();
    ASSERT_EQ(currentIndex, -1);
    player().onPlayPauseBtnTap();
    ASSERT_TRUE(prepared(player().playback()));
    EXPECT_EQ(currentIndex, 0);
    EXPECT_EQ(selectedRow, 0);
    ASSERT_TRUE(currentRecording);
    EXPECT_EQ(currentRecording->url, QUrl::fromLocalFile(files().front));
    EXPECT_EQ(channelCount, 3);
    EXPECT_EQ(playState, 1);
    EXPECT_EQ(player().playPauseBtn->imageName(), QStringLiteral("btn_all_pause"));
    // A position past 0.2 seconds shows that playback is actually advancing.
    EXPECT_TRUE(waitFor([&] { return player().orvoPlayer && player().orvoPlayer->currentSeconds() > 0.2; }));
}

TEST_F(TransportTest, PauseAndResumeEveryShownChannelAtTheChosenSpeed) {
    ASSERT_TRUE(w.playThreeChannels(mode::multiple_ch, 0.5));
    // A tap while playing pauses, giving state 2.
    player().onPlayPauseBtnTap();
    EXPECT_EQ(playState, 2);
    EXPECT_EQ(player().playPauseBtn->imageName(), QStringLiteral("btn_all_play"));
    ASSERT_TRUE(waitFor([&] {
        return everyLoadedPlayer(
            player(), [](Player* p) { return p->timeControlStatus() == Player::TimeControlStatus::Paused; });
    }));

    // While paused a speed change only selects the menu item.
    player().speedMenu->setCurrentIndex(2);
    player().onSpeedMenuTap();
    EXPECT_EQ(speedIndex, 2);
    EXPECT_EQ(player().speedMenu->currentIndex(), 2);
    // The rate stays 0 while paused, even though the speed changed.
    EXPECT_EQ(player().players[0]->rate(), 0.0);

    player().onPlayPauseBtnTap();
    EXPECT_EQ(playState, 1);
    EXPECT_EQ(player().playPauseBtn->imageName(), QStringLiteral("btn_all_pause"));
    // Resuming hides the default image.
    EXPECT_TRUE(player().defaultImgBtn->isHidden());
    ASSERT_TRUE(
        waitFor([&] { return everyLoadedPlayer(player(), [](Player* p) { return p->rate() == 1.5; }); }));
}

TEST_F(TransportTest, SpeedChangeWhilePlayingGoesThroughNormalSpeedForASecond) {
    ASSERT_TRUE(w.playThreeChannels(mode::multiple_ch, 0.3));
    // Waits until every channel runs at normal speed before the change.
    ASSERT_TRUE(
        waitFor([&] { return everyLoadedPlayer(player(), [](Player* p) { return p->rate() == 1.0; }); }));
    // Index 3 is the 2.0 speed.
    player().speedMenu->setCurrentIndex(3);
    player().onSpeedMenuTap();
    EXPECT_EQ(speedIndex, 3);
    // The players run at 1.0 at first...
    EXPECT_TRUE(everyLoadedPlayer(player(), [](Player* p) { return p->rate() == 1.0; }));
    // ...and at 2.0 a second later.
    ASSERT_TRUE(
        waitFor([&] { return everyLoadedPlayer(player(), [](Player* p) { return p->rate() == 2.0; }); }));
    EXPECT_EQ(player().speedMenu->currentIndex(), 3);

    // A pause within that second stays a pause; play then resumes at the chosen speed.
    player().speedMenu->setCurrentIndex(0);
    player().onSpeedMenuTap();
    player().onPlayPauseBtnTap();
    ASSERT_EQ(playState, 2);
    // The predicate is never true, so this call just lets 1.5 seconds of events pass, which is
    // longer than the one-second step.
    playbacktest::waitFor([] { return false; }, 1500);
    // A rate of 0 shows that the delayed speed change did not restart the players.
    EXPECT_TRUE(everyLoadedPlayer(player(), [](Player* p) { return p->rate() == 0.0; }));
    EXPECT_EQ(player().playPauseBtn->imageName(), QStringLiteral("btn_all_play"));
    player().onPlayPauseBtnTap();
    ASSERT_TRUE(
        waitFor([&] { return everyLoadedPlayer(player(), [](Player* p) { return p->rate() == 0.5; }); }));
}

// Order matters here: a title missing from the menu ("9.0x", "4.0x", "Grey") leaves the index set
// by the case before it. For example, "9.0x" after "2.0x" keeps speed index 3.
TEST_F(TransportTest, MenusMapTheirTitlesAndKeepTheIndexForOthers) {
    struct Case {
        const char* menu;
        const char* title;
        std::function<int()> value;
        int expected;
    };
    const std::vector<Case> cases{
        {"speed", "0.5x", [] { return int(speedIndex); }, 0},
        {"speed", "2.0x", [] { return int(speedIndex); }, 3},
        {"speed", "9.0x", [] { return int(speedIndex); }, 3},
        {"zoom", "1.5x", [] { return int(zoomIndex); }, 1},
        {"zoom", "3.0x", [] { return int(zoomIndex); }, 3},
        {"zoom", "4.0x", [] { return int(zoomIndex); }, 3},
        {"mono", "ON", [] { return int(isMono); }, 1},
        {"mono", "Grey", [] { return int(isMono); }, 1},
        {"mono", "OFF", [] { return int(isMono); }, 0},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.menu);
        OrvoPopupBtnCell* menu = name == QLatin1String("speed")  ? player().speedMenu.data()
                                 : name == QLatin1String("zoom") ? player().zoomMenu.data()
                                                                 : player().monoMenu.data();
        // A title the menu lacks is appended and selected as its new last item.
        int index = menu->findText(QString::fromLatin1(c.title));
        if (index < 0) {
            menu->addItem(QString::fromLatin1(c.title));
            index = menu->count() - 1;
        }
        menu->setCurrentIndex(index);
        if (name == QLatin1String("speed"))
            player().onSpeedMenuTap();
        else if (name == QLatin1String("zoom"))
            player().onZoomMenuTap();
        else
            player().onMonoMenuTap();
        EXPECT_EQ(c.value(), c.expected) << c.menu << " " << c.title;
        // The menu shows the index applied, also after an unknown title.
        const int shown = name == QLatin1String("mono") ? (c.expected ? 0 : 1) : c.expected;
        EXPECT_EQ(menu->currentIndex(), shown) << c.menu << " " << c.title;
    }
}

TEST_F(TransportTest, ZoomMagnifiesEveryChannelAboutItsMiddle) {
    for (int index = 0; index < 4; ++index) {
        // Moved away first: the zoom centres the picture again.
        player().scrollViews[0]->setMagnification(3.0, QPointF(0, 0));
        // Each index must give every scroll view, and the player view inside it, the scale
        // zoomScales holds for that index.
        player().setZoom(index);
        for (ScrollView* view : player().scrollViews) {
            EXPECT_DOUBLE_EQ(view->magnification(), zoomScales[static_cast<std::size_t>(index)]);
            const QPointF middle = QRectF(QPointF(0, 0), view->documentSize()).center();
            // The visible rectangle's centre must match the document's centre within 1e-6 on both
            // axes.
            EXPECT_NEAR(view->documentVisibleRect().center().x(), middle.x(), 1e-6);
            EXPECT_NEAR(view->documentVisibleRect().center().y(), middle.y(), 1e-6);
            EXPECT_DOUBLE_EQ(static_cast<PlayerView*>(view->documentView())->magnification(),
                             zoomScales[static_cast<std::size_t>(index)]);
        }
        EXPECT_EQ(player().zoomMenu->currentIndex(), index);
    }
    // Indices 4 and -1 lie outside the four scales. They leave the last zoom applied, index 3,
    // which is 3.0.
    player().setZoom(4);
    player().setZoom(-1);
    EXPECT_DOUBLE_EQ(player().scrollViews[0]->magnification(), 3.0);
}

TEST_F(TransportTest, MonoFilterGreysEveryChannel) {
    ASSERT_TRUE(w.playThreeChannels(mode::multiple_ch, 0.2));
    for (bool on : {true, false, true}) {
        player().setMonoFilter(on);
        // All four views and players follow the filter, even though the recording has three
        // channels. Menu index 0 is on and 1 is off.
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(player().avplayerViews[i]->isMono(), on);
            EXPECT_EQ(player().players[i]->isMonochrome(), on);
        }
        EXPECT_EQ(player().monoMenu->currentIndex(), on ? 0 : 1);
    }
}

TEST_F(TransportTest, VolumeSliderSetsEveryPlayerAndOnlyTheSoundChannelIsHeard) {
    ASSERT_TRUE(w.playThreeChannels(mode::multiple_ch, 0.2));
    struct Case {
        mode m;
        bool muted;
        // In these cases, the all-channels mode leaves player 0 heard, ch2 player 1 and ch4 player
        // 3. The none mode and the muted case leave no player heard.
        int heard; // the one player not muted; -1: none
    };
    const std::vector<Case> cases{
        {mode::multiple_ch, false, 0}, {mode::ch2, false, 1}, {mode::ch4, false, 3},
        {mode::none_ch, false, -1},    {mode::ch1, true, -1},
    };
    // Each case uses a volume 10 higher than the one before, from 30 to 70, so a value left over
    // from an earlier case cannot pass.
    int value = 30;
    for (const Case& c : cases) {
        playMode = c.m;
        isMuted = c.muted;
        player().volumeSlider->setValue(value);
        player().onVolumeSliderDidChange();
        EXPECT_EQ(player().volumeText->text(), QString::number(value));
        EXPECT_EQ(player().volumeSlider->toolTip(), QString::number(value));
        // The volume is stored as a fraction, so 30 is saved as 0.3.
        EXPECT_NEAR(UserDefaults::standard().number(QLatin1String(DefaultsKey::kVolume)).value_or(-1),
                    value / 100.0, 1e-6);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(player().players[i]->volume(), value / 100.0, 1e-6);
            EXPECT_EQ(player().players[i]->isMuted(), i != c.heard)
                << "mode " << modeIndex(c.m) << " player " << i;
        }
        value += 10;
    }
}

TEST_F(TransportTest, MuteButtonMutesOnlyTheShownPlayerAndLocksTheSlider) {
    ASSERT_TRUE(w.playThreeChannels(mode::multiple_ch, 0.2));
    // Records player 1's mute state so the check can show the button leaves it unchanged.
    const bool otherBefore = player().players[1]->isMuted();
    player().onVolumeBtnTap();
    EXPECT_TRUE(isMuted);
    EXPECT_EQ(player().volumeBtn->imageName(), QStringLiteral("btn_all_vol_mute"));
    EXPECT_TRUE(player().orvoPlayer->isMuted());
    // The slider is disabled while muted and enabled again on unmute.
    EXPECT_FALSE(player().volumeSlider->isEnabled());
    EXPECT_EQ(player().players[1]->isMuted(), otherBefore);
    player().onVolumeBtnTap();
    EXPECT_FALSE(isMuted);
    EXPECT_EQ(player().volumeBtn->imageName(), QStringLiteral("btn_all_vol"));
    EXPECT_FALSE(player().orvoPlayer->isMuted());
    EXPECT_TRUE(player().volumeSlider->isEnabled());

    // The repeat button switches between repeat one and repeat all, and its image follows.
    player().onRepeatBtnTap();
    EXPECT_TRUE(isRepeatOne);
    EXPECT_EQ(player().repeatBtn->imageName(), QStringLiteral("btn_all_repeat_one"));
    player().onRepeatBtnTap();
    EXPECT_FALSE(isRepeatOne);
    EXPECT_EQ(player().repeatBtn->imageName(), QStringLiteral("btn_all_repeat_all"));
}

TEST_F(TransportTest, SliderAndTenSecondButtonsSeekEveryChannelTogether) {
    // Without a player the slider goes back to the start.
    player().videoSlider->setDoubleValue(0.4);
    player().onVideoSliderDidChange();
    EXPECT_EQ(player().videoSlider->doubleValue(), 0.0);

    // Ten seconds forward before the recording has a length (0) leaves the slider where it is.
    player().updateTimeDisplay(10, 0);
    EXPECT_EQ(player().videoSlider->doubleValue(), 0.0);

    ASSERT_TRUE(w.playThreeChannels(mode::multiple_ch, 0.3));
    player().onPlayPauseBtnTap(); // paused: the positions stay where the seeks put them
    // Half of the six-second recording is 3 seconds, shown as "00:00:03".
    player().videoSlider->setDoubleValue(0.5);
    player().onVideoSliderDidChange();
    EXPECT_EQ(player().videoCurrentText->text(), QStringLiteral("00:00:03"));
    ASSERT_TRUE(w.playersNear(3.0, 0.06));

    // Back ten seconds within the first ten: every channel at the start.
    player().onRewindBtnTap();
    ASSERT_TRUE(w.playersNear(0.0, 0.06));
    // Forward past the end: every channel at its end.
    player().onForwardBtnTap();
    ASSERT_TRUE(w.playersNear(6.0, 0.1));
    // The channels are still paused: the forward seek did not start playback.
    EXPECT_EQ(playState, 2);

    // A seek while playing goes on playing from there.
    player().videoSlider->setDoubleValue(0.2);
    // 0.2 of 6 seconds is 1.2 seconds.
    player().onVideoSliderDidChange();
    ASSERT_TRUE(w.playersNear(1.2, 0.06));
    player().onPlayPauseBtnTap();
    player().onForwardBtnTap(); // 1.2 + 10: past the end
    // Success means either the first recording is near its end or the player has moved on to
    // another entry.
    ASSERT_TRUE(waitFor([&] { return player().orvoPlayer->currentSeconds() > 5.5 || currentIndex != 0; }));
}

// Actions given faster than a coordinated seek or start completes, as a person
// gives them: the players end in the state asked for last, and a playing
// recording keeps advancing.
TEST_F(TransportTest, OverlappingActionsEndInTheStateAskedForLast) {
    struct Case {
        const char* name;
        mode channels;
        std::function<void(OrvoViewController&)> actions;
        bool playing;
    };
    // Sets the slider and sends its change, as a user's drag does.
    auto seekTo = [](OrvoViewController& p, double fraction) {
        p.videoSlider->setDoubleValue(fraction);
        p.onVideoSliderDidChange();
    };
    const std::vector<Case> cases{
        {"seek+seek", mode::multiple_ch,
         [](OrvoViewController& p) { p.onRewindBtnTap(), p.onRewindBtnTap(); }, true},
        {"seek+seek", mode::ch1, [&](OrvoViewController& p) { seekTo(p, 0.1), seekTo(p, 0.2); }, true},
        {"slider drag", mode::multiple_ch,
         [&](OrvoViewController& p) {
             for (double f : {0.1, 0.15, 0.2, 0.25, 0.3})
                 seekTo(p, f);
         },
         true},
        {"seek+pause", mode::multiple_ch, [&](OrvoViewController& p) { seekTo(p, 0.2), p.playPause(); },
         false},
        {"seek+pause", mode::ch1, [&](OrvoViewController& p) { seekTo(p, 0.2), p.playPause(); }, false},
        {"pause+play+pause", mode::multiple_ch,
         [](OrvoViewController& p) { p.playPause(), p.playPause(), p.playPause(); }, false},
        {"next+pause", mode::multiple_ch,
         [](OrvoViewController& p) { p.playNext(), p.playPrev(), prepared(p.playback()), p.playPause(); },
         false},
        {"pause+seek+play", mode::multiple_ch,
         [&](OrvoViewController& p) { p.playPause(), seekTo(p, 0.1), p.playPause(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.channels == mode::ch1 ? " (1CH)" : " (ALL)"));
        // Each case stops and starts the recording anew so that no state carries over from the
        // case before.
        player().stopPlayback();
        ASSERT_TRUE(w.playThreeChannels(c.channels, 0.3));
        c.actions(player());
        // The state must match the last action asked for: 1 playing or 2 paused.
        EXPECT_EQ(playState, c.playing ? 1 : 2);
        EXPECT_EQ(player().playPauseBtn->imageName(),
                  QLatin1String(c.playing ? "btn_all_pause" : "btn_all_play"));
        // Whatever was pending has settled.
        waitFor([&] { return !player().channelSync().isCoordinating(); });
        // A further 300 ms of events lets any late step land before the position is read.
        playbacktest::waitFor([] { return false; }, 300);
        ASSERT_TRUE(player().orvoPlayer);
        const double before = player().orvoPlayer->currentSeconds();
        if (c.playing) {
            // Playing goes on, however slowly a loaded machine lets it.
            EXPECT_TRUE(waitFor([&] { return player().orvoPlayer->currentSeconds() > before + 0.2; }))
                << "the pictures stopped";
            EXPECT_TRUE(everyLoadedPlayer(player(), [](Player* p) { return p->rate() > 0.0; }));
        } else {
            // After half a second, the position must not have moved more than 0.01 seconds.
            playbacktest::waitFor([] { return false; }, 500);
            EXPECT_NEAR(player().orvoPlayer->currentSeconds(), before, 0.01) << "a pause was undone";
            EXPECT_TRUE(everyLoadedPlayer(player(), [](Player* p) { return p->rate() == 0.0; }));
        }
    }
}

TEST_F(TransportTest, TheEndPlaysTheNextRecordingOrRepeatsAndNextAndPreviousWrap) {
    ASSERT_TRUE(w.playThreeChannels(mode::multiple_ch, 0.2));
    // Repeat one: the same recording again from the start.
    player().onRepeatBtnTap();
    // 0.9 of 6 seconds puts the position at 5.4 seconds, near the end.
    player().videoSlider->setDoubleValue(0.9);
    player().onVideoSliderDidChange();
    ASSERT_TRUE(waitFor([&] { return player().orvoPlayer->currentSeconds() > 5.7; }));
    // Waiting for the position to pass 5.7 seconds and then to fall between 0.1 and 2 seconds
    // shows that the same recording started over.
    ASSERT_TRUE(waitFor([&] {
        return player().orvoPlayer && player().orvoPlayer->currentItem() &&
               player().orvoPlayer->currentSeconds() > 0.1 && player().orvoPlayer->currentSeconds() < 2.0;
    }));
    EXPECT_EQ(currentIndex, 0);
    EXPECT_EQ(playState, 1);

    // Repeat all: the next recording.
    player().onRepeatBtnTap();
    player().videoSlider->setDoubleValue(0.9);
    player().onVideoSliderDidChange();
    ASSERT_TRUE(waitFor([&] { return currentIndex == 1; }));
    // Entry 1 has one channel, so playback switches to ch1.
    EXPECT_EQ(channelCount, 1);
    EXPECT_EQ(playMode, mode::ch1);

    // Next on the last entry plays the first, previous on the first the last.
    player().onNextBtnTap();
    ASSERT_TRUE(prepared(player().playback()));
    EXPECT_EQ(currentIndex, 0);
    // Moving to the next entry resets zoom to 0 and speed to 1.
    EXPECT_EQ(zoomIndex, 0);
    EXPECT_EQ(speedIndex, 1);
    player().onPrevBtnTap();
    ASSERT_TRUE(prepared(player().playback()));
    EXPECT_EQ(currentIndex, 1);
    player().onStopBtnTap();
    EXPECT_EQ(playState, 0);
    // Stopping drops the player.
    EXPECT_FALSE(player().orvoPlayer);
}

TEST_F(TransportTest, DataPanelWindowAndWebPageButtons) {
    // The speed button shows data panel 1, the speed view. The motion button shows panel 0.
    player().onSpeedBtnTap();
    EXPECT_EQ(dataPanelIndex, 1);
    EXPECT_TRUE(player().speedView->isVisibleTo(player().dataView));
    EXPECT_FALSE(player().motionView->isVisibleTo(player().dataView));
    player().onMotionBtnTap();
    EXPECT_EQ(dataPanelIndex, 0);
    EXPECT_TRUE(player().motionView->isVisibleTo(player().dataView));

    // The full-screen button maximizes the window rather than making it full screen, and a second
    // tap restores it.
    player().onFullScreenBtnTap();
    EXPECT_TRUE(player().isMaximizing);
    EXPECT_TRUE(w.window()->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_FALSE(w.window()->windowState().testFlag(Qt::WindowFullScreen));
    player().onFullScreenBtnTap();
    EXPECT_FALSE(w.window()->windowState().testFlag(Qt::WindowMaximized));

    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QLatin1String(DefaultsKey::kAppleLanguages);
    // The saved language list is kept so it can be restored at the end for later tests.
    const std::optional<QStringList> saved = defaults.stringArray(key);
    // In these cases, only the one-language lists "ko" and "zh" give the /defaults/index.do path;
    // "ko" followed by "en" does not.
    for (const auto& [languages, domestic] : std::vector<std::pair<QStringList, bool>>{
             {{"en"}, false}, {{"ja"}, false}, {{"ko", "en"}, false}, {{"ko"}, true}, {{"zh"}, true}}) {
        defaults.set(key, languages);
        const QUrl url = makerWebPageUrl();
        EXPECT_EQ(url.path() == QLatin1String("/defaults/index.do"), domestic)
            << languages.join(',').toStdString();
        EXPECT_TRUE(url.isValid());
    }
    // Restores the saved list, or clears the key if none was saved.
    defaults.set(key, saved ? QVariant(*saved) : QVariant());
}

TEST(TransportPacketIndexTest, PositionToPacketStaysInsideTheList) {
    struct Case {
        double seconds, total;
        qint64 count, expected;
    };
    // The index grows with seconds / total × count and is kept between 0 and count - 1. For
    // example, 3 of 6 seconds over 6 packets gives 3, the end gives 5 rather than 6, and 2.9 of 6
    // seconds over 60 packets gives 29. A zero length or an empty packet list gives 0.
    for (const Case& c : std::vector<Case>{{3, 6, 6, 3},
                                           {6, 6, 6, 5},  // the end: the last packet
                                           {16, 6, 6, 5}, // past the end
                                           {-7, 6, 6, 0}, // before the start
                                           {2.9, 6, 60, 29},
                                           {3, 0, 6, 0},  // no length
                                           {3, 6, 0, 0}}) // no packets
        EXPECT_EQ(OrvoViewController::packetIndexAt(c.seconds, c.total, c.count), c.expected)
            << c.seconds << " of " << c.total << " over " << c.count;
}
