// Players and assets kept from one screen for the next (a full-screen round trip).

#include "common/PlaybackTestFixtures.h"

#include "platform/media/Asset.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/PlayerView.h"
#include "platform/media/SoftwarePlayerView.h"
#include "playback/PlayerPool.h"
#include "playback/RecordingPlayback.h"

#include "metadata/PacketCache.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {

using playbacktest::files;
using playbacktest::waitFor;

// Turns a local path into a file URL, makes an asset for it and returns a player item that plays
// that asset.
std::shared_ptr<PlayerItem> itemFor(const QString& path) {
    return PlayerItem::playerItemWithAsset(Asset::assetWithUrl(QUrl::fromLocalFile(path)));
}

// The player plays on from where it is, with a picture in `view`.
bool playsOn(Player* player, PlayerView& view) {
    // Taken before the wait starts, so playback has to move more than 0.3 s past this point, not
    // just be somewhere later.
    const double from = player->currentSeconds();
    return waitFor([&] {
        // The picture is read only when the view's surface is the software kind; any other surface
        // gives a null image, so the condition stays false until waitFor gives up.
        auto* software = dynamic_cast<SoftwarePlayerView*>(view.surface());
        const QImage image = software ? software->currentImage() : QImage();
        // Both halves are needed: time moving on alone would also pass with a blank surface, and a
        // centre pixel with a grey level above 24 rules out a black or empty frame.
        return player->currentSeconds() > from + 0.3 && !image.isNull() &&
               qGray(image.pixel(image.width() / 2, image.height() / 2)) > 24;
    });
}

TEST(PlayerPool, APlayerGivenBackReturnsEmptiedToTheNextScreen) {
    // The pool is static and outlives each test, so idle players left over are taken and deleted
    // first; otherwise the take below could return one of them instead of the player given back.
    while (PlayerPool::idleCount() > 0) // left by earlier tests
        delete PlayerPool::take(nullptr);
    QObject firstScreen, secondScreen;
    PlayerView first, second;
    // Taking with a screen object makes it the player's parent, which is checked again once the
    // player has moved to the second screen.
    Player* player = PlayerPool::take(&firstScreen);
    first.setPlayer(player);
    player->replaceCurrentItemWithPlayerItem(itemFor(files().front));
    // Volume and rate are moved off their defaults so the checks after giveBack can show that both
    // were reset.
    player->setVolume(0.3f);
    player->setRate(1.5);
    int heard = 0;
    // The connection is made while the player belongs to the first screen, and its count must stop
    // growing once the player is given back.
    QObject::connect(player, &Player::rateChanged, [&] { ++heard; });
    ASSERT_TRUE(playsOn(player, first));

    // giveBack detaches the player from its view, drops the current item and puts the volume back
    // to 1.0, as the expectations below check.
    PlayerPool::giveBack(player);
    EXPECT_EQ(first.player(), nullptr);
    EXPECT_EQ(player->currentItem(), nullptr);
    EXPECT_EQ(player->volume(), 1.0f);
    // The pool was drained at the start, so the only idle player is this one; take must return it,
    // reparented to the new screen.
    ASSERT_EQ(PlayerPool::take(&secondScreen), player);
    EXPECT_EQ(player->parent(), &secondScreen);
    second.setPlayer(player);
    player->replaceCurrentItemWithPlayerItem(itemFor(files().rear));
    const int heardBefore = heard;
    // The 1.5 rate set before giveBack must not carry over, so play runs at 1.0.
    player->play();
    EXPECT_EQ(player->rate(), 1.0);
    EXPECT_TRUE(playsOn(player, second));
    EXPECT_EQ(heard, heardBefore); // its first screen's listeners hear no more

    // Only so many wait; the others are deleted.
    std::vector<QPointer<Player>> many;
    // Two more players are taken than the pool keeps idle, so giving them all back overflows the
    // limit by exactly two.
    for (int i = 0; i < PlayerPool::kMaxIdle + 2; ++i)
        many.emplace_back(PlayerPool::take(nullptr));
    for (const QPointer<Player>& kept : many)
        PlayerPool::giveBack(kept);
    EXPECT_EQ(PlayerPool::idleCount(), PlayerPool::kMaxIdle);
    // A QPointer turns null when its player is deleted, so counting nulls counts the players the
    // pool deleted instead of keeping.
    EXPECT_EQ(std::count(many.begin(), many.end(), nullptr), 2);
}

// Without sound libmpv's video output is all a player plays: each view taking it over in turn
// must leave it playing.
TEST(PlayerPool, ASilentRecordingPlaysOnAsViewsTakeItOver) {
    QObject screen;
    Player* player = PlayerPool::take(&screen);
    player->replaceCurrentItemWithPlayerItem(itemFor(files().rear));
    player->play();
    // Four fresh views take over the same playing player in turn, and each view is destroyed at
    // the end of its turn before the next one takes it.
    for (int turn = 0; turn < 4; ++turn) {
        PlayerView view;
        view.setPlayer(player);
        EXPECT_TRUE(playsOn(player, view)) << "turn " << turn << " at " << player->currentSeconds();
    }
    PlayerPool::giveBack(player);
}

TEST(RecordingPlaybackAsset, TheSameRecordingKeepsItsAssetUntilAFileChanges) {
    QTemporaryDir dir;
    playbacktest::MediaEnvironmentGuard guard(dir.filePath(QStringLiteral("cache")));
    // What is read of the files (each read reaches the test through the main queue), and
    // whether any of it on the main thread.
    QStringList read;
    bool readOnMain = false;
    // Stands in for the track reader: it records the file name, notes whether it ran on the
    // application's main thread and loads the tracks before returning the asset.
    channelCompositionEnvironment().readTracks = [&](const QUrl& file) {
        read.append(file.fileName());
        readOnMain = readOnMain || QThread::currentThread() == qApp->thread();
        auto asset = Asset::assetWithUrl(file);
        asset->tracks();
        return asset;
    };
    // Each metadata read is recorded as one "metadata" entry and still parsed from the file.
    channelCompositionEnvironment().readMetadata = [&](const QString& path) {
        read.append(QStringLiteral("metadata"));
        readOnMain = readOnMain || QThread::currentThread() == qApp->thread();
        return parseUserData(path);
    };
    // The files are copied into the temporary folder so that one's modification time can be
    // changed without touching the shared test files.
    const auto copy = [&](const QString& from) {
        const QString to = dir.filePath(QFileInfo(from).fileName());
        QFile::copy(from, to);
        return to;
    };
    const orvoTableModel entry =
        playbacktest::entry(copy(files().front), copy(files().rear), copy(files().inside));
    // The global recording list is saved and replaced with this entry alone, then restored at the
    // end.
    const QList<orvoTableModel> savedList = recordingList;
    recordingList = {entry};
    // Waits for the prepare callback; on a timeout the optional stays empty and null is returned,
    // which the assertions after it catch.
    const auto prepare = [](RecordingPlayback& playback, const orvoTableModel& recording) {
        std::optional<std::shared_ptr<Asset>> prepared;
        playback.prepareAsset(recording, true, true,
                              [&](const std::shared_ptr<Asset>& asset) { prepared = asset; });
        EXPECT_TRUE(waitFor([&] { return prepared.has_value(); }));
        return prepared.value_or(nullptr);
    };
    RecordingPlayback window, fullScreen;
    const std::shared_ptr<Asset> made = prepare(window, entry);
    ASSERT_TRUE(made);
    // The full-screen playback must get the very asset made for the window, and the read list
    // shows that each file and the metadata were read only once.
    EXPECT_EQ(prepare(fullScreen, entry), made);
    EXPECT_EQ(read, QStringList({"20241108-083000_F_N.mp4", "20241108-083000_R_N.mp4",
                                 "20241108-083000_I_N.mp4", "metadata"}));

    QFile inside(entry.row.merge2->toLocalFile());
    ASSERT_TRUE(inside.open(QIODevice::ReadWrite));
    // Moving the third file's modification time back a minute counts as a change, so the next
    // prepare has to build a new asset.
    ASSERT_TRUE(
        inside.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    inside.close();
    const std::shared_ptr<Asset> remade = prepare(fullScreen, entry);
    EXPECT_NE(remade, made);
    EXPECT_EQ(remade->tracksWithMediaType(MediaType::Video).size(), 3);
    // Only the changed file is read again: four earlier reads plus one, with no second metadata
    // read.
    EXPECT_EQ(read.size(), 5);
    EXPECT_EQ(read.last(), QStringLiteral("20241108-083000_I_N.mp4"));
    EXPECT_FALSE(readOnMain);
    recordingList = savedList;
}

} // namespace
