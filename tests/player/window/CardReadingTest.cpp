// The window while a card is read: the table says how far the reading has
// got, and a card that stops answering leaves the window usable: rows take
// clicks, keys are answered, another folder opens.

#include "common/ChannelViewsTestSupport.h"
#include "common/FolderOpenTestCard.h"
#include "common/KeyInput.h"
#include "common/PointerInput.h"

#include "controls/ReadingNotice.h"
#include "library/RecordingTableModel.h"
#include "platform/system/DetachedWork.h"

#include <QTableView>

#include <condition_variable>
#include <mutex>

using namespace channeltest;

TEST(CardReadingTest, AStalledCardLeavesTheWindowUsable) {
    QTemporaryDir temp;
    const QUrl readable = QUrl::fromLocalFile(cardtest::copyCard(temp.path()));
    QTemporaryDir stalledFolder;
    const QString stalled = cardtest::copyCard(stalledFolder.path());
    PlayerWindow w;
    OrvoViewController& player = *w.player;
    cardtest::openAndWait(player.folderOpener(), readable);
    ASSERT_EQ(player.recordingTableModel()->rowCount(), 8);

    // The stalled card's short-form recording never answers when its streams are counted.
    std::mutex mutex;
    std::condition_variable releasing;
    bool released = false;
    bool stalling = false;
    player.folderOpener().builder().setVideoStreamCounter([&](const QString& path) {
        std::unique_lock lock(mutex);
        if (path.startsWith(stalled)) {
            stalling = true;
            releasing.wait(lock, [&] { return released; });
        }
        lock.unlock();
        return FFmpeg().getVideoStreamCount(path);
    });
    player.folderOpener().openFileVolume(QUrl::fromLocalFile(stalled));
    ReadingNotice* notice = player.orvoTableView->findChild<ReadingNotice*>();
    const qsizetype files = qsizetype(cardtest::generatedCard().summary.files.size());
    ASSERT_TRUE(waitFor([&] {
        const std::lock_guard lock(mutex);
        return stalling && notice && notice->isVisible() &&
               notice->text() == ReadingNotice::progressText(0, files);
    }));

    // A click selects a row of the list shown, a key sets the speed.
    QTableView* table = player.orvoTableView;
    pointer::click(table->viewport(), QPoint(table->viewport()->width() / 3,
                                             table->rowViewportPosition(2) + table->rowHeight(2) / 2));
    EXPECT_TRUE(waitFor([&] { return player.tableSelectedRow() == 2; }));
    keyboard::type(w.window(), Qt::Key_3, QStringLiteral("3"));
    EXPECT_EQ(speedIndex, 2);

    // Another folder opens while the stalled card still hangs.
    cardtest::openAndWait(player.folderOpener(), readable);
    EXPECT_FALSE(notice->isVisible());
    EXPECT_EQ(player.recordingTableModel()->rowCount(), 8);
    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    releasing.notify_all();
    EXPECT_TRUE(waitFor([] { return DetachedWork::running() == 0; }));
}
