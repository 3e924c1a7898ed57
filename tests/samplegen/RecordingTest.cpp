// Recordings in each layout: streams, clean decoding and playback, the box order the metadata
// walk needs, and metadata that reads back exactly as the drive that was written.
#include "SampleGenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

using namespace samplegen;
using namespace samplegen::test;

namespace {

// Every test starts from this 3-second, 320x180 recording at 15 frames per second, which is small
// enough to write, probe and decode quickly. Callers change only the fields their case is about.
// Other expectations rest on these numbers: the Boxes case counts 45 frames (3 × 15), and the
// layout cases expect three fixes from the three seconds.
RecordingOptions smallOptions(Layout layout) {
    RecordingOptions o;
    o.layout = layout;
    o.seconds = 3;
    o.width = 320;
    o.height = 180;
    o.fps = 15;
    return o;
}

// One parameter row. `name` is both the test-name suffix returned by the name generator and the
// file stem, so it must be unique and made only of identifier characters.
struct LayoutCase {
    const char* name;
    Layout layout;
    Codec codec;
    // A value of 2 is accepted only with Layout::Avi; BadOptionsAndPathsThrow checks that a
    // data-track recording with two streams throws. The second video stream then shows up as its
    // own entry in `streams`.
    int videoStreams;
    std::vector<std::string> streams; // type,codec as ffprobe reports them
};

// All parameter instances share one ScratchDir, created before the first case and deleted after
// the last, so each case writes its own file name into the same folder.
class RecordingLayoutTest : public testing::TestWithParam<LayoutCase> {
protected:
    static void SetUpTestSuite() { s_dir = new ScratchDir("layouts"); }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static ScratchDir* s_dir;
};
// Null outside the suite's lifetime; SetUpTestSuite must have run before any TEST_P body
// dereferences it.
ScratchDir* RecordingLayoutTest::s_dir = nullptr;

// Compares what a reader returned with the drive that was written, sample by sample. The size
// check is an ASSERT, so a mismatch returns before any indexing. drive.accel is indexed with the
// same i, so it must hold at least as many entries as fixes. AVI values must match exactly and
// have no course field. The MP4 layouts must read back RMC records with status 'A', compared
// within EXPECT_DOUBLE_EQ's four-ulp tolerance.
void expectReadBack(const Drive& drive, const std::vector<ReadRecord>& read, bool avi) {
    ASSERT_EQ(read.size(), drive.fixes.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        SCOPED_TRACE("sample " + std::to_string(i));
        const Fix& f = drive.fixes[i];
        const Accel& a = drive.accel[i];
        EXPECT_EQ(read[i].x, a.x);
        EXPECT_EQ(read[i].y, a.y);
        EXPECT_EQ(read[i].z, a.z);
        if (avi) {
            EXPECT_EQ(read[i].lat, f.lat);
            EXPECT_EQ(read[i].lng, f.lng);
            EXPECT_EQ(read[i].speed, f.speedKmh);
        } else {
            EXPECT_TRUE(read[i].isRmc);
            EXPECT_EQ(read[i].status, 'A');
            EXPECT_DOUBLE_EQ(read[i].lat, f.lat);
            EXPECT_DOUBLE_EQ(read[i].lng, f.lng);
            EXPECT_DOUBLE_EQ(read[i].speed, f.speedKmh);
            EXPECT_DOUBLE_EQ(read[i].course, f.course);
        }
    }
}

} // namespace

// For each case: write the recording with seed 11, then check that the file exists, that it has
// three fixes and that its stream list matches exactly. Then decode every frame with ffmpeg, play
// it with mpv, and read the metadata back with the reader that matches the layout.
TEST_P(RecordingLayoutTest, PlaysDecodesAndReadsBack) {
    const LayoutCase& c = GetParam();
    RecordingOptions o = smallOptions(c.layout);
    o.codec = c.codec;
    o.videoStreams = c.videoStreams;
    o.seed = 11;
    // Both MP4 layouts use the .mp4 extension and only Avi gets .avi. The stem comes from the case
    // name, so files from different cases never collide in the shared folder.
    const std::string path = s_dir->file(std::string(c.name) + (c.layout == Layout::Avi ? ".avi" : ".mp4"));
    const Drive drive = writeRecording(path, o);
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(drive.fixes.size(), 3u);

    EXPECT_EQ(probeStreams(path), c.streams);

    std::string errors;
    // ffmpeg decodes into the null muxer with -v error and with stderr folded into stdout, so any
    // decoder complaint lands in `errors`. The check asks for both a zero exit code and no text at
    // all.
    EXPECT_EQ(run("ffmpeg -nostdin -v error -i " + shellQuoted(path) + " -f null - 2>&1", &errors), 0);
    EXPECT_EQ(errors, "");
    // mpv runs with no configuration, no video or audio output and untimed playback, so it decodes
    // as fast as it can. --frames=30 stops it after 30 of the 45 frames.
    EXPECT_EQ(run("mpv --no-config --untimed --vo=null --ao=null --ao-null-untimed --frames=30 " +
                  shellQuoted(path)),
              0);

    int frames = 0;
    if (c.layout == Layout::DataTrack) {
        const auto read = readDataTrack(path, &frames);
        EXPECT_GT(frames, 0);
        expectReadBack(drive, read, false);
        // The data-track writer also keeps one sentence per fix in drive.sentences.
        EXPECT_EQ(drive.sentences.size(), drive.fixes.size());
    } else if (c.layout == Layout::Boxes) {
        const auto read = readBoxes(path, &frames);
        EXPECT_EQ(frames, 45); // 3 s at 15 frames per second
        expectReadBack(drive, read, false);
    } else {
        // AVI packets also carry a direction word, and every word read must equal the single word
        // the drive was written with.
        std::vector<std::uint32_t> words;
        const auto read = readAviPackets(path, &words);
        expectReadBack(drive, read, true);
        for (std::uint32_t word : words)
            EXPECT_EQ(word, drive.directionWord);
    }
}

// Seven cases: each layout with H.264 and with HEVC, plus a two-stream AVI. The expected lists
// show the MP4 layouts carrying AAC audio and AVI carrying 16-bit PCM. The Boxes layout has no
// data stream, because its metadata sits in GPSR and SENS boxes (see
// BoxesFileHasGpsrBeforeSensAndNoDataTrack).
INSTANTIATE_TEST_SUITE_P(
    Layouts, RecordingLayoutTest,
    testing::Values(
        LayoutCase{
            "DataTrackH264", Layout::DataTrack, Codec::H264, 1, {"video,h264", "audio,aac", "data,unknown"}},
        LayoutCase{"BoxesH264", Layout::Boxes, Codec::H264, 1, {"video,h264", "audio,aac"}},
        LayoutCase{"AviH264", Layout::Avi, Codec::H264, 1, {"video,h264", "audio,pcm_s16le", "data,unknown"}},
        LayoutCase{"AviTwoStreams",
                   Layout::Avi,
                   Codec::H264,
                   2,
                   {"video,h264", "video,h264", "audio,pcm_s16le", "data,unknown"}},
        LayoutCase{
            "DataTrackHevc", Layout::DataTrack, Codec::Hevc, 1, {"video,hevc", "audio,aac", "data,unknown"}},
        LayoutCase{"BoxesHevc", Layout::Boxes, Codec::Hevc, 1, {"video,hevc", "audio,aac"}},
        LayoutCase{
            "AviHevc", Layout::Avi, Codec::Hevc, 1, {"video,hevc", "audio,pcm_s16le", "data,unknown"}}),
    [](const testing::TestParamInfo<LayoutCase>& paramInfo) { return paramInfo.param.name; });

// The data-track file must pass the data-track walker with no unknown box type. It must hold
// exactly one nmhd, the null media header of the data track, and it must end with mdat.
TEST(RecordingBoxOrder, DataTrackFileHoldsOnlyWalkableBoxesAndEndsWithTheSamples) {
    ScratchDir dir("order-dt");
    const std::string path = dir.file("a.mp4");
    const Drive drive = writeRecording(path, smallOptions(Layout::DataTrack));

    std::string stopped;
    // walkBoxes yields the boxes in file order with their start and size. When it meets a type
    // outside the given set, it reports that type through `stopped`.
    const auto boxes = walkBoxes(path, dataTrackWalkTypes(), &stopped);
    EXPECT_EQ(stopped, "") << "the walk met a box type it does not know";
    int nmhd = 0;
    // Index 0 doubles as "no stco seen", so the ASSERT_GT below also fails if the only stco were
    // the very first box.
    std::size_t lastStco = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].type == "nmhd")
            ++nmhd;
        if (boxes[i].type == "stco")
            lastStco = i;
    }
    EXPECT_EQ(nmhd, 1);
    // The data track's chunk offsets come last in the movie box, and its samples end the file,
    // so the walk that reads them reaches the end of the file.
    ASSERT_GT(lastStco, 0u);
    // Nothing but mdat may follow the last stco in walk order.
    for (std::size_t i = lastStco + 1; i < boxes.size(); ++i)
        EXPECT_EQ(boxes[i].type, "mdat");
    const auto fileSize = std::filesystem::file_size(path);
    int frames = 0;
    // readDataTrack must still find every sample when the samples sit at the very end of the file.
    const auto read = readDataTrack(path, &frames);
    ASSERT_EQ(read.size(), drive.fixes.size());
    EXPECT_EQ(boxes.back().type, "mdat");
    // The last mdat must end exactly at the file size, so no bytes trail the samples.
    EXPECT_EQ(boxes.back().start + boxes.back().size, fileSize);

    // The "GPSR"/"SENS" parser's walk does not know "nmhd": it stops there, after the video.
    walkBoxes(path, boxWalkTypes(), &stopped);
    EXPECT_EQ(stopped, "nmhd");
}

// The Boxes layout must pass both walkers without meeting an unknown type. It must contain GPSR
// before SENS, and it must have no nmhd, since it has no data track.
TEST(RecordingBoxOrder, BoxesFileHasGpsrBeforeSensAndNoDataTrack) {
    ScratchDir dir("order-boxes");
    const std::string path = dir.file("b.mp4");
    writeRecording(path, smallOptions(Layout::Boxes));
    // Looping over pointers to the two type sets avoids copying the sets into the initializer
    // list.
    for (const auto* types : {&boxWalkTypes(), &dataTrackWalkTypes()}) {
        std::string stopped;
        const auto boxes = walkBoxes(path, *types, &stopped);
        EXPECT_EQ(stopped, "");
        // -1 marks "not found", so EXPECT_GT(sens, gpsr) also fails when SENS is missing.
        int gpsr = -1, sens = -1, nmhd = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            if (boxes[i].type == "GPSR")
                gpsr = static_cast<int>(i);
            if (boxes[i].type == "SENS")
                sens = static_cast<int>(i);
            // The bool adds 1 for each nmhd met.
            nmhd += boxes[i].type == "nmhd";
        }
        EXPECT_GE(gpsr, 0);
        EXPECT_GT(sens, gpsr);
        EXPECT_EQ(nmhd, 0);
    }
}

// 4 samples per second over 2.5 seconds gives 10 fixes. The data track must hold the same 10
// samples, and the file must last about 2.5 s.
TEST(RecordingSamples, DataSamplesFollowTheSampleLayout) {
    ScratchDir dir("samples");
    const std::string path = dir.file("c.mp4");
    RecordingOptions o = smallOptions(Layout::DataTrack);
    o.samplesPerSecond = 4;
    o.seconds = 2.5;
    const Drive drive = writeRecording(path, o);
    EXPECT_EQ(drive.fixes.size(), 10u);
    int frames = 0;
    EXPECT_EQ(readDataTrack(path, &frames).size(), 10u);
    EXPECT_EQ(frames, 10); // the data track's count overrides the video frame count

    // Checks the byte layout of the first sample. It starts with two fixed lead bytes, then 'G' at
    // offset 3 and a one-byte length l at offset 4. Then comes 'g' at 5 + l and a one-byte length
    // n at 6 + l. The NMEA text starts at 7 + l with "$GPRMC" and runs to the end. For example,
    // with l = 20, 'g' sits at 25, n sits at 26, the sentence starts at 27 and the sample is 27 +
    // n bytes long.
    const std::string sample = dataTrackSample(drive.fixes[0], drive.accel[0], 0, true);
    // A size above 7 guarantees that offsets 0 to 6 exist before l is known.
    ASSERT_GT(sample.size(), 7u);
    EXPECT_EQ(static_cast<unsigned char>(sample[0]), 0xFD);
    EXPECT_EQ(static_cast<unsigned char>(sample[1]), 0x10);
    EXPECT_EQ(sample[3], 'G');
    const std::size_t l = static_cast<unsigned char>(sample[4]);
    EXPECT_EQ(sample[5 + l], 'g');
    const std::size_t n = static_cast<unsigned char>(sample[6 + l]);
    EXPECT_EQ(sample.size(), 7 + l + n);
    EXPECT_EQ(sample.substr(7 + l, 6), "$GPRMC");

    std::string duration;
    // csv=p=0 prints the bare duration. If ffprobe fails, atof reads 0 and EXPECT_NEAR fails.
    run("ffprobe -v error -show_entries format=duration -of csv=p=0 " + shellQuoted(path), &duration);
    EXPECT_NEAR(std::atof(duration.c_str()), 2.5, 0.1);
}

// 1000 samples per second is accepted and read back in full, 2000 samples over 2 s. makeDrive
// alone rejects 1001.
TEST(RecordingSamples, DenseTrackOfAThousandSamplesASecond) {
    ScratchDir dir("dense");
    const std::string path = dir.file("d.mp4");
    RecordingOptions o = smallOptions(Layout::DataTrack);
    o.samplesPerSecond = 1000;
    o.seconds = 2;
    EXPECT_EQ(writeRecording(path, o).fixes.size(), 2000u);
    int frames = 0;
    EXPECT_EQ(readDataTrack(path, &frames).size(), 2000u);
    o.samplesPerSecond = 1001;
    EXPECT_THROW(makeDrive(o), SampleGenError);
}

// With aviNmeaPositions the fixes themselves hold ddmm.mmmm values, as shown by the read latitude
// equalling drive.fixes[0].lat exactly. A longitude near 12658.7 is 126 degrees 58.7 minutes.
TEST(RecordingSamples, AviPositionsInNmeaForm) {
    ScratchDir dir("nmea");
    const std::string path = dir.file("d.avi");
    RecordingOptions o = smallOptions(Layout::Avi);
    o.aviNmeaPositions = true;
    const Drive drive = writeRecording(path, o);
    EXPECT_TRUE(drive.nmeaPositions);
    const auto read = readAviPackets(path, nullptr);
    ASSERT_EQ(read.size(), drive.fixes.size());
    // ddmm.mmmm: 37 degrees 34 minutes reads as about 3734.
    EXPECT_NEAR(read[0].lat, 3734.0, 5.0);
    EXPECT_NEAR(read[0].lng, 12658.7, 5.0);
    EXPECT_EQ(read[0].lat, drive.fixes[0].lat);
}

// Each invalid option must throw SampleGenError: two video streams outside AVI, zero seconds, a
// width of 321, and zero samples per second. The last is caught by makeDrive alone.
TEST(RecordingErrors, BadOptionsAndPathsThrow) {
    ScratchDir dir("errors");
    RecordingOptions o = smallOptions(Layout::DataTrack);
    o.videoStreams = 2; // only the AVI layout has a two-stream form
    EXPECT_THROW(writeRecording(dir.file("x.mp4"), o), SampleGenError);
    o = smallOptions(Layout::Boxes);
    o.seconds = 0;
    EXPECT_THROW(writeRecording(dir.file("x.mp4"), o), SampleGenError);
    o = smallOptions(Layout::Avi);
    o.width = 321;
    EXPECT_THROW(writeRecording(dir.file("x.avi"), o), SampleGenError);
    o = smallOptions(Layout::Avi);
    o.samplesPerSecond = 0;
    EXPECT_THROW(makeDrive(o), SampleGenError);

    // A path inside a folder that does not exist must throw for every layout and leave no file
    // behind.
    for (Layout layout : {Layout::DataTrack, Layout::Boxes, Layout::Avi}) {
        const std::string path = dir.file("missing-folder/x.bin");
        EXPECT_THROW(writeRecording(path, smallOptions(layout)), SampleGenError) << layoutName(layout);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// Points ffmpeg at a path that does not exist and the cache at an empty folder in the scratch dir.
// The write must then throw and leave no output file.
TEST(RecordingErrors, MissingFfmpegIsReported) {
    ScratchDir dir("noffmpeg");
    // The old value is copied into a std::string before setenv, because setenv may invalidate the
    // pointer that getenv returned.
    const char* oldCache = std::getenv("KAVRIN_SAMPLEGEN_CACHE");
    const std::string saved = oldCache ? oldCache : "";
    setenv("KAVRIN_SAMPLEGEN_CACHE", dir.file("cache").c_str(), 1);
    setenv("KAVRIN_FFMPEG", "/nonexistent/ffmpeg", 1);
    EXPECT_THROW(writeRecording(dir.file("x.mp4"), smallOptions(Layout::DataTrack)), SampleGenError);
    unsetenv("KAVRIN_FFMPEG");
    if (oldCache)
        setenv("KAVRIN_SAMPLEGEN_CACHE", saved.c_str(), 1);
    else
        unsetenv("KAVRIN_SAMPLEGEN_CACHE");
    EXPECT_FALSE(std::filesystem::exists(dir.file("x.mp4")));
}

// With audio off and a 64x64 picture at 5 fps for 4 seconds, each layout must still give H.264 as
// its first stream, no audio stream at all, a clean decode and every sample read back.
TEST(RecordingSamples, TinySilentRecordingsInEveryLayout) {
    ScratchDir dir("silent");
    for (Layout layout : {Layout::DataTrack, Layout::Boxes, Layout::Avi}) {
        SCOPED_TRACE(layoutName(layout));
        RecordingOptions o = smallOptions(layout);
        o.audio = false;
        o.width = 64;
        o.height = 64;
        o.fps = 5;
        o.seconds = 4;
        const std::string path = dir.file(std::string("s.") + (layout == Layout::Avi ? "avi" : "mp4"));
        const Drive drive = writeRecording(path, o);
        const auto streams = probeStreams(path);
        ASSERT_FALSE(streams.empty());
        EXPECT_EQ(streams[0], "video,h264");
        // rfind(..., 0) == 0 is a prefix test, so this counts the streams whose type begins with
        // "audio".
        EXPECT_EQ(std::count_if(streams.begin(), streams.end(),
                                [](const std::string& s) { return s.rfind("audio", 0) == 0; }),
                  0);
        EXPECT_EQ(run("ffmpeg -nostdin -v error -i " + shellQuoted(path) + " -f null -"), 0);
        int frames = 0;
        // The reader follows the layout. The AVI reader gets nullptr because this test does not
        // look at direction words.
        const auto read = layout == Layout::DataTrack ? readDataTrack(path, &frames)
                          : layout == Layout::Boxes   ? readBoxes(path, &frames)
                                                      : readAviPackets(path, nullptr);
        EXPECT_EQ(read.size(), drive.fixes.size());
    }
}
