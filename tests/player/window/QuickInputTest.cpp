// The window player under input that comes faster than it loads: double
// clicks on rows and "." presses in quick succession, seeks past the end, and
// the rewrap of AVI recordings and the reading of a stalled card beside the
// window meanwhile.

#include "common/ChannelViewsTestSupport.h"
#include "common/KeyInput.h"
#include "common/PointerInput.h"
#include "controls/DefaultImgBtnCell.h"
#include "controls/OrvoVerticalAlignText.h"

#include "platform/system/DetachedWork.h"
#include "platform/system/Process.h"
#include "platform/ui/BusyCursor.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

using namespace channeltest;
using playbacktest::MediaEnvironmentGuard;

class QuickInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every rewrap runs the tool as the player does, and is counted.
        channelCompositionEnvironment().run = [this](const QString& program, const QStringList& arguments,
                                                     const std::function<bool()>& keepRunning) {
            ++runs;
            return Process::runAndWait(program, arguments, 60000, true, keepRunning);
        };
    }

    // A stand-in for the tool: `body`, a shell script, in a folder of its own.
    QString standIn(const QByteArray& body) {
        const QString path = tools.filePath(QStringLiteral("ffmpeg"));
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n" + body);
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        channelCompositionEnvironment().ffmpegPath = [path] { return path; };
        return path;
    }
    QStringList cacheFiles() const { return QDir(movies.path()).entryList(QDir::Files | QDir::Hidden); }

    // Shows `entries` in the table, nothing loaded.
    void list(const QList<orvoTableModel>& entries) {
        recordingList = entries;
        displayedRecordingList = entries;
        currentIndex = -1;
        player().reloadTableData();
    }
    QPoint rowCenter(int row) const {
        QTableView* table = w.player->orvoTableView;
        return QPoint(table->viewport()->width() / 3,
                      table->rowViewportPosition(row) + table->rowHeight(row) / 2);
    }
    void doubleClickRow(int row) { pointer::doubleClick(player().orvoTableView->viewport(), rowCenter(row)); }
    bool playing(qint64 index) const {
        Player* shown = w.player->orvoPlayer;
        return currentIndex == index && playState == 1 && shown && shown->rate() > 0.0 &&
               shown->currentItem() && shown->currentItem()->status() == PlayerItem::Status::ReadyToPlay;
    }

    QTemporaryDir movies, tools;
    MediaEnvironmentGuard guard{movies.path()};
    PlayerWindow w;
    std::atomic<int> runs{0};
    OrvoViewController& player() { return *w.player; }
};

TEST_F(QuickInputTest, QuickDoubleClicksEndWithTheLastRowPlaying) {
    const playbacktest::Files& f = files();
    list({entry(f.front, f.rear, f.inside), entry(f.single), entry(f.frontSilent), entry(f.twoStreamAvi)});
    playMode = mode::multiple_ch;
    isRepeatOne = true; // the short last recording stays the one shown
    for (int row : {0, 1, 2, 3, 0, 1, 2, 3}) {
        doubleClickRow(row);
        looptest::spinFor(150); // a person's pace between double clicks
    }
    ASSERT_TRUE(waitFor([&] { return playing(3); }, 30000))
        << "index " << currentIndex << " state " << int(playState);
    EXPECT_EQ(selectedRow.value_or(-1), 3);
    for (int row = 0; row < 4; ++row) {
        const QVariant color = player().orvoTableView->model()->index(row, 0).data(Qt::BackgroundRole);
        EXPECT_EQ(color.isValid() && color.value<QBrush>().color() == QColor(255, 128, 0), row == 3) << row;
    }
    EXPECT_TRUE(
        waitFor([&] { return player().videoTotalText->text() == QStringLiteral("00:00:03"); }, 30000));
    EXPECT_TRUE(waitFor([&] { return player().orvoPlayer->currentSeconds() > 0.2; }));

    // One space pauses every player; the next plays again.
    keyboard::type(w.window(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_EQ(playState, 2);
    EXPECT_TRUE(waitFor([&] {
        for (Player* p : player().players)
            if (p->currentItem() && p->rate() > 0.0)
                return false;
        return true;
    }));
    keyboard::type(w.window(), Qt::Key_Space, QStringLiteral(" "));
    EXPECT_TRUE(waitFor([&] { return playing(3); }));

    // The rewraps ran, and none left its busy cursor behind.
    EXPECT_GE(runs, 1);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(QuickInputTest, FullStopsThatQueueUpLoadOnlyWhereTheyEnd) {
    const playbacktest::Files& f = files();
    list({entry(f.twoStreamAvi), entry(f.single), entry(f.twoStreamAvi), entry(f.frontSilent)});
    playMode = mode::ch1;
    isRepeatOne = true;
    doubleClickRow(0);
    ASSERT_TRUE(waitFor([&] { return playing(0); }));
    ASSERT_EQ(runs, 1);

    struct Case {
        std::vector<int> keys;
        int gapMs; // between the presses; 0: they queued up while the main thread was busy
        qint64 endsOn;
        int rewraps; // runs of the tool for the whole series
    };
    const int period = Qt::Key_Period, comma = Qt::Key_Comma;
    const Case cases[] = {
        {{period, period, period, period, period, period}, 0, 2, 0}, // the same file: its rewrap is kept
        {{comma, comma, comma}, 0, 3, 0},
        {{period, comma}, 0, 3, 0}, // back where it was: nothing loads
        {{period, period, period}, 40, 2, 1},
        {{comma, comma, comma, comma, comma}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << currentIndex << " to " << c.endsOn);
        const int before = runs;
        for (int key : c.keys) {
            keyboard::type(w.window(), key, key == period ? QStringLiteral(".") : QStringLiteral(","));
            if (c.gapMs > 0)
                looptest::spinFor(c.gapMs);
        }
        EXPECT_TRUE(waitFor([&] { return playing(c.endsOn); }));
        EXPECT_EQ(runs - before, c.rewraps);
    }
}

TEST_F(QuickInputTest, ASeekPastTheEndRepeatsOrGoesOn) {
    const playbacktest::Files& f = files();
    struct Case {
        mode channels;
        bool repeat;
        qint64 endsOn;
    };
    for (const Case& c : {Case{mode::ch1, false, 1}, Case{mode::multiple_ch, false, 1},
                          Case{mode::ch1, true, 0}, Case{mode::multiple_ch, true, 0}}) {
        SCOPED_TRACE(testing::Message() << "mode " << int(c.channels) << " repeat " << c.repeat);
        list({entry(f.front, f.rear, f.inside), entry(f.single)});
        playMode = c.channels;
        isRepeatOne = c.repeat;
        doubleClickRow(0);
        ASSERT_TRUE(waitFor([&] { return playing(0) && player().orvoPlayer->currentSeconds() > 0.3; }));
        const std::shared_ptr<PlayerItem> ended = player().orvoPlayer->currentItem();
        // Two presses in quick succession: the second while the first seek is under way.
        keyboard::type(w.window(), Qt::Key_Right);
        keyboard::type(w.window(), Qt::Key_Right);
        // A new item (of the next recording, or the same one again) plays from its start.
        EXPECT_TRUE(waitFor([&] {
            return playing(c.endsOn) && player().orvoPlayer->currentItem() != ended &&
                   player().orvoPlayer->currentSeconds() > 0.2;
        })) << "index "
            << currentIndex << " state " << int(playState);
        player().stopPlayback();
    }
}

TEST_F(QuickInputTest, TheWindowAnswersWhileAnAviIsRewrapped) {
    const playbacktest::Files& f = files();
    standIn("sleep 3\nexec ffmpeg \"$@\"\n");
    list({entry(f.twoStreamAvi), entry(f.single)});
    playMode = mode::ch1;
    // The longest the main thread left its event loop.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ping;
    QObject::connect(&ping, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    ping.start(20);
    doubleClickRow(0);
    // Past a second: the busy cursor, and how far it has got on the picture shown meanwhile.
    EXPECT_TRUE(waitFor([&] {
        const QCursor* cursor = QGuiApplication::overrideCursor();
        return cursor && cursor->shape() == Qt::BusyCursor &&
               player().defaultImgBtn->text().endsWith(QLatin1Char('%'));
    }));
    ASSERT_TRUE(waitFor([&] { return playing(0); }, 60000));
    ping.stop();
    EXPECT_LT(longestGap, 1500) << "the window stood still while the tool ran";
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(QGuiApplication::overrideCursor());
    EXPECT_TRUE(player().defaultImgBtn->text().isEmpty());
}

TEST_F(QuickInputTest, EscapeOrAnotherRowGivesTheRewrapUp) {
    const playbacktest::Files& f = files();
    // A copy under way: part of a file written, then the tool waits.
    const QString pidFile = tools.filePath(QStringLiteral("pid"));
    standIn("echo $$ >'" + pidFile.toUtf8() +
            "'\nfor last; do :; done\nhead -c 65536 /dev/zero >\"$last\"\nexec sleep 600\n");
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "another row");
        QFile::remove(pidFile);
        list({entry(f.twoStreamAvi), entry(f.single)});
        doubleClickRow(0);
        ASSERT_TRUE(waitFor([&] { return QFile::exists(pidFile) && !cacheFiles().isEmpty(); }, 30000));
        QFile read(pidFile);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        const pid_t pid = read.readAll().trimmed().toInt();
        if (escape)
            keyboard::type(w.window(), Qt::Key_Escape);
        else
            doubleClickRow(1);
        // The tool is killed and its unfinished copy removed.
        EXPECT_TRUE(waitFor([&] { return ::kill(pid, 0) != 0 && cacheFiles().isEmpty(); }, 30000))
            << cacheFiles().join(' ').toStdString();
        if (escape) {
            EXPECT_TRUE(waitFor([&] { return !QGuiApplication::overrideCursor(); }));
            EXPECT_EQ(playState, 0);
            EXPECT_FALSE(currentAsset);
        } else {
            EXPECT_TRUE(waitFor([&] { return playing(1); }));
        }
        EXPECT_TRUE(guard.alerts.isEmpty()) << guard.alerts.join('\n').toStdString();
        player().stopPlayback();
    }
}

TEST_F(QuickInputTest, ACardThatFailsWhileRewrappedGivesOneAlertAndNoCutCopy) {
    // A recording of three AVI channel files, whose card fails during the first copy: the tool
    // says so and ends with status 0 all the same.
    QStringList paths;
    for (const char* letter : {"F", "R", "I"}) {
        samplegen::RecordingOptions o;
        o.layout = samplegen::Layout::Avi;
        o.seconds = 2;
        o.width = 160;
        o.height = 96;
        paths.append(tools.filePath(QStringLiteral("20241108-100000_%1_N.avi").arg(QLatin1String(letter))));
        samplegen::writeRecording(paths.last().toStdString(), o);
    }
    standIn("ffmpeg \"$@\" 2>/dev/null\necho 'card.avi: Input/output error' >&2\nexit 0\n");
    list({entry(paths[0], paths[1], paths[2]), entry(files().single)});
    doubleClickRow(0);
    ASSERT_TRUE(waitFor([&] { return !guard.alerts.isEmpty(); }, 30000));
    EXPECT_EQ(guard.alerts,
              QStringList{QStringLiteral("Can't Play File | The recording could not be read.\n") + paths[0]});
    // The other channels are not tried, nor the first again.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(cacheFiles().isEmpty());
    EXPECT_FALSE(player().orvoPlayer);
    EXPECT_FALSE(currentAsset);
}

TEST_F(QuickInputTest, AnMp4RecordingOnAStalledCardLeavesTheWindowAnswering) {
    const playbacktest::Files& f = files();
    // The card stops answering at the rear file's tracks (for 30 s at most, or until the end).
    std::atomic<bool> release{false};
    std::atomic<int> stalls{0};
    channelCompositionEnvironment().readTracks = [&](const QUrl& file) {
        const bool stall = file.toLocalFile() == f.rear;
        stalls += stall ? 1 : 0;
        QElapsedTimer stalled;
        stalled.start();
        while (stall && !release && stalled.elapsed() < 30000)
            QThread::msleep(10);
        auto asset = Asset::assetWithUrl(file);
        asset->tracks();
        return asset;
    };
    list({entry(f.front, f.rear, f.inside), entry(f.single)});
    playMode = mode::multiple_ch;
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ping;
    QObject::connect(&ping, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    for (const bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "another row");
        sinceTick.start();
        ping.start(20);
        doubleClickRow(0);
        // Past a second: the busy cursor and the progress, the window answering all along.
        EXPECT_TRUE(waitFor([&] {
            const QCursor* cursor = QGuiApplication::overrideCursor();
            return stalls > 0 && cursor && cursor->shape() == Qt::BusyCursor &&
                   player().defaultImgBtn->text().endsWith(QLatin1Char('%'));
        }));
        if (escape) {
            keyboard::type(w.window(), Qt::Key_Escape);
            EXPECT_TRUE(waitFor([&] { return !QGuiApplication::overrideCursor(); }));
            EXPECT_FALSE(currentAsset);
        } else {
            doubleClickRow(1);
            EXPECT_TRUE(waitFor([&] { return playing(1); }));
        }
        ping.stop();
        EXPECT_LT(longestGap, 1500) << "the window stood still while the card stalled";
        EXPECT_TRUE(guard.alerts.isEmpty()) << guard.alerts.join('\n').toStdString();
        player().stopPlayback();
    }
    release = true;
    EXPECT_TRUE(waitFor([] { return DetachedWork::running() == 0; }, 30000));
}
