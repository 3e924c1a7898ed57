#include "metadata/AviSimpleParser.h"

#include "metadata/AvInput.h"
#include "metadata/AvPacket.h"
#include "metadata/EvenSampler.h"
#include "metadata/ParserOutput.h"
#include "metadata/SampleLimit.h"
#include "metadata/VideoPacketDecoder.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <strings.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Bytes per record in the "nTotalBytes" diagnostic.
constexpr int kRecordBytes = 56;

float floatAt(const unsigned char* data, std::size_t offset) {
    const uint32_t bits = uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 |
                          uint32_t(data[offset + 2]) << 16 | uint32_t(data[offset + 3]) << 24;
    return std::bit_cast<float>(bits);
}

// ".avi" in any case: cards formatted FAT often show names in upper case.
bool hasAviExtension(const char* path) {
    const std::size_t length = std::strlen(path);
    return length >= 4 && strncasecmp(path + length - 4, ".avi", 4) == 0;
}

} // namespace

AviSimpleParser::AviSimpleParser(bool firstPacketBreak) : ISimpleParser(firstPacketBreak) {}

AviSimpleParser::~AviSimpleParser() {
    Clear();
}

long AviSimpleParser::Clear() {
    ReleaseMembers();
    return 0;
}

std::optional<AviSimpleParser::Sample> AviSimpleParser::ReadPacket(const unsigned char* data, int size) {
    if (data == nullptr || size < 0 || std::size_t(size) < kVideoPacketSize)
        return std::nullopt;
    Sample sample{};
    sample.sensor = {floatAt(data, 40), floatAt(data, 44), floatAt(data, 48)};
    sample.gps.speed = floatAt(data, 56);
    sample.gps.latitude = floatAt(data, 60);
    sample.gps.longitude = floatAt(data, 64);
    return sample;
}

void AviSimpleParser::StoreSamples(const std::vector<Sample>& samples) {
    delete[] m_pSensorData;
    delete[] m_pGpsData;
    m_pSensorData = nullptr;
    m_pGpsData = nullptr;

    m_nSensorData = m_nGpsData = m_nFrameCount = int(samples.size());
    if (!samples.empty()) {
        m_pSensorData = new SensorRecord[samples.size()]();
        m_pGpsData = new GpsRecord[samples.size()]();
        for (std::size_t i = 0; i < samples.size(); ++i) {
            m_pSensorData[i] = samples[i].sensor;
            m_pGpsData[i] = samples[i].gps;
        }
    }
    ParserOutput::printf("nTotalBytes = %d\n", m_nGpsData * kRecordBytes);
}

long AviSimpleParser::Parse(const char* path) {
    if (path == nullptr || !hasAviExtension(path))
        return -1;

    AvInput input;
    if (!input.open(path)) {
        ParserOutput::puts("AviSimpleParser::Parse - fail");
        return -1;
    }
    // The probe decodes frames of every stream, which costs more than the whole data stream;
    // only the stream types matter here, so it runs only when the header leaves one open.
    if (!input.streamTypesKnown())
        input.findStreamInfo();

    // No more packets than the recording can hold are looked at, and of more than it keeps,
    // packets spread evenly over the stream are kept: the rest plays without data.
    const std::optional<double> seconds = input.durationSeconds();
    EvenSampler<Sample> samples(std::size_t(SampleLimit::ForDuration(seconds)));
    const uint64_t readLimit = uint64_t(SampleLimit::ReadForDuration(seconds));
    const int dataStream = input.dataStreamIndex();
    if (dataStream >= 0) {
        AvPacket packet;
        while (packet.valid() && av_read_frame(input.context(), packet.get()) >= 0) {
            // A packet shorter than the layout holds no sample and is passed over.
            const std::optional<Sample> sample =
                packet->stream_index == dataStream ? ReadPacket(packet->data, packet->size) : std::nullopt;
            av_packet_unref(packet.get());
            if (sample && samples.Next())
                samples.Keep(*sample);
            if (sample && (m_bFirstPacketBreak || samples.Seen() >= readLimit))
                break;
        }
    }
    StoreSamples(samples.Kept());
    return 0;
}
