/*
 * Tests parser creation, parser selection and reading of the first GPS fix against MP4 files that
 * are built byte by byte in memory and written to a temporary folder. CreateParser maps a type
 * number to a parser. ParserManager holds one parser per slot, ParseData reports the slot it
 * selected, and the accessors then hand out that parser's GPS and sensor arrays. Well-formed files
 * check which slot wins and what record 0 holds. Damaged files (cut tables, lying box sizes, deep
 * nesting, negative lengths) check that parsing still returns and leaves counts and pointers
 * consistent. Recordings from the sample generator check that every written fix and acceleration
 * reads back.
 */
#include "metadata/ParserManager.h"
#include "metadata/AmbaParser.h"
#include "metadata/AviSimpleParser.h"
#include "metadata/CMovieOldParser.h"
#include "metadata/ParserFactory.h"

#include "Mp4Builder.h"
#include "samplegen/SampleGen.h"

#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace mp4;

namespace {

// The position 3723.1234,N / 12701.5678,E is in degrees and minutes, and kLat and kLng convert it:
// for example, 37 + 23.1234 / 60 ≈ 37.38539 degrees.
constexpr const char* kRmc = "$GPRMC,120000,A,3723.1234,N,12701.5678,E,10.0,90.0,010120,,,A*6A";
const double kLat = 37 + 23.1234 / 60;
const double kLng = 127 + 1.5678 / 60;

// Holds two GPSR entries: a valid fix with position, speed and course but no date, and one with
// status V and no further fields. The selection cases expect two records from it.
Bytes gpsrBox() {
    return box("GPSR",
               cat({gpsrEntry("$GPRMC,1,A,3723.1234,N,12701.5678,E,10.0,90.0"), gpsrEntry("$GPRMC,2,V")}));
}

// Holds two sensor triples, as many as gpsrBox has entries.
Bytes sensBox() {
    return box("SENS", cat({sensTriple(1, 2, 3), sensTriple(4, 5, 6)}));
}

// A data-track recording with two samples, each pairing a comma-separated triple with the same
// sentence kRmc; selection expects slot 3 with two records.
Bytes ambaRecording() {
    return ambaFile(30, {ambaSample("0.1,0.2,0.3", kRmc), ambaSample("0.4,0.5,0.6", kRmc)});
}

// Position of the header of the last box of the given type.
size_t lastBox(const Bytes& bytes, const char* type) {
    // Scans backwards so the last match wins. The type sits 4 bytes after the box's size field,
    // hence i - 4, and the scan stops at 4 so that subtraction stays in range.
    for (size_t i = bytes.size() - 4; i >= 4; --i) {
        if (std::memcmp(bytes.data() + i, type, 4) == 0)
            return i - 4;
    }
    // Records a non-fatal failure and returns 0, so the case list can still be built.
    ADD_FAILURE() << "no " << type << " box";
    return 0;
}

// Takes the bytes by value, so each call returns a new copy with the 4 big-endian bytes at `at`
// replaced. Calls can nest, as in StcoFewerOffsets, which rewrites both the box size and the entry
// count.
Bytes patched(Bytes bytes, size_t at, uint32_t value) {
    const Bytes v = be32(value);
    std::copy(v.begin(), v.end(), bytes.begin() + std::ptrdiff_t(at));
    return bytes;
}

// Keeps at most `size` bytes; a size past the end returns the whole input.
Bytes cut(const Bytes& bytes, size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + std::ptrdiff_t(std::min(size, bytes.size())));
}

// Wraps inner in depth moov boxes, each one inside the last. The broken cases expect depth 8 to
// still select slot 0 and depth 40 to select nothing.
Bytes nested(int depth, const Bytes& inner) {
    Bytes out = inner;
    for (int i = 0; i < depth; ++i)
        out = box("moov", out);
    return out;
}

// The members every parser leaves consistent, whatever the file held.
void expectConsistent(const ISimpleParser& parser) {
    EXPECT_GE(parser.m_nGpsData, 0);
    EXPECT_GE(parser.m_nGpsRaw, 0);
    EXPECT_GE(parser.m_nSensorData, 0);
    // A pointer is set exactly when its count is positive, so an empty result is a null pointer
    // with count 0.
    EXPECT_EQ(parser.m_pGpsData != nullptr, parser.m_nGpsData > 0);
    EXPECT_EQ(parser.m_pGpsRaw != nullptr, parser.m_nGpsRaw > 0);
    // The sample list handed out has one entry per fix: every one must be readable.
    double sum = 0;
    // The sensor array is indexed up to m_nGpsData rather than m_nSensorData because it is read
    // per fix. The sum only makes each read happen and is then discarded.
    for (int i = 0; parser.m_pSensorData != nullptr && i < parser.m_nGpsData; ++i)
        sum += parser.m_pSensorData[i].x;
    for (int i = 0; i < parser.m_nGpsData; ++i)
        sum += parser.m_pGpsData[i].latitude;
    (void)sum;
}

} // namespace

// Type numbers 0, 1 and 3 give the three parser classes, each built with the given flag, no frames
// and no GPS array. Any other number, including 2, gives null.
TEST(ParserManagerTest, CreateParserByType) {
    for (bool firstPacketBreak : {false, true}) {
        std::unique_ptr<ISimpleParser> movieOld(CreateParser(0, firstPacketBreak));
        std::unique_ptr<ISimpleParser> avi(CreateParser(1, firstPacketBreak));
        std::unique_ptr<ISimpleParser> amba(CreateParser(3, firstPacketBreak));
        EXPECT_NE(dynamic_cast<CMovieOldParser*>(movieOld.get()), nullptr);
        EXPECT_NE(dynamic_cast<AviSimpleParser*>(avi.get()), nullptr);
        EXPECT_NE(dynamic_cast<AmbaParser*>(amba.get()), nullptr);
        for (const auto* parser : {movieOld.get(), avi.get(), amba.get()}) {
            EXPECT_EQ(parser->m_bFirstPacketBreak, firstPacketBreak);
            EXPECT_EQ(parser->m_nFrameCount, 0);
            EXPECT_EQ(parser->m_pGpsData, nullptr);
        }
        for (int type : {-1, 2, 4, 100})
            EXPECT_EQ(CreateParser(type, firstPacketBreak), nullptr) << type;
    }
    // The manager fills one slot per type number, so slot 2 stays empty and nothing is selected
    // before a parse.
    ParserManager manager(false);
    EXPECT_NE(manager.parsers[0], nullptr);
    EXPECT_NE(manager.parsers[1], nullptr);
    EXPECT_EQ(manager.parsers[2], nullptr);
    EXPECT_NE(manager.parsers[3], nullptr);
    EXPECT_EQ(manager.selected, -1);
    EXPECT_EQ(manager.GetSelectedParser(), nullptr);
}

namespace {

// One file and what ParserManager should report for it, checked with both values of the
// first-packet flag.
struct SelectionCase {
    const char* name;
    Bytes file;
    int slot;         // expected selection, -1 for none
    int gpsCount;     // expected m_nGpsData of the selection
    bool sensorArray; // whether a sensor list is handed out
    GpsRecord first;  // expected record 0 (when gpsCount > 0)
};

// The expected fix for kRmc or for gpsrBox's first entry. Speed 18.52 is 10.0 knots times 1.852.
// Only the box layout is expected to fill the hemisphere letters and the course.
GpsRecord rmcFix(bool withHemispheres, double course) {
    GpsRecord r{};
    r.status = 'A';
    r.isRmc = true;
    r.latitude = kLat;
    r.longitude = kLng;
    r.speed = 18.52;
    r.course = course;
    if (withHemispheres) {
        r.latHemisphere = 'N';
        r.lngHemisphere = 'E';
    }
    return r;
}

std::vector<SelectionCase> selectionCases() {
    const Bytes both = cat({gpsrBox(), sensBox()});
    // NotMp4 shows that even a RIFF/AVI header selects nothing through ParseData. SensorBoxOnly
    // shows that a sensor box alone still selects slot 0, with zero fixes and no sensor array.
    // BothLayoutsEmptyGpsr shows that an empty GPSR box lets the data-track parser in slot 3 win.
    return {
        {"NotMp4", text("RIFF....AVI LIST"), -1, 0, false, {}},
        {"EmptyFile", {}, -1, 0, false, {}},
        {"VideoOnly", movieOldFile(30, {}), -1, 0, false, {}},
        {"DataTrack", ambaRecording(), 3, 2, true, rmcFix(false, 0)},
        // Samples without their head leave zero records, yet frames and data make the selection.
        {"DataTrackWithoutSampleHeads", ambaFile(30, {Bytes(40, 'x'), Bytes(40, 'y')}), 3, 2, true, {}},
        {"GpsAndSensorBoxes", movieOldFile(30, both), 0, 2, true, rmcFix(true, 90)},
        {"GpsBoxOnly", movieOldFile(30, gpsrBox()), 0, 2, false, rmcFix(true, 90)},
        {"SensorBoxOnly", movieOldFile(30, sensBox()), 0, 0, false, {}},
        // Both layouts: the box parser is tried first and wins when it finds frames and data.
        {"BothLayoutsBoxesFirst", ambaFile(30, {ambaSample("0.1,0.2,0.3", kRmc)}, box("udta", both), true), 0,
         2, true, rmcFix(true, 90)},
        // Its walk ends at the data track's "nmhd": boxes after the tracks stay unseen.
        {"BothLayoutsBoxesAfterTracks", ambaFile(30, {ambaSample("0.1,0.2,0.3", kRmc)}, box("udta", both)), 3,
         1, true, rmcFix(false, 0)},
        {"BothLayoutsEmptyGpsr", ambaFile(30, {ambaSample("0.1,0.2,0.3", kRmc)}, box("GPSR"), true), 3, 1,
         true, rmcFix(false, 0)},
    };
}

class SelectionTest : public ::testing::TestWithParam<SelectionCase> {};

} // namespace

// For each flag, the selection, both counts, the identity of the arrays across both accessor
// pairs, record 0 and the result of GetFirstGpsRecord must all match the case.
TEST_P(SelectionTest, SelectsFirstParserWithFramesAndData) {
    const SelectionCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.write("recording.mp4", c.file);
    for (bool firstPacketBreak : {false, true}) {
        SCOPED_TRACE(firstPacketBreak ? "firstPacketBreak" : "all samples");
        ParserManager manager(firstPacketBreak);
        EXPECT_EQ(manager.ParseData(path.c_str()), c.slot);
        EXPECT_EQ(manager.selected, c.slot);
        int gpsCount = -1;
        int sensorCount = -1;
        const GpsRecord* records = manager.GetGpsRecords(gpsCount);
        const SensorRecord* samples = manager.GetSensorRecords(sensorCount);
        EXPECT_EQ(gpsCount, c.gpsCount);
        // sensorCount follows gpsCount whenever a parser was selected, even when no sensor array
        // is handed out (as in GpsBoxOnly), and is 0 otherwise.
        EXPECT_EQ(sensorCount, c.slot < 0 ? 0 : c.gpsCount) << "one sample per fix";
        EXPECT_EQ(samples != nullptr, c.sensorArray);
        EXPECT_EQ(manager.GetSensorArray(), samples);
        EXPECT_EQ(manager.GetGpsArray(), records);
        if (c.gpsCount > 0) {
            ASSERT_NE(records, nullptr);
            EXPECT_TRUE(sameGps(records[0], c.first));
        }
        // Every parser, not only the selected one, must be left consistent after the manager has
        // tried them.
        for (const ISimpleParser* parser : manager.parsers) {
            if (parser != nullptr)
                expectConsistent(*parser);
        }
        GpsRecord first{};
        // GetFirstGpsRecord opens the file by path on its own and must report true exactly when
        // the case expects fixes.
        EXPECT_EQ(GetFirstGpsRecord(path.c_str(), first), c.gpsCount > 0);
        if (c.gpsCount > 0) {
            EXPECT_TRUE(sameGps(first, c.first));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SelectionTest, ::testing::ValuesIn(selectionCases()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A failed parse leaves selected at its old value but clears the parsers, so the accessors then
// return null with count 0.
TEST(ParserManagerTest, FailedParseKeepsSelection) {
    TempFolder folder;
    const std::string good = folder.write("good.mp4", ambaRecording());
    const std::string bad = folder.write("bad.mp4", text("not a recording"));
    ParserManager manager(false);
    ASSERT_EQ(manager.ParseData(good.c_str()), 3);
    EXPECT_EQ(manager.ParseData(bad.c_str()), -1);
    EXPECT_EQ(manager.selected, 3);
    int count = -1;
    EXPECT_EQ(manager.GetGpsRecords(count), nullptr) << "the parsers were cleared";
    EXPECT_EQ(count, 0);
    // A missing path and a folder both fail the parse with -1.
    EXPECT_EQ(manager.ParseData((folder.path() / "missing.mp4").c_str()), -1);
    EXPECT_EQ(manager.ParseData(folder.path().c_str()), -1) << "a folder is not a recording";
    const std::string pipe = (folder.path() / "pipe.mp4").string();
    // Opening a FIFO for reading blocks until a writer opens it, and none ever does here. A parse
    // that opened it would hang the test, so -1 shows the pipe is refused first.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_EQ(manager.ParseData(pipe.c_str()), -1) << "a pipe is refused, not waited on";
}

// The first sample carries no sentence. GetFirstGpsRecord still succeeds and overwrites the preset
// latitude 5 with an all-zero record, instead of moving on to the second sample's fix.
TEST(ParserManagerTest, FirstGpsRecordWithoutSentenceIsOrigin) {
    TempFolder folder;
    const std::string path = folder.write(
        "nogps.mp4", ambaFile(30, {ambaSample("0.1,0.2,0.3", nullptr), ambaSample("1,2,3", kRmc)}));
    GpsRecord first{};
    first.latitude = 5;
    ASSERT_TRUE(GetFirstGpsRecord(path.c_str(), first));
    EXPECT_TRUE(sameGps(first, GpsRecord{}));
}

namespace {

struct BrokenCase {
    const char* name;
    Bytes file;
    int slot; // the selection ParserManager makes, -1 for none
};

// Each case damages one field of a known-good file, following the ISO base media box layout. Every
// box has 8 header bytes. In stco, the count is at +12 and the offsets start at +16. In stsz, the
// sample count is at +16 and the per-sample sizes start at +20.
std::vector<BrokenCase> brokenCases() {
    const Bytes amba = ambaRecording();
    const size_t dataStco = lastBox(amba, "stco");
    const size_t dataStsz = lastBox(amba, "stsz");
    const size_t moov = lastBox(amba, "moov");
    const Bytes movieOld = movieOldFile(30, cat({gpsrBox(), sensBox()}));
    const Bytes tail = cat({box("moov", cat({videoTrak(30), gpsrBox()}))});
    // A valid sentence start padded to more than a million characters.
    std::string longSentence = "$GPRMC,1,A,3723.1234,N,12701.5678,E,10.0,90.0,";
    longSentence.append(1100000, '9');
    // StcoFewerOffsets sets box size 20 and count 1, so only the first offset remains.
    // SampleBackToMoov points the second sample at the moov box and gives it size 0. HugeBoxSize,
    // Size64Of1 and Size64Huge put a free box with an impossible size ahead of tail, so the walk
    // never reaches the moov. Size64Cut announces a 64-bit size (32-bit size 1) and then ends
    // after 4 of its 8 bytes.
    return {
        {"TruncatedStco", cut(amba, dataStco + 12), 3},
        {"StcoFewerOffsets", patched(patched(amba, dataStco, 20), dataStco + 12, 1), 3},
        {"StcoOffsetPastEnd", patched(amba, dataStco + 16, 0xFFFFFF00u), 3},
        {"StcoOffsetsPastBox", patched(amba, dataStco, 0x7FFFFFFFu), 3},
        {"StcoTooSmall", patched(amba, dataStco, 8), 3},
        {"StszCountHuge", patched(amba, dataStsz + 16, 0x7FFFFFFFu), 3},
        {"StszCountNegative", patched(amba, dataStsz + 16, 0xFFFFFFFFu), -1},
        {"StszTooSmall", patched(amba, dataStsz, 16), -1},
        {"SampleSizeHuge", patched(amba, dataStsz + 20, 0xFFFFFFFFu), 3},
        {"SampleBackToMoov", patched(patched(amba, dataStco + 20, uint32_t(moov)), dataStsz + 24, 0), 3},
        {"TruncatedSamples", cut(amba, amba.size() - 10), 3},
        {"HugeBoxSize", cat({ftyp(), rawBox(0xFFFFFFF0u, "free"), tail}), -1},
        {"Size64Of1", cat({ftyp(), largeBox(1, "free"), tail}), -1},
        {"Size64Huge", cat({ftyp(), largeBox(0xFFFFFFFFFFFFFFF0ull, "free"), tail}), -1},
        {"Size64Cut", cat({ftyp(), be32(1), text("free"), be32(0)}), -1},
        {"BoxSizeBelow8", cat({ftyp(), rawBox(4, "free"), tail}), -1},
        {"BoxSizeZero", cat({ftyp(), rawBox(0, "moov"), tail}), -1},
        {"FtypSizeBelow8", cat({rawBox(7, "ftyp"), tail}), -1},
        {"HeaderCut", cut(movieOld, 4), -1},
        {"SelfNestedBox", nested(40, cat({videoTrak(30), gpsrBox()})), -1},
        {"NestedWithinLimit", nested(8, cat({videoTrak(30), gpsrBox()})), 0},
        {"HdlrTooSmall", patched(movieOld, lastBox(movieOld, "hdlr"), 12), -1},
        {"GpsrNegativeLength",
         movieOldFile(30, box("GPSR", cat({be32(0), le32(0x80000000u), text("$GPRMC")}))), -1},
        {"GpsrLengthPastPayload", movieOldFile(30, box("GPSR", cat({be32(0), le32(1000), text("$GPRMC")}))),
         -1},
        {"GpsrTruncated",
         cat({ftyp(), box("moov", videoTrak(30)), rawBox(0x10000000u, "GPSR", gpsrEntry(kRmc))}), -1},
        {"GpsrSize64Of1", cat({ftyp(), box("moov", videoTrak(30)), largeBox(1, "GPSR", gpsrEntry(kRmc))}),
         -1},
        {"GpsrOfZeros", movieOldFile(30, box("GPSR", zeros(4096))), -1},
        {"SensBeforeGpsr", movieOldFile(30, cat({sensBox(), gpsrBox()})), 0},
        {"SensShort", movieOldFile(30, cat({gpsrBox(), box("SENS", zeros(5))})), 0},
        {"SensTruncated",
         cat({ftyp(), box("moov", cat({videoTrak(30), gpsrBox()})), rawBox(0xFFFFFF00u, "SENS", zeros(30))}),
         0},
        {"SentenceLongerThanBuffer", movieOldFile(30, box("GPSR", gpsrEntry(longSentence))), 0},
    };
}

class BrokenMp4Test : public ::testing::TestWithParam<BrokenCase> {};

} // namespace

// A broken file makes the parsers find less or nothing, never read or write out of bounds.
TEST_P(BrokenMp4Test, ParsesSafely) {
    // Parsers of types 0 and 3 run directly must return 0 on every case, stay consistent, and
    // reset m_nGpsData on Clear. The manager must make the case's selection.
    const BrokenCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.write(std::string(c.name) + ".mp4", c.file);
    for (bool firstPacketBreak : {false, true}) {
        SCOPED_TRACE(firstPacketBreak ? "firstPacketBreak" : "all samples");
        for (int type : {0, 3}) {
            std::unique_ptr<ISimpleParser> parser(CreateParser(type, firstPacketBreak));
            EXPECT_EQ(parser->Parse(path.c_str()), 0);
            expectConsistent(*parser);
            parser->Clear();
            EXPECT_EQ(parser->m_nGpsData, 0);
        }
        ParserManager manager(firstPacketBreak);
        EXPECT_EQ(manager.ParseData(path.c_str()), c.slot);
        GpsRecord first{};
        // Its result is not checked; the call only has to return.
        GetFirstGpsRecord(path.c_str(), first);
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BrokenMp4Test, ::testing::ValuesIn(brokenCases()),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

namespace {

// A generator layout and the slot that should read it: 0 for boxes, 3 for a data track.
struct GeneratedCase {
    const char* name;
    samplegen::Layout layout;
    int slot;
};

class GeneratedRecordingTest : public ::testing::TestWithParam<GeneratedCase> {};

} // namespace

// A recording written by the sample generator reads back as the drive it was written with.
TEST_P(GeneratedRecordingTest, ReadsGeneratedDrive) {
    const GeneratedCase& c = GetParam();
    TempFolder folder;
    const std::string path = (folder.path() / "20241108-083000_F_N.mp4").string();
    samplegen::RecordingOptions options;
    options.layout = c.layout;
    // Three seconds at two samples per second. The drive returned by the generator lists the fixes
    // the parser must give back.
    options.seconds = 3;
    options.width = 128;
    options.height = 72;
    options.fps = 10;
    options.audio = false;
    options.samplesPerSecond = 2;
    options.seed = 7;
    samplegen::Drive drive;
    // A generator failure skips the test rather than failing it.
    try {
        drive = samplegen::writeRecording(path, options);
    } catch (const samplegen::SampleGenError& error) {
        GTEST_SKIP() << "no sample recording: " << error.what();
    }
    ASSERT_FALSE(drive.fixes.empty());
    // The checks below pair fix i with acceleration i, so both lists must have the same length.
    ASSERT_EQ(drive.fixes.size(), drive.accel.size());

    ParserManager manager(false);
    ASSERT_EQ(manager.ParseData(path.c_str()), c.slot);
    int gpsCount = 0;
    int sensorCount = 0;
    const GpsRecord* records = manager.GetGpsRecords(gpsCount);
    const SensorRecord* samples = manager.GetSensorRecords(sensorCount);
    ASSERT_EQ(gpsCount, int(drive.fixes.size()));
    ASSERT_EQ(sensorCount, gpsCount);
    ASSERT_NE(records, nullptr);
    ASSERT_NE(samples, nullptr);
    for (int i = 0; i < gpsCount; ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        const samplegen::Fix& fix = drive.fixes[size_t(i)];
        // Copying the read record and overwriting only the generated fields makes position and
        // speed compare exactly. The other fields compare against themselves, and the course is
        // checked only for the box layout.
        GpsRecord expected = records[i];
        expected.latitude = fix.lat;
        expected.longitude = fix.lng;
        expected.speed = fix.speedKmh;
        if (c.layout == samplegen::Layout::Boxes)
            expected.course = fix.course;
        EXPECT_TRUE(expected.isRmc);
        EXPECT_EQ(expected.status, 'A');
        EXPECT_TRUE(sameGps(records[i], expected));
        const samplegen::Accel& accel = drive.accel[size_t(i)];
        EXPECT_TRUE(sameSensor(samples[i], {accel.x, accel.y, accel.z}));
    }
    GpsRecord first{};
    ASSERT_TRUE(GetFirstGpsRecord(path.c_str(), first));
    // The file-level first fix must equal record 0 as read through the manager.
    EXPECT_TRUE(sameGps(first, records[0]));
}

INSTANTIATE_TEST_SUITE_P(Layouts, GeneratedRecordingTest,
                         ::testing::Values(GeneratedCase{"DataTrack", samplegen::Layout::DataTrack, 3},
                                           GeneratedCase{"Boxes", samplegen::Layout::Boxes, 0}),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
