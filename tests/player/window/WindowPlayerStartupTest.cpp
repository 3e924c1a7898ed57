// The window player's start-up: what loading its view does (volume, interface
// language, menus, search field), the deferred step that runs the update check
// or reopens the last folder, a new window player after full screen, the
// notification handlers, and the location column of a generated card.

#include "common/EventLoopWait.h"
#include "common/FolderOpenTestCard.h"
#include "common/PlaybackTestFixtures.h"

#include "controls/CustomButton.h"
#include "controls/CustomNSView.h"
#include "controls/OrvoGrayView.h"
#include "controls/OrvoImgBtnCell.h"
#include "controls/OrvoPopupBtnCell.h"
#include "controls/OrvoVerticalAlignText.h"
#include "controls/VolumeSliderCell.h"
#include "library/RecordingTableModel.h"
#include "platform/media/Player.h"
#include "platform/system/Bookmark.h"
#include "platform/system/Localization.h"
#include "platform/system/NotificationCenter.h"
#include "platform/ui/KeyMonitor.h"
#include "platform/ui/Workspace.h"
#include "playback/ChannelComposition.h"
#include "player/dataviews/MapPage.h"
#include "player/window/OrvoViewController.h"
#include "settings/UpdateCheck.h"
#include "shared/NotificationNames.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

using namespace cardtest;
using namespace looptest;

namespace {

// Converts a Latin-1 key name into the QString that UserDefaults and NotificationCenter take, so
// the DefaultsKey and NotificationName constants can be passed straight through.
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Each test starts from reset shared player state, with every global the controller reads set to a
// known value, and a temporary directory that takes card copies and rewrap output. Alerts are
// collected as titles in alerts instead of being shown. TearDown undoes every hook installed here
// or by a test.
class WindowPlayerStartupTest : public ::testing::Test {
protected:
    // speedIndex 1, zoomIndex 0 and isMono false match the menu selections the view-loading test
    // expects (speed "1.0x", zoom "1.0x", mono "OFF"). dataPanelIndex 0 matches the G-sensor panel
    // being the one shown.
    void SetUp() override {
        resetPlayerState();
        loadDistricts();
        // The temporary directory must exist, because the rewrap hook and every card copy point
        // into it.
        ASSERT_TRUE(temp.isValid());
        updateChecked = false;
        windowTransition = 0;
        playMode = mode::ch1;
        isMuted = false;
        isMono = false;
        isRepeatOne = false;
        volume = 0.5f;
        speedIndex = 1;
        zoomIndex = 0;
        dataPanelIndex = 0;
        channelCount = 0;
        // With both keys removed, a test sees no stored volume or auto-update setting unless it
        // sets one. The volume test's absent case relies on this to fall back to the global volume
        // of 0.5.
        UserDefaults::standard().removeObject(key(DefaultsKey::kVolume));
        UserDefaults::standard().removeObject(key(DefaultsKey::kAutoUpdate));
        // Rewrap output lands inside temp, so it is deleted along with it.
        channelCompositionEnvironment().rewrapFolder = [this] { return temp.path(); };
        channelCompositionEnvironment().alert = [this](const QString& title, const QString&) {
            alerts.append(title);
        };
    }

    // Playback is stopped before the controller is destroyed. The Workspace handlers are cleared
    // because the installer test installs lambdas that capture its locals by reference, and those
    // locals no longer exist once the test ends.
    void TearDown() override {
        if (player)
            player->stopPlayback();
        player.reset();
        channelCompositionEnvironment().alert = {};
        channelCompositionEnvironment().rewrapFolder = {};
        Workspace::setOpenURLHandler({});
        Workspace::setTerminateHandler({});
        resetPlayerState();
        updateChecked = false;
        windowTransition = 0;
    }

    // A new window player whose folder alerts are counted, its view loaded.
    OrvoViewController& loadPlayer() {
        // Assigning from make_unique builds the new controller before the old one is destroyed.
        // Calling loadPlayer a second time therefore stands in for a new window player replacing
        // the old one.
        player = std::make_unique<OrvoViewController>();
        // The alert hook is installed before the view loads, so alerts raised by the reopen step
        // that loading starts are also counted.
        player->folderOpener().hooks().showAlert = [this](const QString& title, const QString&) {
            alerts.append(title);
        };
        player->loadViewIfNeeded();
        return *player;
    }

    QString cardCopy() { return copyCard(temp.path()); }

    QTemporaryDir temp;
    QStringList alerts;
    std::unique_ptr<OrvoViewController> player;
};

// Reads the stored AppleLanguages list, or an empty list when the lookup yields nothing.
QStringList storedLanguages() {
    return UserDefaults::standard().stringArray(key(DefaultsKey::kAppleLanguages)).value_or(QStringList());
}

// Collects item texts in menu order, so comparing the result checks both the entries and their
// order.
QStringList menuTitles(const QComboBox* menu) {
    QStringList titles;
    for (int i = 0; i < menu->count(); ++i)
        titles.append(menu->itemText(i));
    return titles;
}

} // namespace

// The stored volume is a fraction shown as a whole percent on the slider, its text and its
// tooltip. For example, 0.25 shows as 25. A value above 1, such as 7.0, shows as 100. Muting keeps
// the number but disables the slider and swaps the button image.
TEST_F(WindowPlayerStartupTest, TheStoredVolumeShowsOnTheSliderInPercent) {
    const struct {
        std::optional<double> stored;
        bool muted;
        int shown;
    } cases[] = {
        {std::nullopt, false, 50}, {0.5, false, 50}, {0.25, true, 25}, {1.0, false, 100}, {7.0, false, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        // Resetting the global volume each round makes the absent-key case read 0.5, which shows
        // as 50, whatever the previous round left behind.
        volume = 0.5f;
        isMuted = c.muted;
        if (c.stored)
            UserDefaults::standard().set(key(DefaultsKey::kVolume), *c.stored);
        else
            UserDefaults::standard().removeObject(key(DefaultsKey::kVolume));
        OrvoViewController& view = loadPlayer();
        EXPECT_EQ(view.volumeSlider->value(), c.shown);
        EXPECT_EQ(view.volumeText->text(), QString::number(c.shown));
        EXPECT_EQ(view.volumeSlider->toolTip(), QString::number(c.shown));
        EXPECT_EQ(view.volumeSlider->isEnabled(), !c.muted);
        EXPECT_EQ(view.volumeBtn->imageName(),
                  c.muted ? QStringLiteral("btn_all_vol_mute") : QStringLiteral("btn_all_vol"));
    }
}

// In these cases a tag with a region is cut to its language and only the first entry is kept:
// "ja-JP","en-US" becomes "ja". Lists of plain codes such as "ko","en" are left as they are. An
// empty list or a value that is not a list becomes "en". The search field shows only where the
// result is just "ko".
TEST_F(WindowPlayerStartupTest, TheInterfaceLanguageIsCutToItsLanguagePart) {
    const struct {
        QVariant stored;
        QStringList after;
        bool search;
        QStringList printed;
    } cases[] = {
        {QStringList{"ko-KR"}, {"ko"}, true, {"system language : [\"ko-KR\"]", "defaultLng : ko"}},
        {QStringList{"ja-JP", "en-US"},
         {"ja"},
         false,
         {"system language : [\"ja-JP\", \"en-US\"]", "defaultLng : ja"}},
        {QStringList{"en"}, {"en"}, false, {"system language : [\"en\"]"}},
        {QStringList{"ko"}, {"ko"}, true, {"system language : [\"ko\"]"}},
        {QStringList{"ko", "en"}, {"ko", "en"}, false, {"system language : [\"ko\", \"en\"]"}},
        {QStringList{}, {"en"}, false, {"system language : []"}},
        // Not a list of languages: as if there were none.
        {QVariant(5), {"en"}, false, {"nil system language. Not Normal Issue"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toStringList().join(QLatin1Char(',')).toStdString());
        UserDefaults::standard().set(key(DefaultsKey::kAppleLanguages), c.stored);
        const QStringList printed = printedLines([&] { loadPlayer(); });
        EXPECT_EQ(storedLanguages(), c.after);
        EXPECT_EQ(!player->searchLayer->isHidden(), c.search);
        for (const QString& line : c.printed)
            EXPECT_TRUE(printed.contains(line)) << line.toStdString();
        // When the stored list already equals the result, no "defaultLng" line is printed, because
        // nothing had to be rewritten.
        if (c.after == c.stored.toStringList()) {
            EXPECT_TRUE(printed.filter(QStringLiteral("defaultLng")).isEmpty());
        }
    }
}

// The interface language is read once, by loadInterfaceLanguage. A second window player built
// after a new list is stored keeps the start-up language for the search field and for MapPage's
// Korean flag, and leaves the newly stored list untouched for the next start.
TEST_F(WindowPlayerStartupTest, ALanguageChosenDuringTheRunWaitsForTheNextStart) {
    // The language at start, then the one the settings screen stores (for the next start)
    // before a new window player is made, as after leaving full screen.
    const struct {
        QStringList atStart;
        QStringList chosen;
        bool search;
    } cases[] = {
        {{"ko"}, {"ja"}, true},
        {{"ko-KR"}, {"en"}, true},
        {{"ja"}, {"ko"}, false},
        {{"en"}, {"ko"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.atStart.join(',').toStdString());
        UserDefaults::standard().set(key(DefaultsKey::kAppleLanguages), c.atStart);
        loadInterfaceLanguage();
        loadPlayer();
        EXPECT_EQ(!player->searchLayer->isHidden(), c.search);
        UserDefaults::standard().set(key(DefaultsKey::kAppleLanguages), c.chosen);
        loadPlayer();
        EXPECT_EQ(!player->searchLayer->isHidden(), c.search);
        EXPECT_EQ(MapPage::isKoreanInterface(), c.search);
        EXPECT_EQ(storedLanguages(), c.chosen);
    }
    // Clears the localization language so later tests do not inherit the last case's language.
    setLocalizationLanguage(QString());
}

// Loading the view fills the zoom, speed, mono and sorting menus and selects their defaults. The
// sorting menu lists the recording categories and starts on the first one.
TEST_F(WindowPlayerStartupTest, MenusButtonsAndTableAreSetUpWhenTheViewLoads) {
    OrvoViewController& view = loadPlayer();
    EXPECT_EQ(menuTitles(view.zoomMenu), (QStringList{"1.0x", "1.5x", "2.0x", "3.0x"}));
    EXPECT_EQ(view.zoomMenu->currentIndex(), 0);
    EXPECT_EQ(menuTitles(view.speedMenu), (QStringList{"0.5x", "1.0x", "1.5x", "2.0x"}));
    EXPECT_EQ(view.speedMenu->currentIndex(), 1);
    EXPECT_EQ(menuTitles(view.monoMenu), (QStringList{"ON", "OFF"}));
    EXPECT_EQ(view.monoMenu->currentText(), QStringLiteral("OFF"));
    EXPECT_EQ(menuTitles(view.tableSortingMenu), recordingCategories());
    EXPECT_EQ(view.tableSortingMenu->currentIndex(), 0);

    // The data panel shows the G-sensor chart; both its buttons take clicks.
    EXPECT_TRUE(view.speedView->isHidden());
    EXPECT_FALSE(view.motionView->isHidden());
    EXPECT_TRUE(view.motionBtn->isActivated());
    EXPECT_TRUE(view.speedBtn->isActivated());
    EXPECT_TRUE(view.logoFullScreenView->isHidden());
    // Four channel players, the play timer and the key monitor.
    EXPECT_EQ(view.players.size(), 4);
    EXPECT_TRUE(view.currentTrackTimer && view.currentTrackTimer->isActive());
    EXPECT_NE(view.hotKeyMonitor, 0u);
    EXPECT_NE(view.recordingTableModel(), nullptr);
}

// The item name is chosen by the flag, and the request text joins the base address, the item name
// and a fixed query.
TEST(UpdateCheckTest, RequestTextAndItem) {
    EXPECT_EQ(updateItemName(false), QStringLiteral("kavrin_player"));
    EXPECT_EQ(updateItemName(true), QStringLiteral("FILE_TEST"));
    EXPECT_EQ(updateRequestText(QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("kavrin_player")),
              QStringLiteral(
                  "http://127.0.0.1:8080/file-server/services/kavrin_player?query=%7B%22name%22:%22KAVRIn_"
                  "Player_2.0_MacOS%22,%22last_field%22:%22version%22%7D"));
}

// Only the int 1 and the bool true start a request. An absent value, false, 0 and the string "YES"
// do not. When nothing is asked, updateChecked is set and the reopen callback runs once. When a
// request is made, the completion runs once with no address and the reopen callback is not called
// by checkForUpdate itself.
TEST_F(WindowPlayerStartupTest, TheUpdateCheckGateAsksNothingWhileAutomaticUpdateIsOff) {
    const struct {
        QVariant autoUpdate;
        bool asks;
    } cases[] = {
        {QVariant(), false},      {QVariant(false), false}, {QVariant(0), false},
        {QVariant("YES"), false}, {QVariant(1), true},      {QVariant(true), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.autoUpdate.toString().toStdString());
        updateChecked = false;
        UserDefaults::standard().set(key(DefaultsKey::kAutoUpdate), c.autoUpdate);
        int reopened = 0;
        int completed = 0;
        // The address starts as a non-empty sentinel, so EXPECT_FALSE(address) proves the
        // completion actually wrote an empty value.
        std::optional<QUrl> address = QUrl(QStringLiteral("http://unset"));
        const QStringList printed = printedLines([&] {
            checkForUpdate([&] { ++reopened; },
                           [&](const std::optional<QUrl>& url) {
                               ++completed;
                               address = url;
                           });
        });
        EXPECT_EQ(!printed.filter(QStringLiteral("update url = ")).isEmpty(), c.asks);
        if (c.asks) {
            EXPECT_EQ(completed, 1);
            EXPECT_FALSE(address);
            EXPECT_EQ(reopened, 0);
        } else {
            EXPECT_TRUE(updateChecked);
            EXPECT_EQ(reopened, 1);
            EXPECT_EQ(completed, 0);
        }
    }
}

// The marker is found only when ver.txt sits directly in the bookmarked folder under that exact
// name and its text contains "DEBUG" in upper case. A lower-case "debug", a nested file or a
// differently cased file name does not count.
TEST_F(WindowPlayerStartupTest, TheDebugMarkerIsReadFromTheBookmarkedFolder) {
    const QString folder = temp.path() + QStringLiteral("/marker");
    const struct {
        const char* file;
        const char* text;
        bool marker;
    } cases[] = {
        {"ver.txt", "Model=M\nVersion=1 DEBUG\n", true},
        {"ver.txt", "Model=M\nVersion=1 debug\n", false},
        {"sub/ver.txt", "DEBUG", false},
        {"VER.TXT", "DEBUG", false},
    };
    EXPECT_FALSE(cardHasDebugMarker()); // no bookmark
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Emptying the folder each round keeps an earlier file from matching. Without it, the
        // first case's ver.txt would still hold "DEBUG" when the nested case runs.
        QDir(folder).removeRecursively();
        writeFile(folder + QLatin1Char('/') + QLatin1String(c.file), QByteArray(c.text));
        storeFolderBookmark(QUrl::fromLocalFile(folder));
        EXPECT_EQ(cardHasDebugMarker(), c.marker);
    }
    QDir(folder).removeRecursively();
    EXPECT_FALSE(cardHasDebugMarker()); // unresolvable
}

// Loading the view does neither the check nor the reopen straight away: both flags are still unset
// afterwards. The deferred step runs once the event loop turns, which waitUntil provides. The
// model label comes from the reopened card.
TEST_F(WindowPlayerStartupTest, TheDeferredStepReopensTheBookmarkedCard) {
    storeFolderBookmark(QUrl::fromLocalFile(cardCopy()));
    OrvoViewController& view = loadPlayer();
    EXPECT_FALSE(updateChecked);
    EXPECT_TRUE(recordingList.isEmpty());
    ASSERT_TRUE(waitUntil([] { return updateChecked && !recordingList.isEmpty(); }));
    EXPECT_EQ(view.recordingTableModel()->rowCount(), recordingList.size());
    EXPECT_EQ(view.modelText->text(), QStringLiteral("KV-1000"));
    EXPECT_TRUE(alerts.isEmpty());

    // A later window player reopens the folder at once, without the check.
    recordingList.clear();
    displayedRecordingList.reset();
    OrvoViewController& next = loadPlayer();
    ASSERT_TRUE(waitUntil([] { return !recordingList.isEmpty(); }));
    EXPECT_EQ(next.recordingTableModel()->rowCount(), recordingList.size());
}

// A bookmark that is deleted, garbage or stale must not raise an alert or leave a modal dialog
// open. Only the stale case lists recordings, and it stores the bookmark again. The other two
// print a line containing "BookMark".
TEST_F(WindowPlayerStartupTest, ABookmarkThatNoLongerResolvesLeavesThePlayerUsable) {
    const struct {
        const char* name;
        std::function<void(const QString& card)> spoil;
        bool listed;
    } cases[] = {
        {"folder deleted", [](const QString& card) { QDir(card).removeRecursively(); }, false},
        {"not a bookmark",
         [](const QString&) {
             UserDefaults::standard().set(key(DefaultsKey::kOrvoBookMark), QByteArray("garbage"));
         },
         false},
        {"folder replaced (stale)",
         [this](const QString& card) {
             QDir(card).removeRecursively();
             std::filesystem::copy(generatedCard().path.toStdString(), card.toStdString(),
                                   std::filesystem::copy_options::recursive);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recordingList.clear();
        displayedRecordingList.reset();
        updateChecked = false;
        // Each case gets its own folder under temp, so one case's spoiled card cannot affect the
        // next. The QTemporaryDir removes the folder when the round ends.
        QTemporaryDir folder(temp.path() + QStringLiteral("/case-XXXXXX"));
        const QString card = copyCard(folder.path());
        storeFolderBookmark(QUrl::fromLocalFile(card));
        // The bookmark bytes are kept before spoiling, so the stale case can prove they were
        // rewritten.
        const QByteArray before =
            UserDefaults::standard().data(key(DefaultsKey::kOrvoBookMark)).value_or(QByteArray());
        c.spoil(card);

        const QStringList printed = printedLines([&] {
            OrvoViewController& view = loadPlayer();
            // Waits until the check has finished and the opener has stopped reading. The extra 100
            // ms lets queued work settle before the log is captured.
            waitUntil([&] { return updateChecked && !view.folderOpener().isReading(); });
            spinFor(100);
        });
        EXPECT_TRUE(updateChecked);
        EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char(',')).toStdString();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(!recordingList.isEmpty(), c.listed);
        if (c.listed) {
            // Stored again under its key.
            EXPECT_NE(UserDefaults::standard().data(key(DefaultsKey::kOrvoBookMark)), before);
            EXPECT_TRUE(printed.contains(QStringLiteral("bookmark is stale.")));
        } else {
            EXPECT_TRUE(printed.contains(QStringLiteral("BookMark")));
        }

        // The player still opens a card.
        cardtest::openAndWait(player->folderOpener(), QUrl::fromLocalFile(cardCopy()));
        EXPECT_FALSE(recordingList.isEmpty());
        EXPECT_EQ(player->recordingTableModel()->rowCount(), recordingList.size());
        // The player is dropped and the card copy under temp is removed, so the next round's copy
        // starts fresh.
        player.reset();
        QDir(temp.path() + QStringLiteral("/card")).removeRecursively();
    }
}

// The globals set here hold what the window player had before full screen: the kind filter, the
// model and the version. A new player rebuilds the filtered list from the existing recordingList
// without listing the folder again, and fills its labels from these values.
TEST_F(WindowPlayerStartupTest, ANewWindowPlayerAfterFullScreenRestoresTheKindFilter) {
    const QString card = cardCopy();
    cardtest::openAndWait(loadPlayer().folderOpener(), QUrl::fromLocalFile(card));
    storeFolderBookmark(QUrl::fromLocalFile(card));
    // The filter title is localized so it matches the sorting menu entry in the current language.
    const QString event = localized("Event");
    typeFilterTitle = event;
    cardModel = QStringLiteral("KV-1000");
    cardVersion = QStringLiteral("1.0.2");
    const qsizetype all = recordingList.size();
    player.reset();

    OrvoViewController& view = loadPlayer();
    ASSERT_TRUE(displayedRecordingList);
    ASSERT_FALSE(displayedRecordingList->isEmpty());
    EXPECT_LT(displayedRecordingList->size(), all);
    for (const orvoTableModel& entry : std::as_const(*displayedRecordingList))
        EXPECT_EQ(entry.row.type, event) << entry.url.fileName().toStdString();
    EXPECT_EQ(view.tableSortingMenu->currentText(), event);
    EXPECT_EQ(view.recordingTableModel()->rowCount(), displayedRecordingList->size());
    EXPECT_EQ(view.modelText->text(), QStringLiteral("KV-1000"));
    EXPECT_EQ(view.versionTxt->text(), QStringLiteral("1.0.2"));

    // Nothing is scheduled: the folder is not listed again.
    const QList<orvoTableModel> shown = *displayedRecordingList;
    // Waits well past the start-up delay, so a scheduled relisting would have changed the lists by
    // now.
    spinFor(1200);
    EXPECT_EQ(*displayedRecordingList, shown);
    EXPECT_EQ(recordingList.size(), all);
}

// A recording paused in the window player (playState 2) is resumed paused in the new player. The
// same row, index 1, is selected and marked, and its name is shown.
TEST_F(WindowPlayerStartupTest, ANewWindowPlayerResumesThePausedRecording) {
    const QString card = cardCopy();
    OrvoViewController& first = loadPlayer();
    cardtest::openAndWait(first.folderOpener(), QUrl::fromLocalFile(card));
    first.orvoTableView->selectionModel()->select(first.recordingTableModel()->index(1, 0),
                                                  QItemSelectionModel::ClearAndSelect |
                                                      QItemSelectionModel::Rows);
    first.tableViewDoubleActionWithTable();
    ASSERT_TRUE(playbacktest::prepared(first.playback()));
    ASSERT_EQ(playState, 1);
    first.playPause();
    ASSERT_EQ(playState, 2);
    // Entering full screen tears the window player down.
    windowTransition = 2;
    // Hiding the view while windowTransition is 2 releases the channel players, the key monitor
    // and the current asset, as the checks below show.
    first.show();
    first.hide();
    EXPECT_TRUE(first.players.isEmpty());
    EXPECT_EQ(first.hotKeyMonitor, 0u);
    EXPECT_FALSE(currentAsset);
    player.reset();

    // Leaving it: a new window player shows the same recording, still paused.
    windowTransition = 0;
    OrvoViewController& view = loadPlayer();
    // The view is sized and shown so the restore runs with a laid-out view.
    view.resize(1280, 800);
    view.show();
    ASSERT_TRUE(playbacktest::prepared(view.playback()));
    EXPECT_EQ(playState, 2);
    EXPECT_TRUE(currentAsset);
    EXPECT_EQ(currentIndex, 1);
    EXPECT_EQ(view.recordingTableModel()->markColor(1, 0), QColor(255, 128, 0));
    const QModelIndexList selected = view.orvoTableView->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().row(), 1);
    EXPECT_EQ(view.videoNameText->text(),
              OrvoViewController::recordingDisplayName(playMode, displayedRecordingList->at(1)));
}

// The requestPlay notification resumes playback only when playState is still 1. It does not resume
// after the user has paused, which sets playState to 2.
TEST_F(WindowPlayerStartupTest, RequestPlayResumesOnlyAPlayingRecording) {
    OrvoViewController& view = loadPlayer();
    cardtest::openAndWait(view.folderOpener(), QUrl::fromLocalFile(cardCopy()));
    view.orvoTableView->selectionModel()->select(view.recordingTableModel()->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    view.tableViewDoubleActionWithTable();
    ASSERT_TRUE(playbacktest::prepared(view.playback()));
    ASSERT_EQ(playState, 1);
    ASSERT_TRUE(view.orvoPlayer);

    // Paused by the user: the capture screen's "requestPlay" changes nothing.
    view.playPause();
    ASSERT_EQ(playState, 2);
    NotificationCenter::defaultCenter().post(key(NotificationName::kRequestPlay));
    EXPECT_EQ(playState, 2);
    EXPECT_EQ(view.orvoPlayer->rate(), 0.0);
    EXPECT_EQ(view.playPauseBtn->imageName(), QStringLiteral("btn_all_play"));

    // Paused by the capture button while playing: it plays on.
    view.playPause();
    ASSERT_EQ(playState, 1);
    // Pausing the Player objects directly leaves playState at 1, which is the state the capture
    // button leaves behind.
    for (Player* p : std::as_const(view.players))
        p->pause();
    NotificationCenter::defaultCenter().post(key(NotificationName::kRequestPlay));
    EXPECT_EQ(playState, 1);
    EXPECT_GT(view.orvoPlayer->rate(), 0.0);
    EXPECT_EQ(view.playPauseBtn->imageName(), QStringLiteral("btn_all_pause"));
}

// A download-complete notification opens the path given in its user info and then terminates the
// application. Without a path, nothing is opened but the application still terminates.
TEST_F(WindowPlayerStartupTest, TheDownloadedInstallerIsOpenedAndTheApplicationEnds) {
    QList<QUrl> opened;
    int terminated = 0;
    // These handlers record the calls instead of opening the file or ending the process.
    Workspace::setOpenURLHandler([&](const QUrl& url) {
        opened.append(url);
        return true;
    });
    Workspace::setTerminateHandler([&] { ++terminated; });
    loadPlayer();
    const QUrl installer = QUrl::fromLocalFile(temp.path() + QStringLiteral("/KavrinPlayer.pkg"));
    NotificationCenter::defaultCenter().post(key(NotificationName::kInstallerDownloadComplete), nullptr,
                                             {{key(NotificationUserInfoKey::kDownloadPath), installer}});
    EXPECT_EQ(opened, QList<QUrl>{installer});
    EXPECT_EQ(terminated, 1);
    // Without a file the application ends all the same.
    NotificationCenter::defaultCenter().post(key(NotificationName::kInstallerDownloadComplete));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(terminated, 2);
}

// The name shown depends on the channel mode. ch1 uses the main file. ch2 uses merge, then merge2,
// then the main file. ch3 uses merge2, then the main file. ch4, multiple_ch and none_ch show
// nothing.
TEST(WindowPlayerDisplayNameTest, TheFileNameShownPerChannelMode) {
    orvoTableModel full;
    full.url = QUrl::fromLocalFile(QStringLiteral("/c/A_F_N.mp4"));
    full.row.merge = QUrl::fromLocalFile(QStringLiteral("/c/A_R_N.mp4"));
    full.row.merge2 = QUrl::fromLocalFile(QStringLiteral("/c/A_I_N.mp4"));
    // inside lacks merge, and alone lacks both merge and merge2, so the fallbacks of ch2 and ch3
    // are exercised.
    orvoTableModel inside = full;
    inside.row.merge.reset();
    orvoTableModel alone = inside;
    alone.row.merge2.reset();
    const struct {
        mode m;
        const orvoTableModel& entry;
        const char* name;
    } cases[] = {
        {mode::ch1, full, "A_F_N.mp4"},  {mode::ch2, full, "A_R_N.mp4"}, {mode::ch2, inside, "A_I_N.mp4"},
        {mode::ch2, alone, "A_F_N.mp4"}, {mode::ch3, full, "A_I_N.mp4"}, {mode::ch3, alone, "A_F_N.mp4"},
        {mode::ch4, full, ""},           {mode::multiple_ch, full, ""},  {mode::none_ch, full, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvoViewController::recordingDisplayName(c.m, c.entry), QString::fromLatin1(c.name))
            << modeIndex(c.m);
}

// Column 3 holds the location. It is filled only when the language list is exactly "ko" or
// "ko-KR", and shows "-" otherwise, including for "ko","en".
TEST_F(WindowPlayerStartupTest, TheLocationColumnIsFilledOnlyForKorean) {
    const struct {
        QStringList languages;
        bool filled;
    } cases[] = {
        {{"ko"}, true}, {{"ko-KR"}, true}, {{"en"}, false}, {{"ja"}, false}, {{"ko", "en"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages.join(QLatin1Char(',')).toStdString());
        // The languages are set before the player loads and the card is read, so the table is
        // built under that language.
        setLanguages(c.languages);
        OrvoViewController& view = loadPlayer();
        QTemporaryDir folder(temp.path() + QStringLiteral("/lang-XXXXXX"));
        cardtest::openAndWait(view.folderOpener(), QUrl::fromLocalFile(copyCard(folder.path())));
        RecordingTableModel* model = view.recordingTableModel();
        ASSERT_GT(model->rowCount(), 0);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString location = model->data(model->index(row, 3)).toString();
            if (c.filled)
                EXPECT_NE(location, QStringLiteral("-")) << row;
            else
                EXPECT_EQ(location, QStringLiteral("-")) << row;
        }
        player.reset();
    }
}

// Shows the player with a card playing and saves a screenshot in the build directory. The first
// row is played, then row 2 is selected without playing it. The wait for 0.5 s of playback plus
// 300 ms of spinning ensures the video has drawn a frame before the grab.
TEST_F(WindowPlayerStartupTest, RenderTheWindowPlayerWithAGeneratedCard) {
    setLanguages({QStringLiteral("ko")});
    OrvoViewController& view = loadPlayer();
    view.resize(1280, 800);
    view.show();
    // The start-up step first (with no bookmark it opens nothing).
    ASSERT_TRUE(waitUntil([] { return updateChecked; }));
    cardtest::openAndWait(view.folderOpener(), QUrl::fromLocalFile(cardCopy()));
    view.orvoTableView->selectionModel()->select(view.recordingTableModel()->index(0, 0),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    view.tableViewDoubleActionWithTable();
    view.orvoTableView->selectionModel()->select(view.recordingTableModel()->index(2, 0),
                                                 QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    ASSERT_TRUE(waitUntil([&] { return view.orvoPlayer && view.orvoPlayer->currentSeconds() > 0.5; }));
    spinFor(300);
    const QString path = QStringLiteral(KAVRIN_BINARY_DIR "/window-player-startup.png");
    EXPECT_TRUE(view.grab().save(path));
}
