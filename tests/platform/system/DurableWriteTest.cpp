// What is called done is on the disk: a file flushed before its rename and its
// folder after, an unpacking flushed after its last rename (or put back), and
// one cut off between its renames undone by the next.

#include "common/FlushRecorder.h"
#include "common/ZipArchives.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace ziptest;
using flushtest::FlushRecorder;
using Kind = DiskFlush::Kind;
using F = UnzipResult::Failure;

// Each flush is recorded as its kind, its name and the content of shot.jpg at that moment. So
// "file <temporary> | old" proves the temporary was flushed before the rename, and "folder … |
// new" proves the folder was flushed after it.
TEST(DurableWrite, AFileIsFlushedBeforeItsRenameAndItsFolderAfter) {
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/shot.jpg");
    const QString file = QStringLiteral("file <temporary> | old");
    const QString folder = QStringLiteral("folder %1 | new").arg(QFileInfo(temp.path()).fileName());
    const struct {
        const char* name;
        bool durable;
        std::optional<Kind> failing;
        bool cancelled;
        int error;
        QStringList calls;
    } rows[] = {
        {"durable", true, {}, false, 0, {file, folder}},
        {"not durable", false, {}, false, 0, {}},
        {"the file's flush fails", true, Kind::File, false, EIO, {file}},
        // Under its name, but not known to be on the disk: a failure all the same.
        {"the folder's flush fails", true, Kind::Folder, false, EIO, {file, folder}},
        {"cancelled by the end of the flush", true, {}, true, ECANCELED, {file}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same old file, so the rows do not depend on one another.
        writeFile(path, "old");
        FlushRecorder recorder([&] { return QString::fromLatin1(readAll(path)); });
        // Setting failing makes the flush of that kind fail with EIO, as the rows expect.
        recorder.failing = row.failing;
        PartialFile partial(path);
        ASSERT_TRUE(partial.write("new"));
        const std::atomic<bool> cancelled{row.cancelled};
        // commit returns true only when error() is 0. A set cancelled flag ends the commit after
        // the file's flush and before the rename, with ECANCELED.
        EXPECT_EQ(partial.commit(row.durable, &cancelled), row.error == 0);
        EXPECT_EQ(partial.error(), row.error);
        EXPECT_EQ(recorder.calls(), row.calls);
        // A single recorded flush means the rename never ran, so the old content stays. Once
        // renamed, the file holds new, even when the folder's flush then fails.
        EXPECT_EQ(readAll(path), row.calls.size() == 1 ? "old" : "new");
        // Whatever the outcome, no temporary file is left beside shot.jpg.
        EXPECT_EQ(tree(temp.path()), QStringList{QStringLiteral("shot.jpg")});
    }
}

// The recorder reads ver.txt at each flush, so the listed contents show the order. The journal and
// folders are flushed while the card still holds old, and the file system is flushed once the new
// files are in place.
TEST(DurableWrite, AnUnpackingIsOnTheCardWhenItEndsOrTheCardIsAsItWas) {
    QTemporaryDir temp;
    const QString root = temp.path() + QStringLiteral("/card");
    const QString archive = temp.path() + QStringLiteral("/package.zip");
    ASSERT_TRUE(writeZip(archive, {{"ver.txt", "new"}, {"FW.bin", "fw"}}));
    // The journal is on the disk before the first rename, the card after the last; then the
    // journal goes, or the old files come back and that is flushed.
    const QStringList flushed{"file journal | old", "folder <unpacking> | old", "folder card | old",
                              "file system card | new"};
    const struct {
        const char* name;
        bool failing;
        bool cancel;
        F failure;
        QString last;
    } rows[] = {
        {"flushed", false, false, F::None, "folder <unpacking> | new"},
        {"the card's flush fails", true, false, F::CannotWrite, "file system card | old"},
        {"cancelled during the card's flush", false, true, F::Cancelled, "file system card | old"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QDir(root).removeRecursively();
        writeFile(root + QStringLiteral("/ver.txt"), "old");
        std::atomic<bool> cancelled{false};
        // Cancellation is raised from inside the first flush that sees the new version, which is
        // the card's file system flush.
        FlushRecorder recorder([&] {
            const QByteArray version = readAll(root + QStringLiteral("/ver.txt"));
            cancelled = row.cancel && version == "new";
            return QString::fromLatin1(version);
        });
        if (row.failing)
            recorder.failing = Kind::FileSystem;
        UnzipOptions options;
        options.cancelled = &cancelled;
        const UnzipResult result = unzipArchive(archive, root, options);
        EXPECT_EQ(int(result.failure), int(row.failure)) << result.error.toStdString();
        EXPECT_EQ(result.systemError, row.failing ? EIO : 0);
        // On success, the last flush sees new in place. When the card's flush fails or is
        // cancelled, the old files are put back and the file system is flushed again, seeing old.
        EXPECT_EQ(recorder.calls(), flushed + QStringList{row.last});
        const QStringList unpacked{"FW.bin", "ver.txt"};
        // Only a completed unpacking leaves FW.bin; otherwise the card is back to its single old
        // file.
        EXPECT_EQ(tree(root), row.failure == F::None ? unpacked : QStringList{"ver.txt"});
    }
}

// An unpacking stopped after any of its renames is reported as cancelled. Both unzipRecover and
// the next unzipArchive must first undo it, restoring the card's old items and contents.
TEST(DurableWrite, AnUnpackingCutOffBetweenItsRenamesIsUndoneFirst) {
    QTemporaryDir temp;
    const QString root = temp.path() + QStringLiteral("/card");
    const QString package = temp.path() + QStringLiteral("/package.zip");
    const QString other = temp.path() + QStringLiteral("/other.zip");
    ASSERT_TRUE(
        writeZip(package, {{"ver.txt", "new"}, {"FW.bin", "new"}, {"data/a", "new"}, {"sc/b", "new"}}));
    ASSERT_TRUE(writeZip(other, {{"speedcam_k.bin", "sc"}}));
    const QStringList card{"FW.bin", "data", "data/old", "ver.txt"};
    // Six renames: two for each file kept aside, one for each new item; cut off after each.
    for (std::size_t stop = 1; stop <= 6; ++stop) {
        for (const bool byRecovery : {false, true}) {
            SCOPED_TRACE(std::to_string(stop) + (byRecovery ? " renames, then a recovery" : " renames"));
            QDir(root).removeRecursively();
            for (const char* file : {"/ver.txt", "/FW.bin", "/data/old"})
                writeFile(root + QLatin1String(file), "old");
            UnzipOptions options;
            // The callback gets the count of renames done so far and stops the unpacking when that
            // count reaches stop.
            options.interruptAfterRename = [stop](std::size_t done) { return done == stop; };
            EXPECT_EQ(int(unzipArchive(package, root, options).failure), int(F::Cancelled));
            EXPECT_EQ(byRecovery ? unzipRecover(root) : int(unzipArchive(other, root).failure), 0);
            QStringList expected = card;
            // The other archive's single file appears in its sorted place, while data/a and sc/b
            // from the cut-off package never remain.
            if (!byRecovery)
                expected.insert(3, QStringLiteral("speedcam_k.bin"));
            EXPECT_EQ(tree(root), expected);
            // Joining both files' contents checks that each of them holds old again.
            EXPECT_EQ(readAll(root + QStringLiteral("/ver.txt")) + readAll(root + QStringLiteral("/FW.bin")),
                      "oldold");
        }
    }
}
