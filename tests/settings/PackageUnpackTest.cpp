// A card package unpacked off the main thread, whole or cancelled.

#include "SettingsTestSupport.h"

#include "common/FlushRecorder.h"
#include "settings/PackageUnpack.h"

#include <QPointer>
#include <QTemporaryDir>

#include <optional>

using namespace looptest;
using namespace settingstest;
using ziptest::noise;
using ziptest::tree;

TEST(PackageUnpackTest, APackageUnpacksOffTheMainThreadAndACancelLeavesNothing) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path() + QStringLiteral("/card");
    const QString archive = root + QStringLiteral("/firmware.zip");
    const QByteArray firmware = noise(16 * 1024 * 1024, 3);
    const struct {
        const char* name;
        bool cancel;
        QStringList after;
        bool duringFlush = false;
    } cases[] = {
        {"unpacked", false, {QStringLiteral("FW.bin"), QStringLiteral("ver.txt")}},
        {"cancelled at once", true, {QStringLiteral("ver.txt")}},
        {"cancelled during the card's flush, the screen gone", true, {QStringLiteral("ver.txt")}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's output so that tree(root) compares only the files this case
        // leaves behind.
        QDir(root).removeRecursively();
        writeFile(root + QStringLiteral("/ver.txt"), "old");
        ASSERT_TRUE(writeZip(archive, {{"FW.bin", firmware}}));
        flushtest::FlushRecorder flushes;
        // Holding the file-system flush blocks the unpack inside it, and flushes.waiting then
        // shows that the thread has got that far.
        if (c.duringFlush)
            flushes.held = DiskFlush::Kind::FileSystem;
        QList<qint64> reports;
        std::optional<UnzipResult> result;
        // Held in a QPointer, so after the early delete in the flush case the final delete at the
        // bottom sees null and does nothing.
        QPointer<PackageUnpack> unpack = new PackageUnpack(
            archive, root, [&](qint64 written, qint64) { reports.append(written); },
            [&](const UnzipResult& r, const QString& removalError) {
                result = r;
                // The test expects any removal during the unpack to report no error.
                EXPECT_TRUE(removalError.isEmpty());
            },
            nullptr);
        // The constructor returns while the thread works.
        EXPECT_FALSE(result);
        if (c.cancel) {
            // Were the thread waited for here, the held flush would never end.
            ASSERT_TRUE(!c.duringFlush || waitUntil([&] { return flushes.waiting > 0; }, 30000));
            unpack->cancel();
            // cancel() returns with the unpack marked finished even though its thread may still be
            // removing files.
            EXPECT_TRUE(unpack->isFinished());
            if (c.duringFlush)
                delete unpack;
            flushes.release();
        } else {
            EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 30000));
            ASSERT_TRUE(result);
            EXPECT_TRUE(result->succeeded()) << result->error.toStdString();
            ASSERT_FALSE(reports.isEmpty());
            // The last progress report must equal the full firmware size.
            EXPECT_EQ(reports.last(), firmware.size());
        }
        // A cancel returns at once; the unpacking's thread then cleans up.
        EXPECT_TRUE(waitUntil([&] { return tree(root) == c.after; }, 30000));
        // A cancelled unpack never calls its completion callback.
        EXPECT_EQ(result.has_value(), !c.cancel);
        delete unpack;
    }
}
