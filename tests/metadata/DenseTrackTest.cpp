// A track of more samples than a recording keeps keeps samples spread evenly over all of it, each
// G-sensor sample still beside its fix.

#include "metadata/AmbaParser.h"
#include "metadata/AviSimpleParser.h"
#include "metadata/CMovieOldParser.h"

#include "Mp4Builder.h"
#include "TestAviWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using namespace mp4;

namespace {

// Two seconds of 1,000 samples: the recording keeps 300 of the 2,000 (SampleLimit).
constexpr int kSamples = 2000;
// The most samples the test accepts as kept from the two-second recording.
constexpr int kKept = 300;

// Sample i carries i as its speed in knots and i % 10 as its G-sensor x.
std::string rmc(int i) {
    char text[64];
    // The speed field is zero-padded to five digits, e.g. i = 42 gives "00042" knots, which parses
    // to 42 × 1.852 = 77.784; the test divides by 1.852 again to recover i.
    std::snprintf(text, sizeof text, "$GPRMC,1,A,3723.1234,N,12701.5678,E,%05d,0", i);
    return text;
}

// Entries and triples are added in the same loop, so entry k and triple k both carry sample k;
// mvhd(2) makes the movie two seconds long.
Bytes boxesFile() {
    Bytes entries, triples;
    for (int i = 0; i < kSamples; ++i) {
        const Bytes entry = gpsrEntry(rmc(i)), triple = sensTriple(float(i % 10), 0, 0);
        entries.insert(entries.end(), entry.begin(), entry.end());
        triples.insert(triples.end(), triple.begin(), triple.end());
    }
    return cat(
        {ftyp(), box("moov", cat({mvhd(2), videoTrak(30), box("GPSR", entries), box("SENS", triples)}))});
}

// The flag is passed on as ambaFile's constant-size argument, giving the two data-track cases;
// each sample carries its G-sensor values as text before the sentence.
Bytes dataTrackFile(bool constantSize) {
    std::vector<Bytes> samples;
    for (int i = 0; i < kSamples; ++i)
        samples.push_back(ambaSample(std::to_string(i % 10) + ",0,0", rmc(i).c_str()));
    return ambaFile(30, samples, mvhd(2), true, constantSize);
}

Bytes aviFile() {
    testavi::Layout layout;
    // 1,000 packets a second makes the 2,000 packets two seconds long, as in the other layouts.
    layout.rate = kSamples / 2;
    for (int i = 0; i < kSamples; ++i)
        layout.chunks.push_back({testavi::packetBytes({float(i % 10), 0, 0, 5, float(i) * 1.852f, 0, 0})});
    return testavi::aviBytes(layout);
}

struct DenseCase {
    const char* name;
    const char* extension;
    std::function<Bytes()> file;
    std::function<std::unique_ptr<ISimpleParser>()> parser;
};

// Without this, gtest would print each case's bytes, including the std::function members, instead
// of its name.
void PrintTo(const DenseCase& c, std::ostream* out) {
    *out << c.name;
}

class DenseTrackTest : public ::testing::TestWithParam<DenseCase> {};

} // namespace

// The kept samples must start at sample 0, step by one constant stride, reach within one stride of
// the end, and each keep the sensor x of its own sample. For example, with a stride of 7 the last
// kept index must be at least 1993.
TEST_P(DenseTrackTest, KeepsSamplesSpreadOverTheRecording) {
    const DenseCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.write(std::string("dense.") + c.extension, c.file());
    const std::unique_ptr<ISimpleParser> parser = c.parser();
    parser->Parse(path.c_str());
    const int kept = parser->m_nGpsData;
    ASSERT_GT(kept, 1);
    ASSERT_LE(kept, kKept);
    std::vector<int> index;
    for (int k = 0; k < kept; ++k) {
        // lround removes the float error from the speed round trip before it is used as an index.
        index.push_back(int(std::lround(parser->m_pGpsData[k].speed / 1.852)));
        EXPECT_EQ(parser->m_pSensorData[k].x, float(index[k] % 10)) << "sample " << k << " beside its fix";
    }
    EXPECT_EQ(index.front(), 0);
    const int stride = index[1] - index[0];
    for (int k = 1; k < kept; ++k)
        ASSERT_EQ(index[k] - index[k - 1], stride) << "kept sample " << k;
    EXPECT_GE(index.back(), kSamples - stride) << "the last kept sample is near the recording's end";
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, DenseTrackTest,
    ::testing::Values(
        DenseCase{"GpsrAndSens", "mp4", boxesFile, [] { return std::make_unique<CMovieOldParser>(false); }},
        DenseCase{"DataTrackTable", "mp4", [] { return dataTrackFile(false); },
                  [] { return std::make_unique<AmbaParser>(false); }},
        DenseCase{"DataTrackOneSize", "mp4", [] { return dataTrackFile(true); },
                  [] { return std::make_unique<AmbaParser>(false); }},
        DenseCase{"Avi", "avi", aviFile, [] { return std::make_unique<AviSimpleParser>(false); }}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
