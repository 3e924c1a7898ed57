// Recordings whose metadata claims 2 GiB (the zeros a power cut leaves in a preallocated file)
// are read by every path the player takes through them in a child process, whose peak memory
// growth is measured: what was written is read, the rest plays without data.

#include "metadata/CParserWrapper.h"
#include "metadata/FFmpeg.h"
#include "metadata/PacketCache.h"
#include "metadata/SampleLimit.h"

#include "Mp4Builder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace mp4;

namespace {

constexpr uint32_t kHuge = 0x7FFFFFF0u;

long statusKb(const std::string& pid, const char* field) {
    std::ifstream status("/proc/" + pid + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    return -1;
}

struct PreallocatedCase {
    const char* name;
    Bytes head;        // the bytes written; zeros follow up to `size`
    uint64_t size;     // the file's size
    long long packets; // packets cached, -1 for none
};

// A data track whose sample-size box gives every sample one size and claims 2^31 - 1 samples.
Bytes hugeDataTrack() {
    Bytes file = ambaFile(30, {ambaSample("0.1,0.2,0.3", "$GPRMC,1,A")}, {}, false, true);
    const auto stsz = std::find_end(file.begin(), file.end(), std::begin("stsz"), std::end("stsz") - 1);
    const Bytes count = be32(0x7FFFFFFFu);
    std::copy(count.begin(), count.end(), stsz + 12);
    return file;
}

Bytes movieHead(uint32_t seconds) {
    return cat({ftyp(), box("moov", cat({mvhd(seconds), videoTrak(30)}))});
}

class PreallocatedFileTest : public ::testing::TestWithParam<PreallocatedCase> {};

} // namespace

// A child process reads the file as the player does (the cache, the first fix, the FFmpeg
// reader's fallback) and exits 0 when its peak memory grew by less than 100 MB and it cached the
// packets expected; one that grows past a gigabyte or takes two minutes is stopped.
TEST_P(PreallocatedFileTest, CostsWhatARecordingHolds) {
    const PreallocatedCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.write(std::string(c.name) + ".mp4", c.head);
    std::filesystem::resize_file(path, c.size);
    const pid_t child = fork();
    if (child == 0) {
        std::ofstream("/proc/self/clear_refs") << "5";
        const long base = statusKb("self", "VmHWM:");
        const QString file = QString::fromStdString(path);
        FFmpeg reader;
        getUserData(file, reader);
        const std::optional<orvoPacketModel> model = packetModelForURL(QUrl::fromLocalFile(file));
        if (!CParserWrapper(true).getFirstGPS(file))
            reader.getFirstGPSForFile(file);
        const long growth = statusKb("self", "VmHWM:") - base;
        const long long packets = model ? model->packet.size() : -1;
        std::printf("peak memory growth: %ld kB, %lld packets cached\n", growth, packets);
        std::fflush(stdout);
        _exit(base > 0 && growth < 100 * 1024 && packets == c.packets ? 0 : 1);
    }
    const long parentKb = statusKb("self", "VmRSS:");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    int status = -1;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (statusKb(std::to_string(child), "VmRSS:") > parentKb + 1024 * 1024 ||
            std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "stopped: " << WIFSIGNALED(status);
}

const Bytes kTwoEntries = cat({gpsrEntry("$GPRMC,1,A,3723.1234,N"), gpsrEntry("$GPRMC,2,A,3723.1234,N")});

INSTANTIATE_TEST_SUITE_P(
    Files, PreallocatedFileTest,
    ::testing::Values(
        PreallocatedCase{"GpsrOfZeros", cat({movieHead(0), rawBox(kHuge, "GPSR")}),
                         movieHead(0).size() + kHuge, -1},
        PreallocatedCase{"GpsrWrittenThenZeros", cat({movieHead(60), rawBox(kHuge, "GPSR", kTwoEntries)}),
                         movieHead(60).size() + kHuge, 2},
        PreallocatedCase{
            "SensOfZeros",
            cat({movieHead(0), box("GPSR", kTwoEntries), rawBox(kHuge, "SENS", sensTriple(1, 2, 3))}),
            movieHead(0).size() + kTwoEntries.size() + 8 + kHuge, 2},
        PreallocatedCase{"DataTrackOfZeros", hugeDataTrack(), uint64_t(1) << 31, SampleLimit::kMaxSamples}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });
