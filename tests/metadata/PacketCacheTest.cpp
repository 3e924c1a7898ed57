// The per-file metadata cache filled by getUserData and read by packetModelForURL.

#include "metadata/PacketCache.h"
#include "MetadataPrinters.h"
#include "MetadataTestFiles.h"
#include "metadata/FFmpeg.h"

#include <gtest/gtest.h>

namespace {

// packetCache is global. Clearing it in both SetUp and TearDown makes each test start empty and
// leave nothing behind. reader is the FFmpeg instance handed to every getUserData call.
class PacketCacheTest : public testing::Test {
protected:
    void SetUp() override { packetCache.clear(); }
    void TearDown() override { packetCache.clear(); }
    FFmpeg reader;
};

// Builds the packet expected for one fix: the accelerometer x, y and z, then speed, lat and lng as
// floats, then 1 and 1. MissingBoxLeavesItsFieldsNone checks gps_dir_lati and gps_dir_longi
// against these same 1 values.
OrvoVideoPacket packetOf(const samplegen::Fix& fix, const samplegen::Accel& accel) {
    return {accel.x, accel.y, accel.z, float(fix.speedKmh), float(fix.lat), float(fix.lng), 1, 1};
}

} // namespace

TEST_F(PacketCacheTest, CachesEveryLayoutOnce) {
    const struct {
        samplegen::Layout layout;
        const char* file;
    } cases[] = {
        {samplegen::Layout::DataTrack, "cache_datatrack.mp4"},
        {samplegen::Layout::Boxes, "cache_boxes.mp4"},
        {samplegen::Layout::Avi, "cache_avi.avi"},
    };
    // Each layout adds exactly one cache entry, so three files leave three entries.
    for (const auto& c : cases) {
        const testfiles::Recording rec = testfiles::write(c.file, testfiles::smallRecording(c.layout));
        getUserData(rec.path, reader);
        const std::optional<orvoPacketModel> model = packetModelForURL(QUrl::fromLocalFile(rec.path));
        ASSERT_TRUE(model) << c.file;
        // The cached name is the path string passed to getUserData.
        EXPECT_EQ(model->name, rec.path);
        ASSERT_EQ(model->packet.size(), qsizetype(rec.drive.fixes.size())) << c.file;
        for (qsizetype i = 0; i < model->packet.size(); ++i)
            EXPECT_EQ(model->packet[i],
                      packetOf(rec.drive.fixes[std::size_t(i)], rec.drive.accel[std::size_t(i)]))
                << c.file << " packet " << i;
    }
    EXPECT_EQ(packetCache.size(), 3);
}

TEST_F(PacketCacheTest, SameFileTwiceParsesOnce) {
    const testfiles::Recording first =
        testfiles::write("cache_twice.avi", testfiles::smallRecording(samplegen::Layout::Avi, 1));
    getUserData(first.path, reader);
    ASSERT_EQ(packetCache.size(), 1);
    // This is a copy, so the later comparison is against the data from the first parse.
    const orvoPacketModel cached = packetCache.front();

    // The file changes on disk; a second play must not parse it again.
    samplegen::RecordingOptions other = testfiles::smallRecording(samplegen::Layout::Avi, 7);
    other.seconds = 6;
    // The same path now holds a six-second recording. Because the path is already cached,
    // getUserData keeps the old entry.
    testfiles::write("cache_twice.avi", other);
    getUserData(first.path, reader);
    ASSERT_EQ(packetCache.size(), 1);
    EXPECT_EQ(packetCache.front(), cached);

    // Once the cache is emptied the file is parsed again.
    packetCache.clear();
    getUserData(first.path, reader);
    ASSERT_EQ(packetCache.size(), 1);
    // Once the cache is cleared, the new file is parsed, giving 6 packets.
    EXPECT_EQ(packetCache.front().packet.size(), 6);
}

TEST_F(PacketCacheTest, NoEntryForFilesNoParserReads) {
    const QString missing = QString::fromStdString((testfiles::dir() / "cache_missing.mp4").string());
    const QString garbage = QString::fromStdString((testfiles::dir() / "cache_garbage.avi").string());
    {
        // The garbage file is 1000 bytes of x, which no parser accepts.
        std::ofstream out(garbage.toStdString(), std::ios::binary | std::ios::trunc);
        out << std::string(1000, 'x');
    }
    // A missing file, the garbage file, an empty path and a relative path each leave the cache
    // empty and find no model.
    for (const QString& path : {missing, garbage, QString(), QStringLiteral("relative/none.avi")}) {
        getUserData(path, reader);
        EXPECT_TRUE(packetCache.isEmpty()) << path.toStdString();
        EXPECT_FALSE(packetModelForURL(QUrl::fromLocalFile(path))) << path.toStdString();
    }
    // An AVI named in upper case, as FAT cards show it, is read like any other.
    const testfiles::Recording upper =
        testfiles::write("cache_upper.AVI", testfiles::smallRecording(samplegen::Layout::Avi));
    getUserData(upper.path, reader);
    const std::optional<orvoPacketModel> model = packetModelForURL(QUrl::fromLocalFile(upper.path));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->packet.size(), qsizetype(upper.drive.fixes.size()));
}

TEST_F(PacketCacheTest, MissingBoxLeavesItsFieldsNone) {
    const testfiles::Recording gpsOnly =
        testfiles::write("cache_gpsr_only.mp4", testfiles::smallRecording(samplegen::Layout::Boxes));
    testfiles::renameBox(gpsOnly.path, "SENS", "free");
    getUserData(gpsOnly.path, reader);
    const std::optional<orvoPacketModel> model = packetModelForURL(QUrl::fromLocalFile(gpsOnly.path));
    ASSERT_TRUE(model);
    ASSERT_EQ(model->packet.size(), qsizetype(gpsOnly.drive.fixes.size()));
    for (const OrvoVideoPacket& p : model->packet) {
        // Without SENS, every sensor field is zero while all GPS fields are set.
        EXPECT_FALSE(p.gsensor_x || p.gsensor_y || p.gsensor_z);
        EXPECT_TRUE(p.gps_speed && p.gps_latitude && p.gps_longitude);
        EXPECT_EQ(p.gps_dir_lati, 1u);
        EXPECT_EQ(p.gps_dir_longi, 1u);
    }
}

TEST_F(PacketCacheTest, LookupComparesThePathAsText) {
    // These entries are appended directly, with no parsing. The lookup matches the path text
    // exactly: the space and # survive the QUrl round trip, while a change of case or a trailing
    // slash finds nothing.
    packetCache.append({QStringLiteral("/cards/a b#1.avi"), {}});
    packetCache.append({QStringLiteral("/cards/x.avi"), {OrvoVideoPacket{}}});
    packetCache.append({QStringLiteral("/cards/x.avi"), {}}); // never reached: the first entry wins
    EXPECT_TRUE(packetModelForURL(QUrl::fromLocalFile(QStringLiteral("/cards/a b#1.avi"))));
    const auto x = packetModelForURL(QUrl::fromLocalFile(QStringLiteral("/cards/x.avi")));
    ASSERT_TRUE(x);
    EXPECT_EQ(x->packet.size(), 1);
    EXPECT_FALSE(packetModelForURL(QUrl::fromLocalFile(QStringLiteral("/cards/X.avi"))));
    EXPECT_FALSE(packetModelForURL(QUrl::fromLocalFile(QStringLiteral("/cards/x.avi/"))));
    // An empty URL matches no entry.
    EXPECT_FALSE(packetModelForURL(QUrl()));
}
