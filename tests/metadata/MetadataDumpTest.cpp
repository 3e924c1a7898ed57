// The developer tool build/tools/metadata-dump, run as a program.

#include "MetadataTestFiles.h"
#include "metadata/DistrictTable.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

namespace {

// Result of one tool run. status stays -1 when popen fails or the child ends without exiting
// normally, for example by a signal. out holds everything the tool wrote to standard output.
struct DumpRun {
    int status = -1;
    std::string out;
};

// Wraps arg in single quotes for the shell. Each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's becomes 'it'\''s'. Paths with spaces or # therefore reach the tool as
// one argument.
std::string quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the tool with `args`, standard error discarded.
DumpRun runDump(const std::vector<std::string>& args) {
    // The tool path is quoted too, because the build folder may contain spaces.
    std::string command = quoted(std::string(KAVRIN_BINARY_DIR) + "/tools/metadata-dump");
    for (const std::string& arg : args)
        command += " " + quoted(arg);
    // Only standard output is captured, so messages on standard error never reach run.out.
    command += " 2>/dev/null";
    DumpRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    std::array<char, 4096> buffer;
    std::size_t n;
    // Reads until fread returns 0 (end of stream or error). Each chunk is appended with its real
    // length n, so a short last read adds no stray bytes.
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        run.out.append(buffer.data(), n);
    // pclose waits for the child and returns its wait status. The exit code is taken only when
    // WIFEXITED holds.
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

class MetadataDumpTest : public testing::Test {
protected:
    void SetUp() override {
        // A missing binary skips the test instead of failing it.
        if (!std::filesystem::exists(std::string(KAVRIN_BINARY_DIR) + "/tools/metadata-dump"))
            GTEST_SKIP() << "build/tools/metadata-dump is not built";
    }
};

std::string fields(float a, float b, float c) {
    char text[128];
    std::snprintf(text, sizeof text, "%.9g,%.9g,%.9g", double(a), double(b), double(c));
    return text;
}

} // namespace

TEST_F(MetadataDumpTest, PacketsAsCsv) {
    samplegen::RecordingOptions options = testfiles::smallRecording(samplegen::Layout::Avi);
    options.aviNmeaPositions = true;
    const testfiles::Recording rec = testfiles::write("dump_avi.avi", options);
    const DumpRun run = runDump({rec.path.toStdString()});
    EXPECT_EQ(run.status, 0);
    const QStringList lines = QString::fromStdString(run.out).split('\n', Qt::SkipEmptyParts);
    // One header line plus one line per fix. SkipEmptyParts drops the empty piece after the final
    // newline.
    ASSERT_EQ(lines.size(), qsizetype(rec.drive.fixes.size()) + 1) << run.out;
    EXPECT_EQ(lines[0], "index,speed,lat,lng,x,y,z");
    for (std::size_t i = 0; i < rec.drive.fixes.size(); ++i) {
        const samplegen::Fix& f = rec.drive.fixes[i];
        const samplegen::Accel& a = rec.drive.accel[i];
        // The expected row is the index, then speed, lat and lng converted to float, then the
        // accelerometer x, y and z.
        const std::string expected = std::to_string(i) + "," +
                                     fields(float(f.speedKmh), float(f.lat), float(f.lng)) + "," +
                                     fields(a.x, a.y, a.z);
        EXPECT_EQ(lines[qsizetype(i) + 1].toStdString(), expected);
        // The printed numbers read back as the same floats.
        const QStringList cells = lines[qsizetype(i) + 1].split(',');
        ASSERT_EQ(cells.size(), 7);
        // Reading lat back from its cell must give the identical float, not merely a close one.
        EXPECT_EQ(cells[2].toFloat(), float(f.lat));
    }
}

TEST_F(MetadataDumpTest, AbsentValuesAreEmptyFields) {
    const testfiles::Recording rec =
        testfiles::write("dump_gpsr_only.mp4", testfiles::smallRecording(samplegen::Layout::Boxes));
    // Renaming the SENS box to free hides the sensor data and leaves only the GPS entries.
    testfiles::renameBox(rec.path, "SENS", "free");
    const DumpRun run = runDump({rec.path.toStdString()});
    EXPECT_EQ(run.status, 0);
    const QStringList lines = QString::fromStdString(run.out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(rec.drive.fixes.size()) + 1);
    EXPECT_TRUE(lines[1].startsWith("0,")) << lines[1].toStdString();
    // The absent x, y and z values print as empty fields, so the row ends in three commas.
    EXPECT_TRUE(lines[1].endsWith(",,,")) << lines[1].toStdString();
}

TEST_F(MetadataDumpTest, UnreadableFileGivesHeaderAlone) {
    // For unreadable paths with either extension case, the tool exits 1 but still prints the
    // header.
    for (const std::string& path : {std::string("/nonexistent/x.mp4"), std::string("/nonexistent/X.AVI")}) {
        const DumpRun run = runDump({path});
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_EQ(run.out, "index,speed,lat,lng,x,y,z\n") << path;
    }
    // The same bytes under an upper-case extension are read.
    const testfiles::Recording upper =
        testfiles::write("dump_upper.AVI", testfiles::smallRecording(samplegen::Layout::Avi));
    const DumpRun run = runDump({upper.path.toStdString()});
    EXPECT_EQ(run.status, 0);
    // The count includes the header's newline, hence the + 1.
    EXPECT_EQ(QString::fromStdString(run.out).count('\n'), qsizetype(upper.drive.fixes.size()) + 1);
}

TEST_F(MetadataDumpTest, FirstFixAndStreams) {
    samplegen::RecordingOptions options = testfiles::smallRecording(samplegen::Layout::Avi);
    options.videoStreams = 2;
    options.audio = true;
    const testfiles::Recording rec = testfiles::write("dump_two.avi", options);
    const samplegen::Fix& f = rec.drive.fixes.front();

    // --first prints only the speed, lat and lng of the first fix, with no header and no index.
    const DumpRun first = runDump({"--first", rec.path.toStdString()});
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.out, fields(float(f.speedKmh), float(f.lat), float(f.lng)) + "\n");

    const DumpRun noFix = runDump({"--first", "/nonexistent/x.avi"});
    EXPECT_EQ(noFix.status, 1);
    EXPECT_EQ(noFix.out, "");

    const DumpRun streams = runDump({"--streams", rec.path.toStdString()});
    EXPECT_EQ(streams.status, 0);
    // For this file, with two video streams and audio, the output is 2,1,0.
    EXPECT_EQ(streams.out, "2,1,0\n");
    // A file that cannot be opened: no streams, and HEVC.
    EXPECT_EQ(runDump({"--streams", "/nonexistent/x.avi"}).out, "0,0,1\n");
}

TEST_F(MetadataDumpTest, DistrictOfTheShippedTable) {
    const std::string table = std::string(KAVRIN_SOURCE_DIR) + "/resources/AdminDistrictInfo.dat";
    if (!std::filesystem::exists(table))
        GTEST_SKIP() << "resources/AdminDistrictInfo.dat is not there";
    // districtTable is process-wide state. Clearing it before and after keeps this in-process
    // lookup from affecting other tests. The expected name comes from the library, so the tool is
    // checked against the same lookup.
    districtTable().clear();
    ASSERT_TRUE(loadAdminDistrictInfo(QString::fromStdString(table)));
    const std::optional<QString> expected = nearestDistrictName(37.5665f, 126.978f);
    districtTable().clear();
    ASSERT_TRUE(expected);

    const DumpRun seoul = runDump({"--district", "37.5665", "126.978"});
    EXPECT_EQ(seoul.status, 0);
    EXPECT_EQ(seoul.out, expected->toStdString() + "\n");
    // Coordinates 0, 0 print - as the district.
    EXPECT_EQ(runDump({"--district", "0", "0"}).out, "-\n");
    // Latitude 95 and longitude 200 make the tool exit 1 with no output.
    const DumpRun invalid = runDump({"--district", "95", "200"});
    EXPECT_EQ(invalid.status, 1);
    EXPECT_EQ(invalid.out, "");
    // Non-numeric coordinates, and a run with no arguments at all, both exit 2.
    EXPECT_EQ(runDump({"--district", "north", "east"}).status, 2);
    EXPECT_EQ(runDump({}).status, 2);
}
