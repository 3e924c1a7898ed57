// Recordings whose metadata claims gigabytes: the zeros a power cut leaves in a preallocated
// 2 GiB file, a box size that says more than was written. Every path the player takes through
// such a file (the per-file cache, the first fix, the FFmpeg reader's fallbacks) runs in a child
// process whose peak memory growth is measured; what was written is read, the rest plays
// without data.

#include "metadata/CParserWrapper.h"
#include "metadata/FFmpeg.h"
#include "metadata/PacketCache.h"
#include "metadata/SampleLimit.h"

#include "Mp4Builder.h"
#include "TestAviWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace mp4;

namespace {

constexpr uint32_t kHuge = 0x7FFFFFF0u;
constexpr long kMaxGrowthKb = 100 * 1024;

// A sparse file of `size` bytes holding `pieces` at their offsets, zeros elsewhere.
void writeSparse(const std::string& path, uint64_t size,
                 const std::vector<std::pair<uint64_t, Bytes>>& pieces) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    for (const auto& [offset, bytes] : pieces)
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), off_t(offset)), ssize_t(bytes.size()));
    ASSERT_EQ(ftruncate(fd, off_t(size)), 0);
    ::close(fd);
}

// "ftyp" and "moov" with a video track, then a "GPSR" box of kHuge bytes holding `written`
// entries and zeros, then (when `sens`) a "SENS" box of kHuge bytes holding three triples.
void gpsrFile(const std::string& path, uint32_t seconds, const Bytes& written, bool sens) {
    const Bytes head = cat({ftyp(), box("moov", cat({mvhd(seconds), videoTrak(30)}))});
    const uint64_t sensAt = head.size() + uint64_t(kHuge);
    std::vector<std::pair<uint64_t, Bytes>> pieces = {{0, cat({head, be32(kHuge), text("GPSR"), written})}};
    if (sens)
        pieces.push_back(
            {sensAt, cat({be32(kHuge), text("SENS"), sensTriple(1, 2, 3), sensTriple(1, 2, 3)})});
    writeSparse(path, sens ? sensAt + kHuge : sensAt, pieces);
}

// A data track whose sample-size box gives every sample 1 byte and 2^31 - 1 samples, and whose
// chunk-offset box claims kHuge bytes of zeros.
void dataTrackFile(const std::string& path) {
    const Bytes stsd = box("stsd", zeros(8));
    const Bytes sizes = stsz(0x7FFFFFFFu, {}, 1);
    const Bytes stcoHead = cat({be32(kHuge), text("stco")});
    const uint64_t stbl = 8 + stsd.size() + sizes.size() + kHuge;
    const Bytes nmhd = box("nmhd", zeros(4));
    const uint64_t minf = 8 + nmhd.size() + stbl;
    const Bytes mdhd = box("mdhd", zeros(24));
    const Bytes handler = hdlr("meta");
    const uint64_t mdia = 8 + mdhd.size() + handler.size() + minf;
    const Bytes tkhd = box("tkhd", zeros(84));
    const uint64_t trak = 8 + tkhd.size() + mdia;
    const Bytes before = cat({mvhd(60), videoTrak(30)});
    const uint64_t moov = 8 + before.size() + trak;
    const Bytes head =
        cat({ftyp(), be32(uint32_t(moov)), text("moov"), before, be32(uint32_t(trak)), text("trak"), tkhd,
             be32(uint32_t(mdia)), text("mdia"), mdhd, handler, be32(uint32_t(minf)), text("minf"), nmhd,
             be32(uint32_t(stbl)), text("stbl"), stsd, sizes, stcoHead});
    writeSparse(path, head.size() - 8 + kHuge, {{0, head}});
}

// An AVI recording of two packets followed by 2 GiB of zeros its RIFF header claims.
void aviTailFile(const std::string& path) {
    testavi::Bytes avi = testavi::aviBytes(testavi::samples({{1, 2, 3, 0, 10, 37.5f, 127.0f}, {}}));
    const uint64_t size = avi.size() + (uint64_t(1) << 31);
    const testavi::Bytes riffSize = le32(uint32_t(size - 8));
    std::copy(riffSize.begin(), riffSize.end(), avi.begin() + 4);
    writeSparse(path, size, {{0, avi}});
}

long statusKb(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + (pid ? std::to_string(pid) : std::string("self")) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    return -1;
}

struct Outcome {
    long growthKb = -1;
    long long packets = -1; // cached packets, -1 for no cache entry
    bool firstFix = false;
};

// Reads the file as the player does, in this (child) process; the peak is reset first.
Outcome readAsThePlayer(const std::string& path) {
    Outcome outcome;
    std::ofstream("/proc/self/clear_refs") << "5";
    const long base = statusKb(0, "VmHWM:");
    const QString file = QString::fromStdString(path);
    packetCache.clear();
    FFmpeg reader;
    getUserData(file, reader);
    if (std::optional<orvoPacketModel> model = packetModelForURL(QUrl::fromLocalFile(file)))
        outcome.packets = model->packet.size();
    outcome.firstFix = CParserWrapper(true).getFirstGPS(file).has_value();
    reader.getFirstGPSForFile(file);
    reader.getVideoStreamCount(file);
    packetCache.clear();
    outcome.growthKb = base < 0 ? -1 : statusKb(0, "VmHWM:") - base;
    return outcome;
}

// readAsThePlayer in a child process, killed when it grows past a gigabyte or takes 2 minutes.
::testing::AssertionResult readInChild(const std::string& path, Outcome& outcome) {
    int fds[2];
    if (pipe(fds) != 0)
        return ::testing::AssertionFailure() << "no pipe";
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const Outcome o = readAsThePlayer(path);
        _exit(write(fds[1], &o, sizeof o) == ssize_t(sizeof o) ? 0 : 1);
    }
    close(fds[1]);
    const long parentKb = statusKb(0, "VmRSS:");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = 0;
    std::string failure;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (statusKb(child, "VmRSS:") > parentKb + 1024 * 1024)
            failure = "the reader grew past a gigabyte";
        else if (std::chrono::steady_clock::now() > deadline)
            failure = "the reader took more than 2 minutes";
        if (!failure.empty()) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool read = ::read(fds[0], &outcome, sizeof outcome) == ssize_t(sizeof outcome);
    close(fds[0]);
    if (!failure.empty())
        return ::testing::AssertionFailure() << failure;
    if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return ::testing::AssertionFailure() << "the reader failed, status " << status;
    return ::testing::AssertionSuccess();
}

struct PreallocatedCase {
    const char* name;
    const char* extension;
    std::function<void(const std::string&)> write;
    long long packets; // expected cached packets, -1 for none
    bool firstFix;
};

class PreallocatedFileTest : public ::testing::TestWithParam<PreallocatedCase> {};

} // namespace

TEST_P(PreallocatedFileTest, CostsWhatARecordingHolds) {
    const PreallocatedCase& c = GetParam();
    TempFolder folder;
    const std::string path = (folder.path() / (std::string(c.name) + c.extension)).string();
    c.write(path);
    Outcome outcome;
    ASSERT_TRUE(readInChild(path, outcome));
    ASSERT_GE(outcome.growthKb, 0) << "no peak memory figure";
    std::printf("peak memory growth: %ld kB\n", outcome.growthKb);
    EXPECT_LT(outcome.growthKb, kMaxGrowthKb);
    EXPECT_EQ(outcome.packets, c.packets);
    EXPECT_EQ(outcome.firstFix, c.firstFix);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PreallocatedFileTest,
    ::testing::Values(
        PreallocatedCase{"GpsrOfZeros", ".mp4", [](const std::string& p) { gpsrFile(p, 0, {}, false); }, -1,
                         false},
        PreallocatedCase{"GpsrAndSensWrittenThenZeros", ".mp4",
                         [](const std::string& p) {
                             gpsrFile(p, 60,
                                      cat({gpsrEntry("$GPRMC,1,A,3723.1234,N,12701.5678,E,10.0,90.0"),
                                           gpsrEntry("$GPRMC,2,A,3723.1234,N,12701.5678,E,10.0,90.0")}),
                                      true);
                         },
                         2, true},
        PreallocatedCase{"DataTrackOfZeros", ".mp4", dataTrackFile, SampleLimit::ForDuration(60), true},
        PreallocatedCase{"AviWithZeroTail", ".avi", aviTailFile, 2, true}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
