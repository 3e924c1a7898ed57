// The window player's recording table: rows, columns and texts, the row
// marks, the double click that plays a row, the delete key, and a table of
// 5,000 recordings.

#include "common/EventLoopWait.h"
#include "common/FolderOpenTestCard.h"
#include "common/PlaybackTestFixtures.h"

#include "controls/DefaultImgBtnCell.h"
#include "controls/ElidedLabel.h"
#include "controls/OrvoPopupBtnCell.h"
#include "controls/OrvoTableRowView.h"
#include "controls/OrvoVerticalAlignText.h"
#include "library/RecordingTableModel.h"
#include "platform/media/Player.h"
#include "playback/ChannelComposition.h"
#include "player/window/OrvoViewController.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QLabel>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolTip>

#include <iostream>

using namespace cardtest;
using namespace looptest;

namespace {

const QColor kOrange(255, 128, 0);

// Builds one list entry numbered i: the file name carries i as six zero-padded digits, and the
// time is i seconds after midnight, taken as i / 3600 % 24 hours, i / 60 % 60 minutes and i % 60
// seconds; for example, i = 3725 gives "01:02:05". Odd i gets the channel "F+R" and even i gets
// "F".
orvoTableModel makeEntry(int i, const QString& location = QStringLiteral("-")) {
    orvoTableModel entry;
    entry.url =
        QUrl::fromLocalFile(QStringLiteral("/nowhere/20241108-%1_F_N.mp4").arg(i, 6, 10, QLatin1Char('0')));
    entry.row.Date = QStringLiteral("2024-11-08");
    entry.row.Time = QStringLiteral("%1:%2:%3")
                         .arg(i / 3600 % 24, 2, 10, QLatin1Char('0'))
                         .arg(i / 60 % 60, 2, 10, QLatin1Char('0'))
                         .arg(i % 60, 2, 10, QLatin1Char('0'));
    entry.row.Channel = i % 2 ? QStringLiteral("F+R") : QStringLiteral("F");
    entry.row.location = location;
    return entry;
}

// Builds count numbered entries. Two of every three (those with i not divisible by 3) carry the
// district "Jongno-gu" and the rest carry "-". The reserve keeps the 5,000-entry list from
// reallocating while it grows.
QList<orvoTableModel> makeEntries(int count) {
    QList<orvoTableModel> entries;
    entries.reserve(count);
    for (int i = 0; i < count; ++i)
        entries.append(makeEntry(i, i % 3 ? QStringLiteral("Jongno-gu") : QStringLiteral("-")));
    return entries;
}

// These tests write the shared player globals such as displayedRecordingList directly, so the
// state is reset both before and after each test to keep one test's list from reaching the next.
class RecordingTableModelTest : public ::testing::Test {
protected:
    void SetUp() override { resetPlayerState(); }
    void TearDown() override { resetPlayerState(); }
};

} // namespace

// Row 0 is given a district. Row 1 is entry 61, so its time is 00:01:01, it has the odd entry's
// "F+R" channel, and it keeps the default location "-".
TEST_F(RecordingTableModelTest, RowsShowTheDisplayedListInFourColumns) {
    displayedRecordingList = QList<orvoTableModel>{makeEntry(0, QStringLiteral("Mapo-gu")), makeEntry(61)};
    RecordingTableModel model;
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 4);

    // Each case checks one cell three ways: through the model's data(), through the static
    // textForColumn (column first, then row), and through the column's identifier.
    const struct {
        int row;
        int column;
        const char* text;
        const char* identifier;
    } cells[] = {
        {0, 0, "2024-11-08", "dateCell"},  {0, 1, "00:00:00", "timeCell"}, {0, 2, "F", "channelCell"},
        {0, 3, "Mapo-gu", "locationCell"}, {1, 1, "00:01:01", "timeCell"}, {1, 2, "F+R", "channelCell"},
        {1, 3, "-", "locationCell"},
    };
    for (const auto& cell : cells) {
        SCOPED_TRACE(testing::Message() << cell.row << "," << cell.column);
        EXPECT_EQ(model.data(model.index(cell.row, cell.column)).toString(), QString::fromLatin1(cell.text));
        EXPECT_EQ(RecordingTableModel::textForColumn(cell.column, cell.row), QString::fromLatin1(cell.text));
        EXPECT_EQ(RecordingTableModel::cellIdentifier(cell.column), QString::fromLatin1(cell.identifier));
    }
    // Outside the list or the four columns: no text.
    EXPECT_EQ(RecordingTableModel::textForColumn(4, 0), QString());
    // Row 2 is one past the end of the two-entry list, and row -1 is before its start.
    EXPECT_EQ(RecordingTableModel::textForColumn(0, 2), QString());
    EXPECT_EQ(RecordingTableModel::textForColumn(0, -1), QString());
    EXPECT_EQ(RecordingTableModel::cellIdentifier(4), QString());
    // Every row is 19 high, the same size the fixture test below expects from the real table's
    // fixed vertical header.
    EXPECT_EQ(RecordingTableModel::heightOfRow(0), 19.0);
    EXPECT_EQ(RecordingTableModel::heightOfRow(1), 19.0);
    // No cell takes edits or holds children.
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);

    // The table follows the list when reloaded, not before.
    displayedRecordingList->removeLast();
    // After the list loses its last entry, the model still reports two rows until reloadData is
    // called. The stale row reads as an empty string instead of failing.
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(1, 0)).toString(), QString());
    model.reloadData();
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(RecordingTableModelTest, RowCountIsPrintedOnlyWhileTheListExists) {
    const struct {
        std::optional<QList<orvoTableModel>> list;
        qint64 rows;
        QStringList printed;
    } cases[] = {
        {std::nullopt, 0, {}},
        {QList<orvoTableModel>{}, 0, {QStringLiteral("numberOfRows - 0")}},
        {makeEntries(3), 3, {QStringLiteral("numberOfRows - 3")}},
    };
    // printedLines captures what the call writes. A missing list (nullopt) prints nothing and
    // counts 0, while an empty list that exists still prints its count of 0.
    for (const auto& c : cases) {
        displayedRecordingList = c.list;
        // Starting at -1 shows that the call really assigned a count, including the 0 cases.
        qint64 rows = -1;
        const QStringList printed =
            printedLines([&] { rows = RecordingTableModel::numberOfRowsInTableView(); });
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(printed, c.printed);
    }
}

TEST_F(RecordingTableModelTest, MarksColourEveryCellOfARowUntilTheNextReload) {
    displayedRecordingList = makeEntries(4);
    RecordingTableModel model;
    model.markRow(2, kOrange);
    // Rows 7 and -1 lie outside the four rows, so they must neither mark anything nor fail.
    model.markRow(7, kOrange); // outside: ignored
    model.markRow(-1, kOrange);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            // An unmarked cell has no background at all (an invalid QVariant), not a transparent
            // brush.
            const QVariant background = model.data(model.index(row, column), Qt::BackgroundRole);
            if (row == 2)
                EXPECT_EQ(background.value<QBrush>().color(), kOrange) << row << "," << column;
            else
                EXPECT_FALSE(background.isValid()) << row << "," << column;
        }
    }
    // A clear colour unmarks; so does a reload (cells of the new rows start uncoloured).
    model.markRow(2, Qt::transparent);
    // markColor reads the mark directly. After Qt::transparent is given, the mark is gone entirely
    // rather than stored as a clear colour.
    EXPECT_FALSE(model.markColor(2, 0).isValid());
    // Row 1 is marked just before the reload so that the check after it can show that a reload
    // drops marks.
    model.markRow(1, kOrange);
    model.reloadData();
    EXPECT_FALSE(model.markColor(1, 3).isValid());
}

namespace {

// A loaded window player over a copy of the generated card, its list built.
class RecordingTableTest : public ::testing::Test {
protected:
    // Fixed starting values (channel one, speed index 1, zoom index 0, colour) give the reset
    // checks in the tests known values to compare against.
    void SetUp() override {
        resetPlayerState();
        playMode = mode::ch1;
        windowTransition = 0;
        speedIndex = 1;
        zoomIndex = 0;
        isMono = false;
        ASSERT_TRUE(temp.isValid());
        // Rewrapped recordings are written inside the temporary folder, so they are removed with
        // it.
        channelCompositionEnvironment().rewrapFolder = [this] { return temp.path(); };
        channelCompositionEnvironment().alert = [this](const QString& title, const QString& message) {
            // Alerts from the channel composition are kept as "title / message", the form that the
            // load-failure test compares against.
            alerts.append(title + QStringLiteral(" / ") + message);
        };
        // A held list keeps the new player from its start-up step, which would open the folder
        // again while a recording is prepared.
        recordingList = {orvoTableModel{}};
        player = std::make_unique<OrvoViewController>();
        // Alerts from the folder opener are kept by title only.
        player->folderOpener().hooks().showAlert = [this](const QString& title, const QString&) {
            alerts.append(title);
        };
        player->loadViewIfNeeded();
        // The generated card is copied into the temporary folder so that tests can delete or
        // overwrite its files freely. openAndWait returns once the folder's list has been built.
        card = copyCard(temp.path());
        cardtest::openAndWait(player->folderOpener(), QUrl::fromLocalFile(card));
        // The delete tests use rows up to 4, so the card must give at least five recordings.
        ASSERT_GE(recordingList.size(), 5);
        table = player->orvoTableView;
        model = player->recordingTableModel();
        ASSERT_NE(model, nullptr);
    }

    void TearDown() override {
        // Playback is stopped before the player is destroyed. The hooks that capture this fixture
        // are cleared only after the player is gone.
        if (player)
            player->stopPlayback();
        player.reset();
        channelCompositionEnvironment().alert = {};
        channelCompositionEnvironment().rewrapFolder = {};
        resetPlayerState();
    }

    // Selects the whole row and replaces any earlier selection. The double-click and delete
    // actions act on this selection.
    void selectRow(int row) {
        table->selectionModel()->select(model->index(row, 0),
                                        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // tableViewDoubleActionWithTable stands in for the user's double click and acts on the row
    // selected just before it.
    void doubleClickRow(int row) {
        selectRow(row);
        player->tableViewDoubleActionWithTable();
        // The recording is prepared beside the window first.
        EXPECT_TRUE(playbacktest::prepared(player->playback()));
    }

    // A row counts as orange only when all four of its cells carry kOrange, so a row that is only
    // partly marked is not listed.
    QList<int> orangeRows() const {
        QList<int> rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            bool all = true;
            for (int column = 0; column < 4; ++column)
                all = all && model->markColor(row, column) == kOrange;
            if (all)
                rows.append(row);
        }
        return rows;
    }

    // temp is declared before player, so members are destroyed in reverse order and the folder is
    // removed only after the player has been destroyed.
    QTemporaryDir temp;
    QString card;
    QStringList alerts;
    std::unique_ptr<OrvoViewController> player;
    // Neither pointer is owned: both point into player and are valid only while it lives.
    QTableView* table = nullptr;
    RecordingTableModel* model = nullptr;
};

} // namespace

TEST_F(RecordingTableTest, TheTableShowsTheBuiltListWithNineteenPointRows) {
    EXPECT_EQ(model->rowCount(), displayedRecordingList->size());
    EXPECT_EQ(table->verticalHeader()->defaultSectionSize(), 19);
    // A Fixed resize mode keeps every row at the default size instead of fitting rows to their
    // contents.
    EXPECT_EQ(table->verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    for (int row = 0; row < model->rowCount(); ++row) {
        const orvoTableRowModel& texts = displayedRecordingList->at(row).row;
        EXPECT_EQ(model->data(model->index(row, 0)).toString(), texts.Date);
        EXPECT_EQ(model->data(model->index(row, 1)).toString(), texts.Time);
        EXPECT_EQ(model->data(model->index(row, 2)).toString(), texts.Channel);
        EXPECT_EQ(model->data(model->index(row, 3)).toString(), texts.location);
    }
}

TEST_F(RecordingTableTest, DoubleClickPlaysTheRowAndMovesTheOrangeMark) {
    // Another recording plays with zoom, speed and mono changed.
    doubleClickRow(0);
    // In these tests, playState 1 is playing, 2 is paused and 0 is stopped.
    ASSERT_EQ(playState, 1);
    // These values are changed so the checks after the next double click can show that starting a
    // recording resets zoom to 0, speed to 1 and mono to off.
    zoomIndex = 2;
    speedIndex = 3;
    isMono = true;

    doubleClickRow(2);
    const orvoTableModel& entry = displayedRecordingList->at(2);
    // An AVI recording plays once it is rewrapped beside the window.
    ASSERT_TRUE(looptest::waitUntil([] { return currentAsset != nullptr; }, 60000));
    EXPECT_EQ(currentIndex, 2);
    EXPECT_EQ(selectedRow, 2);
    // Only row 2 is orange now: the mark has left row 0, which played before it.
    EXPECT_EQ(orangeRows(), QList<int>{2});
    ASSERT_TRUE(currentRecording);
    EXPECT_EQ(currentRecording->url, entry.url);
    EXPECT_EQ(playState, 1);
    EXPECT_TRUE(currentAsset);
    EXPECT_EQ(zoomIndex, 0);
    EXPECT_EQ(speedIndex, 1);
    EXPECT_FALSE(isMono);
    EXPECT_EQ(player->zoomMenu->currentIndex(), 0);
    // The mono menu lists ON first, so mono off is shown at index 1.
    EXPECT_EQ(player->monoMenu->currentIndex(), 1);
    EXPECT_EQ(player->videoNameText->text(), OrvoViewController::recordingDisplayName(playMode, entry));
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RecordingTableTest, ARecordingWithOneTrackStartsInChannelOne) {
    // A front file copied alone: a recording of one video track.
    const QString single = temp.path() + QStringLiteral("/single");
    // Only the front file goes into a fresh folder, so the list there holds one recording with one
    // video track.
    QDir().mkpath(single);
    ASSERT_TRUE(QFile::copy(card + QStringLiteral("/20241108-083000_F_N.mp4"),
                            single + QStringLiteral("/20241108-083000_F_N.mp4")));
    cardtest::openAndWait(player->folderOpener(), QUrl::fromLocalFile(single));
    ASSERT_EQ(displayedRecordingList->size(), 1);
    // Every starting mode, including the multi-channel and none modes, must fall back to channel
    // one for a single-track recording.
    for (mode before : {mode::ch2, mode::ch4, mode::multiple_ch, mode::none_ch}) {
        playMode = before;
        doubleClickRow(0);
        EXPECT_EQ(channelCount, 1);
        // modeIndex(before) names the starting mode that failed.
        EXPECT_EQ(playMode, mode::ch1) << modeIndex(before);
    }
}

TEST_F(RecordingTableTest, DoubleClickWithoutARowOnlyStopsAndResets) {
    doubleClickRow(1);
    ASSERT_EQ(playState, 1);
    // Zoom is changed so the check below can show it is reset.
    zoomIndex = 3;
    table->clearSelection();
    player->tableViewDoubleActionWithTable();
    EXPECT_EQ(playState, 0);
    EXPECT_EQ(zoomIndex, 0);
    // currentIndex keeps the row that played last, even though playback stopped and nothing is
    // selected.
    EXPECT_EQ(currentIndex, 1);
    EXPECT_FALSE(currentAsset);
}

TEST_F(RecordingTableTest, ARecordingThatCannotBeLoadedIsReported) {
    // An AVI recording whose files are gone cannot be rewrapped.
    int row = -1;
    // Picks the first AVI row, and the loop stops as soon as one is found.
    for (int i = 0; i < displayedRecordingList->size() && row < 0; ++i) {
        if (displayedRecordingList->at(i).url.fileName().endsWith(QLatin1String(".avi")))
            row = i;
    }
    ASSERT_GE(row, 0);
    const orvoTableModel entry = displayedRecordingList->at(row);
    QFile::remove(entry.url.toLocalFile());
    // The entry's optional merge and merge2 files are removed as well, whenever they are set.
    for (const std::optional<QUrl>& sibling : {entry.row.merge, entry.row.merge2}) {
        if (sibling)
            QFile::remove(sibling->toLocalFile());
    }
    doubleClickRow(row);
    // The failure is reported only after the rewrap attempt, so the test waits up to 60 seconds
    // for the alert.
    ASSERT_TRUE(looptest::waitUntil([&] { return !alerts.isEmpty(); }, 60000));
    EXPECT_FALSE(currentAsset);
    EXPECT_NE(playState, 1);
    EXPECT_EQ(alerts.last(), QStringLiteral("Can't Play File / FilePath : ") + entry.url.toString());

    // An MP4 recording emptied or damaged after the list was built, double-clicked
    // while another one plays: the user is told, and no picture of the other stays.
    for (const QByteArray& content : {QByteArray(), QByteArray(4096, 'x')}) {
        doubleClickRow(0);
        ASSERT_EQ(playState, 1);
        int target = -1;
        // The search starts at row 1 so the broken MP4 is never the recording already playing from
        // row 0.
        for (int i = 1; i < displayedRecordingList->size() && target < 0; ++i) {
            if (displayedRecordingList->at(i).url.fileName().endsWith(QLatin1String(".mp4")))
                target = i;
        }
        ASSERT_GT(target, 0);
        const orvoTableModel broken = displayedRecordingList->at(target);
        for (const std::optional<QUrl>& url :
             {std::optional<QUrl>(broken.url), broken.row.merge, broken.row.merge2}) {
            // When a URL is missing, the QFile gets an empty name and opening it is not attempted.
            QFile file(url ? url->toLocalFile() : QString());
            if (url && file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(content);
        }
        // The earlier alerts are cleared so the check below counts exactly the alerts raised by
        // this one double click.
        alerts.clear();
        doubleClickRow(target);
        EXPECT_FALSE(currentAsset);
        EXPECT_EQ(playState, 0);
        // The failed load drops the player, hides the video view and shows the default image in
        // its place.
        EXPECT_FALSE(player->orvoPlayer);
        EXPECT_TRUE(player->videoContentView->isHidden()) << "the earlier recording's pictures stay";
        EXPECT_FALSE(player->defaultImgBtn->isHidden());
        ASSERT_EQ(alerts.size(), 1);
        EXPECT_EQ(alerts.last(), QStringLiteral("Can't Play File / FilePath : ") + broken.url.toString());
    }
}

TEST_F(RecordingTableTest, TheDeleteKeyTakesARecordingOutOfTheListsOnly) {
    // Row 3 plays in every case. Deleting row 1 above it moves the current index to 2. Deleting
    // row 3 itself stops playback, and index 3 then holds the recording that was at row 4.
    // Deleting row 4 below it leaves the index at 3.
    const struct {
        const char* name;
        int deleted;
        qint64 currentAfter;
        bool stopped;
    } cases[] = {
        {"above the playing row", 1, 2, false},
        {"the playing row", 3, 3, true},
        {"below the playing row", 4, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is opened again each round so that the list is whole before the next
        // deletion.
        cardtest::openAndWait(player->folderOpener(), QUrl::fromLocalFile(card));
        doubleClickRow(3);
        ASSERT_EQ(playState, 1);
        const qsizetype before = recordingList.size();
        // A copy of the shown list taken before the delete, used to identify the removed and
        // current recordings afterwards.
        const QList<orvoTableModel> shown = *displayedRecordingList;
        const orvoTableModel removed = shown.at(c.deleted);
        const orvoTableModel current = shown.at(3);

        selectRow(c.deleted);
        player->deleteSelectedRecording();

        EXPECT_EQ(recordingList.size(), before - 1);
        EXPECT_EQ(displayedRecordingList->size(), shown.size() - 1);
        EXPECT_FALSE(recordingList.contains(removed));
        EXPECT_EQ(model->rowCount(), shown.size() - 1);
        // Nothing is deleted on disk.
        EXPECT_TRUE(QFileInfo::exists(removed.url.toLocalFile()));
        EXPECT_EQ(currentIndex, c.currentAfter);
        EXPECT_EQ(playState == 0, c.stopped);
        // The mark is on the current row: the same recording, or the one that followed the deleted one.
        EXPECT_EQ(orangeRows(), QList<int>{int(c.currentAfter)});
        if (!c.stopped) {
            EXPECT_EQ(displayedRecordingList->at(currentIndex).url, current.url);
        } else {
            EXPECT_EQ(displayedRecordingList->at(currentIndex).url, shown.at(4).url);
        }
        // Playback is stopped so that the next round starts from a stopped player.
        player->stopPlayback();
    }
    // Opening the folder again lists everything again.
    cardtest::openAndWait(player->folderOpener(), QUrl::fromLocalFile(card));
    // Once the folder is opened again, the whole list and the shown list have the same size again.
    EXPECT_EQ(recordingList.size(), displayedRecordingList->size());
}

TEST_F(RecordingTableTest, DeletingUnderAKindFilterRemovesFromTheWholeList) {
    const QString event = localized("Event");
    // Selects whichever menu index holds the localized "Event" category.
    player->tableSortingMenu->setCurrentIndex(int(recordingCategories().indexOf(event)));
    player->onTableSortMenuTap();
    ASSERT_FALSE(displayedRecordingList->isEmpty());
    ASSERT_EQ(model->rowCount(), displayedRecordingList->size());
    const orvoTableModel removed = displayedRecordingList->first();
    // This is the size of the whole list, not of the filtered one that is shown.
    const qsizetype all = recordingList.size();
    selectRow(0);
    player->deleteSelectedRecording();
    // A recording deleted through the filtered view is taken out of the whole list.
    EXPECT_EQ(recordingList.size(), all - 1);
    // Choosing "All" again does not bring it back.
    player->tableSortingMenu->setCurrentIndex(0);
    player->onTableSortMenuTap();
    EXPECT_EQ(displayedRecordingList->size(), all - 1);
    EXPECT_FALSE(displayedRecordingList->contains(removed));
}

TEST_F(RecordingTableTest, TheDeleteKeyWithoutASelectionDoesNothing) {
    const qsizetype before = recordingList.size();
    table->clearSelection();
    player->deleteSelectedRecording();
    EXPECT_EQ(recordingList.size(), before);
    // No filter is applied here, so the table's row count equals the size of the whole list.
    EXPECT_EQ(model->rowCount(), before);
}

TEST_F(RecordingTableTest, ThePlayingRowIsOrangeAndTheSelectionGrey) {
    // The window is sized and shown so that grab() paints real pixels.
    player->resize(1280, 800);
    player->show();
    doubleClickRow(1);
    selectRow(3);
    // Processes pending events so the new selection is painted before the viewport is grabbed.
    QCoreApplication::processEvents();
    const QImage image = table->viewport()->grab().toImage();
    const auto rowColour = [&](int row) {
        const QRect rect = table->visualRect(model->index(row, 0));
        // Samples the pixel 2 past the left edge of column 0, at the row's vertical middle.
        return image.pixelColor(rect.left() + 2, rect.center().y());
    };
    EXPECT_EQ(rowColour(1), kOrange);
    // The grey of the selection over the table's dark background; a plain row keeps the background.
    const QColor selected = rowColour(3);
    const QColor plain = rowColour(4);
    // Equal red, green and blue parts mean the selected row is grey.
    EXPECT_EQ(selected.red(), selected.green());
    EXPECT_EQ(selected.green(), selected.blue());
    EXPECT_NE(selected, plain);
    EXPECT_NE(selected, kOrange);
}

// Texts that come from the card (its "ver.txt", file names, districts) are
// shown as they are, never read as markup; a cell too narrow for its text
// shows the whole text as its tool tip.
TEST_F(RecordingTableTest, CardTextsShowAsPlainTextAndElidedCellsTellTheirWholeText) {
    player->resize(1280, 800);
    player->show();
    const QString markup = QStringLiteral("<img src=\"/etc/hostname\"><table><tr><td>x</td></tr></table>");
    // Both header lines of ver.txt carry the markup. The folder is then opened again so the model
    // and version labels read that file.
    writeFile(card + QStringLiteral("/ver.txt"), ("Model=" + markup + "\nVersion=" + markup + "\n").toUtf8());
    cardtest::openAndWait(player->folderOpener(), QUrl::fromLocalFile(card));
    // The three labels are also given the markup directly.
    for (QLabel* label : {static_cast<QLabel*>(player->modelText), static_cast<QLabel*>(player->versionTxt),
                          static_cast<QLabel*>(player->videoNameText)}) {
        SCOPED_TRACE(label->objectName().toStdString());
        label->setText(markup);
        // With the PlainText format, Qt shows the string as it is and never interprets it as rich
        // text.
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // Drawn as characters, the markup is wider than any picture or table it could make.
        EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(markup));
    }
    EXPECT_EQ(player->modelText->text(), markup);

    // The tag inside the long name must reach the tip escaped, so that it shows up as characters.
    const QString longName = QStringLiteral("Gyeongsangbuk-do Uljin-gun Buk-myeon <b>Sincheon-ri</b> 1234");
    (*displayedRecordingList)[1].row.location = longName;
    (*displayedRecordingList)[2].row.location = QStringLiteral("Mapo-gu");
    // reloadTableData makes the table pick up the two edited locations.
    player->reloadTableData();
    QCoreApplication::processEvents();
    // Builds the tool-tip event that the viewport would get at the middle of a location cell,
    // passes it straight to the delegate, and returns any tip that became visible.
    const auto toolTipOf = [&](int row) {
        const QModelIndex index = model->index(row, 3);
        const QRect rect = table->visualRect(index);
        QHelpEvent event(QEvent::ToolTip, rect.center(), table->viewport()->mapToGlobal(rect.center()));
        QStyleOptionViewItem option;
        option.initFrom(table->viewport());
        option.rect = rect;
        option.font = table->font();
        option.fontMetrics = table->fontMetrics();
        table->itemDelegate()->helpEvent(&event, table, option, index);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // A tip once shown fades out later: the short name is asked first.
    EXPECT_EQ(toolTipOf(2), QString());
    const QString whole = toolTipOf(1);
    // The tip may wrap the escaped name in other text, so the check looks for containment rather
    // than equality.
    EXPECT_TRUE(whole.contains(longName.toHtmlEscaped())) << whole.toStdString();
    // The tip is hidden so it does not stay up into later tests.
    QToolTip::hideText();
}

// With nothing loaded (a folder opened, the kind filter's stop, an empty folder) the map shows its
// picture alone: no recording is there to lack GPS.
TEST_F(RecordingTableTest, WithNothingLoadedTheMapSaysNothingAboutGps) {
    // isVisibleTo tests visibility relative to the player window, not to the screen.
    const auto message = [&] { return player->mapFirstLabel->isVisibleTo(player.get()); };
    EXPECT_FALSE(message());
    doubleClickRow(0);
    // The kind filter at index 2 leaves playback stopped, which the next assertion checks.
    player->tableSortingMenu->setCurrentIndex(2);
    player->onTableSortMenuTap();
    ASSERT_EQ(playState, 0);
    EXPECT_FALSE(message());
    QTemporaryDir empty;
    player->openFileVolume(QUrl::fromLocalFile(empty.path()));
    // The list empties once the empty folder has been read.
    ASSERT_TRUE(waitUntil([] { return recordingList.isEmpty(); }));
    EXPECT_FALSE(message() || player->mapSecondLabel->isVisibleTo(player.get()));
}

// A huge "ver.txt": at the window's smallest width the model stays whole and the version is
// elided in the middle inside the window.
TEST_F(RecordingTableTest, AHugeVersionIsElidedInsideTheHeader) {
    // Each side is the larger of the window's minimum size hint and 1000 by 600.
    player->resize(player->minimumSizeHint().expandedTo(QSize(1000, 600)));
    player->show();
    // The version line holds 1 << 20, that is 1,048,576, '7' characters.
    writeFile(card + QStringLiteral("/ver.txt"), "Model=KV-1000\nVersion=" + QByteArray(1 << 20, '7') + "\n");
    player->openFileVolume(QUrl::fromLocalFile(card));
    // Once the label holds more than 1,000 characters, the new ver.txt has been read.
    ASSERT_TRUE(waitUntil([&] { return player->versionTxt->text().size() > 1000; }));
    QCoreApplication::processEvents();
    // The version label's rectangle is mapped into window coordinates and must lie wholly inside
    // the window.
    EXPECT_TRUE(player->rect().contains(
        QRect(player->versionTxt->mapTo(player.get(), QPoint()), player->versionTxt->size())));
    // The model label is wide enough to draw "KV-1000" in full.
    EXPECT_GE(player->modelText->width(), player->modelText->fontMetrics().horizontalAdvance("KV-1000"));
    const auto* version = qobject_cast<ElidedLabel*>(player->versionTxt.data());
    ASSERT_TRUE(version);
    // The label itself holds the whole text, while shownText holds the drawn text with U+2026
    // standing in for the cut middle.
    EXPECT_TRUE(version->shownText().contains(QChar(0x2026)));
}

TEST(RecordingTableSizeTest, FiveThousandRecordingsReloadAndScrollSmoothly) {
    // This test builds its own controller without a card, so it resets the shared state itself at
    // its start and its end.
    resetPlayerState();
    OrvoViewController player;
    player.loadViewIfNeeded();
    player.resize(1280, 800);
    player.show();
    QCoreApplication::processEvents();
    QTableView* table = player.orvoTableView;
    // Both lists get the same 5,000 generated entries without any folder being opened.
    recordingList = makeEntries(5000);
    displayedRecordingList = recordingList;

    QElapsedTimer timer;
    timer.start();
    player.reloadTableData();
    const qint64 reloadNs = timer.nsecsElapsed();
    ASSERT_EQ(player.recordingTableModel()->rowCount(), 5000);

    timer.restart();
    // grab() forces the viewport to paint, and that first paint is timed.
    table->viewport()->grab();
    const qint64 firstPaintNs = timer.nsecsElapsed();

    // Page by page to the end, painting each page.
    QScrollBar* bar = table->verticalScrollBar();
    timer.restart();
    int pages = 0;
    // Steps from 0 by one page at a time while the value stays within the maximum. The first page,
    // at 0, is counted too.
    for (int value = 0; value <= bar->maximum(); value += bar->pageStep()) {
        bar->setValue(value);
        table->viewport()->grab();
        ++pages;
    }
    const qint64 scrollNs = timer.nsecsElapsed();

    timer.restart();
    // Marking the last row, scrolling to it and painting it are timed together.
    player.markTableRow(4999, kOrange);
    table->scrollTo(player.recordingTableModel()->index(4999, 0));
    table->viewport()->grab();
    const qint64 markNs = timer.nsecsElapsed();

    // For comparison: the same rows as 20,000 items of a QStandardItemModel.
    timer.restart();
    // 5,000 rows of four items each make 20,000 QStandardItem objects, and the model takes
    // ownership of them.
    QStandardItemModel items(0, 4);
    for (const orvoTableModel& entry : std::as_const(recordingList))
        items.appendRow({new QStandardItem(entry.row.Date), new QStandardItem(entry.row.Time),
                         new QStandardItem(entry.row.Channel), new QStandardItem(entry.row.location)});
    const qint64 itemsNs = timer.nsecsElapsed();

    // The times are only printed and recorded; no limit is asserted. std::max(1, pages) keeps the
    // per-page division from dividing by zero.
    std::cout << "[ table    ] 5000 rows: reload " << reloadNs / 1000 << " us, first paint "
              << firstPaintNs / 1000 << " us, " << pages << " pages scrolled and painted in "
              << scrollNs / 1000000 << " ms (" << scrollNs / std::max(1, pages) / 1000
              << " us a page), mark and scroll to the end " << markNs / 1000 << " us; item model fill "
              << itemsNs / 1000 << " us" << std::endl;
    // RecordProperty adds the values to the test's XML report.
    RecordProperty("reload_us", int(reloadNs / 1000));
    RecordProperty("page_us", int(scrollNs / std::max(1, pages) / 1000));
    resetPlayerState();
}
