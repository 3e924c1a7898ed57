// The window player's main road, driven through the real controller with
// generated recordings (software renderer, no sound device).

#include "common/PlaybackTestFixtures.h"
#include "player/window/OrvoViewController.h"

#include "controls/OrvoSliderCell.h"
#include "controls/OrvoVerticalAlignText.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/system/Bundle.h"
#include "playback/ChannelSync.h"
#include "player/dataviews/OrvoLineChartView.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <memory>

using namespace playbacktest;

namespace {

// One frame at 30 frames a second, about 0.033 s, used as the tolerance for every position check:
// a player paused "at 2.0" passes anywhere from about 1.967 to 2.033 s.
constexpr double kFrame = 1.0 / 30.0;

// Each test gets a controller with four players over a list of three generated entries, and the
// global player state is reset both before and after it.
class PlaybackTest : public ::testing::Test {
protected:
    // The order matters. Global state is reset before the entries and the list are built, and the
    // guard is created on the temporary folder before the controller, so it is already in place
    // when the controller is built.
    void SetUp() override {
        resetPlayerState();
        const Files& f = files();
        threeChannels = entry(f.front, f.rear, f.inside);
        single = entry(f.single);
        shortClip = entry(f.shortClip);
        silent = entry(f.frontSilent);
        // The silent entry is built but left out of the list, so only the tests that list it
        // themselves reach it.
        setList({threeChannels, single, shortClip});
        guard = std::make_unique<MediaEnvironmentGuard>(movies.path());
        vc = std::make_unique<OrvoViewController>();
        vc->resize(1280, 800);
        vc->loadViewIfNeeded();
        // The players are created only if loading the view did not already create them, and the
        // same applies to the timer; the assertion then requires exactly four players either way.
        if (vc->players.isEmpty())
            vc->setupPlayerViews(4);
        if (!vc->currentTrackTimer)
            vc->startPlayTimer();
        ASSERT_EQ(vc->players.size(), 4);
    }

    // Teardown runs in reverse of setup: playback stops while the controller still exists, then
    // the controller and guard are destroyed, then the globals are reset so the next test starts
    // clean.
    void TearDown() override {
        if (vc)
            vc->stopPlayback();
        vc.reset();
        guard.reset();
        resetPlayerState();
    }

    // Both lists get the same entries, so indices taken from the displayed list match the
    // recordings the controller plays.
    static void setList(const QList<orvoTableModel>& list) {
        recordingList = list;
        displayedRecordingList = list;
    }

    Player* player(int i) const { return vc->players.at(i); }
    bool hasItem(int i) const { return player(i)->currentItem() != nullptr; }
    // A player counts as having sound only when it has an item whose asset has at least one audio
    // track; a player with no item has none.
    bool hasSound(int i) const {
        auto item = player(i)->currentItem();
        return item && !item->asset()->tracksWithMediaType(MediaType::Audio).isEmpty();
    }
    // A player counts as playing only with an item, a positive rate and a position past `after`
    // (0.2 s by default). Passing a stored position instead checks that playback has moved on from
    // it.
    bool playing(int i, double after = 0.2) const {
        return hasItem(i) && player(i)->rate() > 0.0 && player(i)->currentSeconds() > after;
    }
    // Waits until the given players are paused at `seconds` (within one frame).
    bool pausedAt(std::initializer_list<int> channels, double seconds) {
        // waitFor retries this check. A single channel that has no item, is still moving, is off
        // by more than a frame or is not ready fails the whole check; an empty channel list passes
        // at once.
        return waitFor([&] {
            for (int i : channels)
                if (!hasItem(i) || player(i)->rate() != 0.0 ||
                    std::abs(player(i)->currentSeconds() - seconds) > kFrame ||
                    player(i)->currentItem()->status() != PlayerItem::Status::ReadyToPlay)
                    return false;
            return true;
        });
    }

    QTemporaryDir movies;
    std::unique_ptr<MediaEnvironmentGuard> guard;
    std::unique_ptr<OrvoViewController> vc;
    orvoTableModel threeChannels, single, shortClip, silent;
};

} // namespace

TEST_F(PlaybackTest, ThreeChannelsPlayInStepAndSwitchChannelsAtTheSamePosition) {
    vc->playNext(); // from no current recording: the first entry
    ASSERT_TRUE(waitFor([&] { return playing(0) && playing(1) && playing(2); }));
    EXPECT_EQ(currentIndex, 0);
    EXPECT_EQ(selectedRow, 0);
    // The tests use playState 1 for playing, 2 for paused after playPause, and 0 after
    // stopPlayback.
    EXPECT_EQ(playState, 1);
    EXPECT_EQ(channelCount, 3);
    EXPECT_EQ(playMode, mode::multiple_ch);
    // In all-channel mode channel one drives the controller and is the only one given the sound
    // track.
    EXPECT_EQ(vc->orvoPlayer, player(0));
    EXPECT_TRUE(hasSound(0));
    EXPECT_FALSE(hasSound(1));
    EXPECT_FALSE(hasSound(2));
    EXPECT_FALSE(hasItem(3)) << "the fourth quarter stays black";
    ASSERT_TRUE(currentRecording);
    EXPECT_EQ(currentRecording->url, threeChannels.url);

    // Paused and seeked together: every channel shows the same frame.
    vc->playPause();
    EXPECT_EQ(playState, 2);
    bool arrived = false;
    // MediaTime(2000, 1000) is 2.0 s. The callback stores the finished flag, and the wait below
    // holds until the seek reports that it completed.
    vc->channelSync().seekAll(MediaTime(2000, 1000), 0.0, [&](bool finished) { arrived = finished; });
    ASSERT_TRUE(waitFor([&] { return arrived; }));
    ASSERT_TRUE(pausedAt({0, 1, 2}, 2.0));
    // lastPlayTime is written by the timer tick, so finding it within one frame of 2.0 shows the
    // tick records the position while paused.
    ASSERT_TRUE(waitFor([&] { return lastPlayTime && std::abs(lastPlayTime->seconds() - 2.0) <= kFrame; }))
        << "the tick stores the paused position";

    // One channel while paused: prepared at the same position, still paused, with the sound.
    playMode = mode::ch2;
    // Changing playMode alone does not rearrange the players. ready() reloads the current asset in
    // the new mode, leaves it paused at the same 2.0 s on channel two with the sound, and empties
    // the other players.
    vc->ready(currentAsset, currentIndex, true);
    ASSERT_TRUE(pausedAt({1}, 2.0));
    EXPECT_EQ(vc->orvoPlayer, player(1));
    EXPECT_TRUE(hasSound(1));
    EXPECT_FALSE(hasItem(0));
    EXPECT_FALSE(hasItem(2));
    EXPECT_EQ(playState, 2);

    // Back to all channels while paused.
    playMode = mode::multiple_ch;
    vc->ready(currentAsset, currentIndex, true);
    ASSERT_TRUE(pausedAt({0, 1, 2}, 2.0));
    EXPECT_EQ(vc->orvoPlayer, player(0));
    EXPECT_EQ(playState, 2);

    // Playing on, then one channel while playing: it goes on from the stored position.
    vc->playPause();
    ASSERT_TRUE(waitFor([&] { return playing(0, 2.3) && playing(1, 2.3) && playing(2, 2.3); }));
    // The position stored by the tick after passing 2.3 s is the lower bound that channel three
    // must exceed once play() switches to it.
    const double before = lastPlayTime ? lastPlayTime->seconds() : 0.0;
    EXPECT_GT(before, 2.0);
    playMode = mode::ch3;
    vc->play(currentAsset, currentIndex, true);
    ASSERT_TRUE(waitFor([&] { return playing(2, before); }));
    EXPECT_EQ(vc->orvoPlayer, player(2));
    EXPECT_TRUE(hasSound(2));
    EXPECT_FALSE(hasItem(0));
    EXPECT_FALSE(hasItem(1));
    EXPECT_EQ(playState, 1);
}

TEST_F(PlaybackTest, StopEmptiesEveryPlayerAndTheScreen) {
    vc->playNext();
    ASSERT_TRUE(waitFor([&] { return playing(0); }));
    vc->stopPlayback();
    EXPECT_EQ(playState, 0);
    EXPECT_EQ(vc->orvoPlayer, nullptr);
    EXPECT_EQ(currentAsset, nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(hasItem(i)) << i;
    EXPECT_EQ(vc->videoCurrentText->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(vc->videoTotalText->text(), QStringLiteral("00:00:00"));
    EXPECT_TRUE(vc->videoNameText->text().isEmpty());
    EXPECT_TRUE(vc->videoContentView->isHidden());
    EXPECT_FALSE(vc->motionChartView->orvoPacket.has_value());
    // A stopped player's tick changes nothing.
    lastPlayTime.reset();
    vc->timerInterval();
    EXPECT_FALSE(lastPlayTime);
}

TEST_F(PlaybackTest, NextAndPreviousWrapAndResetThePlaySettings) {
    setList({single, shortClip, silent});
    playMode = mode::ch1;
    struct Step {
        const char* what;
        qint64 from;
        bool next;
        qint64 expected; // -1: nothing plays
    };
    // With three entries, indices run from 0 to 2. Next from 2 wraps to 0 and previous from 0
    // wraps to 2. From -1, next plays 0 but previous leaves everything as it was.
    const Step steps[] = {
        {"next from none plays the first", -1, true, 0},
        {"next on the last plays the first", 2, true, 0},
        {"previous on the first plays the last", 0, false, 2},
        {"previous from none does nothing", -1, false, -1},
        {"next in the middle", 0, true, 1},
        {"previous in the middle", 2, false, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Each step stops playback, then sets the index and non-default speed, zoom and mono
        // values, so the reset to 1, 0 and false is seen even in the step where nothing plays.
        vc->stopPlayback();
        currentIndex = step.from;
        speedIndex = 3;
        zoomIndex = 2;
        isMono = true;
        step.next ? vc->playNext() : vc->playPrev();
        ASSERT_TRUE(prepared(vc->playback()));
        EXPECT_EQ(speedIndex, 1);
        EXPECT_EQ(zoomIndex, 0);
        EXPECT_FALSE(isMono);
        // Where nothing plays, the index keeps its starting value and no player drives the
        // controller.
        if (step.expected < 0) {
            EXPECT_EQ(currentIndex, step.from);
            EXPECT_EQ(vc->orvoPlayer, nullptr);
            continue;
        }
        EXPECT_EQ(currentIndex, step.expected);
        EXPECT_EQ(selectedRow, step.expected);
        ASSERT_TRUE(currentRecording);
        EXPECT_EQ(currentRecording->url, displayedRecordingList->at(step.expected).url);
        // The name shown is the file name of the listed entry's URL.
        EXPECT_EQ(vc->videoNameText->text(), displayedRecordingList->at(step.expected).url.fileName());
        ASSERT_TRUE(waitFor([&] { return playing(0, 0.05); }));
    }
    // An empty list: nothing to play.
    vc->stopPlayback();
    // An empty list with no current index: playNext leaves no player driving the controller.
    setList({});
    currentIndex = -1;
    vc->playNext();
    EXPECT_EQ(vc->orvoPlayer, nullptr);
}

TEST_F(PlaybackTest, AOneChannelRecordingAfterAThreeChannelOnePlaysChannelOne) {
    // Channel two of the three-channel entry plays first. The next entry has one channel, so the
    // mode falls back to ch1 and player 0 takes the sound.
    playMode = mode::ch2;
    currentIndex = -1;
    vc->playNext();
    ASSERT_TRUE(waitFor([&] { return playing(1, 0.05); }));
    EXPECT_EQ(playMode, mode::ch2);
    vc->playNext(); // the one-channel recording
    ASSERT_TRUE(prepared(vc->playback()));
    EXPECT_EQ(playMode, mode::ch1);
    EXPECT_EQ(channelCount, 1);
    ASSERT_TRUE(waitFor([&] { return playing(0, 0.05); }));
    EXPECT_EQ(vc->orvoPlayer, player(0));
    EXPECT_TRUE(hasSound(0));
}

TEST_F(PlaybackTest, TheEndOfARecordingPlaysTheNextOrTheSameAgain) {
    setList({shortClip, single});
    playMode = mode::ch1;
    vc->playNext();
    ASSERT_TRUE(prepared(vc->playback()));
    ASSERT_EQ(currentIndex, 0);
    // The short clip has to reach its end on its own, hence the 30000 ms wait for the index to
    // move from 0 to 1.
    ASSERT_TRUE(waitFor([&] { return currentIndex == 1; }, 30000)) << "the next recording follows";
    ASSERT_TRUE(waitFor([&] { return playing(0, 0.05); }));

    vc->stopPlayback();
    currentIndex = -1;
    isRepeatOne = true;
    vc->playNext();
    ASSERT_TRUE(prepared(vc->playback()));
    ASSERT_EQ(currentIndex, 0);
    // The first item is kept so that a restart of the same asset, which gives a new item, can be
    // told apart from continued playback.
    const auto firstItem = player(0)->currentItem();
    const auto asset = currentAsset;
    ASSERT_TRUE(waitFor([&] { return player(0)->currentItem() != firstItem && playing(0, 0.05); }, 30000))
        << "the same recording starts again";
    EXPECT_EQ(currentIndex, 0);
    EXPECT_EQ(currentAsset, asset) << "the same asset is replayed";
    // A new item of the same asset below 1.4 s shows the recording started over from its
    // beginning.
    EXPECT_LT(player(0)->currentSeconds(), 1.4);
}

TEST_F(PlaybackTest, AShorterChannelHoldsItsLastPictureUntilTheLongestChannelEnds) {
    // A front file cut off after 3 s (a power cut) beside a rear file of 30 s.
    samplegen::RecordingOptions options;
    // The front file is 320×180, 3 s long and has sound; the rear file is 30 s long with no audio
    // and the rear look. Both are listed ahead of the single entry.
    options.width = 320;
    options.height = 180;
    options.seconds = 3;
    const QString front = movies.path() + QStringLiteral("/20241108-095000_F_N.mp4");
    const QString rear = movies.path() + QStringLiteral("/20241108-095000_R_N.mp4");
    samplegen::writeRecording(front.toStdString(), options);
    options.seconds = 30;
    options.audio = false;
    options.look = samplegen::Look::Rear;
    samplegen::writeRecording(rear.toStdString(), options);
    setList({entry(front, rear), single});
    // The same checks run in all-channel mode and in channel-one mode; resetting the index to -1
    // makes playNext start from entry 0 each time.
    for (const mode channels : {mode::multiple_ch, mode::ch1}) {
        SCOPED_TRACE(static_cast<int>(channels));
        playMode = channels;
        currentIndex = -1;
        vc->playNext();
        // The seek is issued only once the item of the player driving the controller is ready.
        ASSERT_TRUE(waitFor([&] {
            return vc->orvoPlayer && vc->orvoPlayer->currentItem() &&
                   vc->orvoPlayer->currentItem()->status() == PlayerItem::Status::ReadyToPlay;
        }));
        EXPECT_EQ(vc->orvoPlayer, player(0));
        // The seek lands at 2.5 s, half a second before the front file ends. Waiting past 4.0 s
        // then crosses that end while the index stays 0 and the total shows the rear file's 30 s.
        vc->channelSync().seekAllKeepingState(MediaTime(2500, 1000));
        // Past the front file's end the recording goes on, its front picture held.
        ASSERT_TRUE(waitFor([&] { return vc->orvoPlayer && vc->orvoPlayer->currentSeconds() > 4.0; }));
        EXPECT_EQ(currentIndex, 0);
        EXPECT_TRUE(player(0)->isHoldingLastFrame());
        EXPECT_TRUE(waitFor([&] { return vc->videoTotalText->text() == QStringLiteral("00:00:30"); }));
        if (channels == mode::multiple_ch) {
            // In all-channel mode the rear player keeps running beyond the front file's 3 s.
            EXPECT_GT(player(1)->currentSeconds(), 3.5);
        }
        // The recording ends with its longest channel.
        vc->channelSync().seekAllKeepingState(MediaTime(29500, 1000));
        EXPECT_TRUE(waitFor([&] { return currentIndex == 1; }));
        vc->stopPlayback();
    }
}

TEST_F(PlaybackTest, AnAviRecordingIsRewrappedAndPlaysItsTwoChannels) {
    // The test is skipped when the bundle gives no path for the tool. Otherwise the two-stream AVI
    // must play on players 0 and 1, leave player 2 empty, raise no alert and leave exactly one
    // file in the folder.
    if (!Bundle::ffmpegPath())
        GTEST_SKIP() << "no ffmpeg";
    setList({entry(files().twoStreamAvi)});
    vc->playNext();
    ASSERT_TRUE(waitFor([&] { return playing(0) && playing(1); }));
    ASSERT_TRUE(guard->alerts.isEmpty()) << guard->alerts.join('\n').toStdString();
    EXPECT_EQ(QDir(movies.path()).entryList(QDir::Files).size(), 1) << "one copy in the rewrap folder";
    EXPECT_EQ(channelCount, 2);
    EXPECT_FALSE(hasItem(2));
}

TEST_F(PlaybackTest, AnAviRecordingThatCannotBeRewrappedIsReported) {
    // The tool's path lookup is overridden to return nothing, so the rewrap fails. Exactly one
    // alert with the text below follows, and nothing plays.
    channelCompositionEnvironment().ffmpegPath = [] { return std::optional<QString>(); };
    setList({entry(files().twoStreamAvi)});
    vc->playNext();
    // One alert, that of the rewrap.
    ASSERT_TRUE(waitFor([&] { return !guard->alerts.isEmpty(); }));
    EXPECT_EQ(guard->alerts, QStringList{QStringLiteral("Video Playback Error | ffmpeg path : nil")});
    EXPECT_EQ(vc->orvoPlayer, nullptr);
    EXPECT_EQ(playState, 0);
}

TEST_F(PlaybackTest, TheTimeDisplayFollowsOnlyPastTheFirstHundredth) {
    // Both texts are preset to "keep", so a text left unchanged can be told from one that was
    // written.
    vc->videoCurrentText->setText(QStringLiteral("keep"));
    vc->videoTotalText->setText(QStringLiteral("keep"));
    struct Case {
        qint64 current, total;
        QString currentText, totalText;
    };
    // Texts change only when current exceeds a hundredth of total: 2 of 200 is exactly 0.01 and is
    // kept, and a total of 0 is kept. Otherwise the values are read as seconds, so 3725 becomes 1
    // h 2 min 5 s and 36000 becomes 10 h.
    const Case cases[] = {
        {0, 0, "keep", "keep"},   // a recording shorter than a second
        {1, 200, "keep", "keep"}, // 0.005 of it
        {2, 200, "keep", "keep"}, // exactly a hundredth
        {50, 100, "00:00:50", "00:01:40"},
        {3725, 36000, "01:02:05", "10:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        vc->updateTimeDisplay(c.current, c.total);
        EXPECT_EQ(vc->videoCurrentText->text(), c.currentText);
        EXPECT_EQ(vc->videoTotalText->text(), c.totalText);
    }
    // The slider holds the last written fraction, 3725/36000, which is about 0.1035.
    EXPECT_NEAR(vc->videoSlider->doubleValue(), 3725.0 / 36000.0, 0.01);

    // A player whose item is at exactly zero leaves the texts alone.
    setList({single});
    playMode = mode::ch1;
    vc->ready(Asset::assetWithUrl(single.url), 0, false);
    ASSERT_TRUE(pausedAt({0}, 0.0));
    // With the item paused at 0.0, the text stays at "01:02:05" from the last table case instead
    // of becoming "00:00:50".
    vc->updateTimeDisplay(50, 100);
    EXPECT_EQ(vc->videoCurrentText->text(), QStringLiteral("01:02:05"));
    // The tick queues the display for the main queue.
    vc->updatePlayTime(2, 4);
    // The event loop is not run before this check, so the queued update has not been applied yet.
    EXPECT_EQ(vc->videoCurrentText->text(), QStringLiteral("01:02:05"));
}
