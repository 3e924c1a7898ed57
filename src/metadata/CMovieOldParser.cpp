#include "metadata/CMovieOldParser.h"

#include "metadata/BoundedFile.h"
#include "metadata/EvenSampler.h"
#include "metadata/Mp4BoxWalker.h"
#include "metadata/NmeaFields.h"
#include "metadata/ParserOutput.h"
#include "metadata/SampleLimit.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int32_t readLE32(const unsigned char* b) {
    return static_cast<int32_t>(uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) |
                                (uint32_t(b[3]) << 24));
}

float readLEFloat(const unsigned char* b) {
    const uint32_t bits = static_cast<uint32_t>(readLE32(b));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Bytes of a "GPSR" payload read and kept per sample (an RMC sentence and its head take under
// 100), and at least enough for one sentence as long as the scratch buffer.
constexpr uint64_t kGpsBytesPerSample = 256;
constexpr uint64_t kMinGpsBytes = 2 * CMovieOldParser::kBufferSize;
// Bytes of a "GPSR" payload read at a time.
constexpr size_t kGpsReadStep = 65536;
// The bytes of a "GPSR" entry of zeros: no fix.
constexpr size_t kEntryHead = 8;

// Reads a payload front to back a step at a time, never past `end` bytes of it.
class StepReader {
public:
    StepReader(BoundedFile& file, uint64_t start, uint64_t end) : m_file(file), m_start(start), m_end(end) {}

    // Copies the `size` bytes at `offset` of the payload to out; false past the end or when the
    // read fails (then failed() says so).
    bool Read(uint64_t offset, size_t size, unsigned char* out) {
        if (offset > m_end || size > m_end - offset)
            return false;
        if (offset < m_stepAt || offset + size > m_stepAt + m_step.size()) {
            if (size >= kGpsReadStep) {
                m_failed = m_file.ReadAt(m_start + offset, out, size) != size;
                return !m_failed;
            }
            m_stepAt = offset;
            m_step.resize(static_cast<size_t>(std::min<uint64_t>(kGpsReadStep, m_end - offset)));
            m_failed = m_file.ReadAt(m_start + offset, m_step.data(), m_step.size()) != m_step.size();
            if (m_failed || size > m_step.size())
                return false;
        }
        std::memcpy(out, m_step.data() + (offset - m_stepAt), size);
        return true;
    }
    bool failed() const { return m_failed; }

private:
    BoundedFile& m_file;
    uint64_t m_start;
    uint64_t m_end;
    std::vector<unsigned char> m_step;
    uint64_t m_stepAt = 0;
    bool m_failed = false;
};

// The payload size a box declares, and whether all of it lies in the file. The payload of a box
// that runs past the end of the file reads as zeros: it holds no entries and no samples.
struct Payload {
    uint64_t offset = 0;
    uint64_t declared = 0;
    bool whole = false;
};

Payload payloadOf(const BoundedFile& file, const Mp4Box& box) {
    Payload p;
    if (box.size <= 8)
        return p;
    p.offset = box.start + 8;
    p.declared = box.size - 8;
    p.whole = file.Available(p.offset, p.declared) == p.declared;
    return p;
}

// Walks the entries of a "GPSR" payload: 4 bytes not read, a little-endian length L, L bytes
// of text. The walk ends at the first entry whose head or text would run past the payload.
template <typename Visit> int forEachGpsEntry(const unsigned char* payload, int size, Visit&& visit) {
    int count = 0;
    int64_t offset = 0;
    while (size - offset >= 8) {
        const int32_t length = readLE32(payload + offset + 4);
        if (length < 0 || length > size - offset - 8)
            break;
        if (!visit(count, payload + offset + 8, static_cast<size_t>(length)))
            break;
        ++count;
        offset += 8 + static_cast<int64_t>(length);
    }
    return count;
}

} // namespace

CMovieOldParser::CMovieOldParser(bool firstPacketBreak)
    : ISimpleParser(firstPacketBreak),
      m_buffer(std::make_unique_for_overwrite<unsigned char[]>(kBufferSize)) {}

CMovieOldParser::~CMovieOldParser() {
    CMovieOldParser::Clear();
}

long CMovieOldParser::Clear() {
    ReleaseMembers();
    m_nDecodedGps = 0;
    m_nSensorSamples = 0;
    return 0;
}

long CMovieOldParser::Parse(const char* path) {
    BoundedFile file;
    if (!file.Open(path))
        return 0;
    bool video = false;
    m_sampleStride = 1;
    SetLimits(std::nullopt);
    Mp4BoxWalker walker(file, {"ftyp", "free", "mdat", "moov", "trak", "mdia", "minf", "stbl", "udta", "udat",
                               "uuid", "mvhd", "tkhd", "mdhd", "hdlr", "vmhd", "smhd", "dinf", "stsd", "stts",
                               "stss", "stsc", "stsz", "stco", "ctts", "edts", "iods", "junk", "wide", "ddap",
                               "pnot", "dumm", "ENCY", "GPSI", "GPSR", "PICT", "SENS", "TIME", "AIDD"});
    walker.Walk([&](Mp4Box& box) { OnBox(file, box, video); });
    PadSensorData();
    return 0;
}

void CMovieOldParser::OnBox(BoundedFile& file, Mp4Box& box, bool& video) {
    if (box.Is("hdlr")) {
        char handler[4] = {};
        video = box.Holds(16, 4) && file.ReadExactAt(box.start + 16, handler, 4) &&
                std::memcmp(handler, "vide", 4) == 0;
        box.resumeAt = box.End();
    } else if (box.Is("trak")) {
        video = false;
    } else if (box.Is("mvhd")) {
        SetLimits(Mp4BoxWalker::MovieSeconds(file, box));
    } else if (box.Is("stsz")) {
        if (video) {
            uint32_t frames = 0;
            if (box.Holds(16, 4) && file.ReadBE32At(box.start + 16, frames)) {
                m_nFrameCount = static_cast<int>(frames);
                ParserOutput::printf("frame_count = %lu\n", static_cast<unsigned long>(frames));
            }
            box.resumeAt = box.End();
        }
    } else if (box.Is("TIME")) {
        ParserOutput::puts("= TIME_ATOM =");
    } else if (box.Is("ENCY")) {
        ParserOutput::puts("= ENCY_ATOM =");
    } else if (box.Is("GPSR")) {
        ReadGpsBox(file, box);
    } else if (box.Is("SENS")) {
        ReadSensorBox(file, box);
    }
}

void CMovieOldParser::SetLimits(std::optional<double> seconds) {
    m_sampleLimit = SampleLimit::ForDuration(seconds);
    // The first fix needs no entries spread over the recording.
    m_readLimit = m_bFirstPacketBreak ? m_sampleLimit : SampleLimit::ReadForDuration(seconds);
}

void CMovieOldParser::ReadGpsBox(BoundedFile& file, const Mp4Box& box) {
    // A later "GPSR" box replaces an earlier one.
    delete[] m_pGpsRaw;
    delete[] m_pGpsData;
    m_pGpsRaw = nullptr;
    m_pGpsData = nullptr;
    m_nGpsRaw = 0;
    m_nGpsData = 0;
    m_nDecodedGps = 0;
    m_sampleStride = 1;
    const Payload payload = payloadOf(file, box);
    if (!payload.whole)
        return;

    // The entries are read a step at a time, and no more of them than a recording can hold nor
    // more bytes than such entries take: a box that claims gigabytes costs what its entries do.
    // Of more entries than the recording keeps, entries spread evenly over the box are kept.
    const uint64_t keptBytes =
        std::max(kMinGpsBytes, static_cast<uint64_t>(m_sampleLimit) * kGpsBytesPerSample);
    const uint64_t readBytes = std::min(
        payload.declared, std::max(keptBytes, static_cast<uint64_t>(m_readLimit) * kGpsBytesPerSample));
    StepReader reader(file, payload.offset, readBytes);
    // The bytes of the entries kept, in order, and where each lies in them.
    struct Entry {
        size_t at;
        size_t size;
    };
    EvenSampler<Entry> entries(static_cast<size_t>(m_sampleLimit));
    std::vector<unsigned char> bytes;
    // Only the pages written take memory: at most keptBytes and one entry.
    bytes.reserve(static_cast<size_t>(std::min(readBytes, 2 * keptBytes)));
    auto pack = [&] {
        size_t to = 0;
        for (Entry& entry : entries.Kept()) {
            std::memmove(bytes.data() + to, bytes.data() + entry.at, entry.size);
            entry.at = to;
            to += entry.size;
        }
        bytes.resize(to);
    };
    // Keeps the entry of `size` bytes at `offset` of the payload when it falls on the stride;
    // false when its text cannot be read.
    auto keep = [&](const unsigned char* head, uint64_t offset, size_t size) {
        if (!entries.Next())
            return true;
        const size_t at = bytes.size();
        bytes.resize(at + size);
        std::memcpy(bytes.data() + at, head, kEntryHead);
        if (size > kEntryHead &&
            !reader.Read(offset + kEntryHead, size - kEntryHead, bytes.data() + at + kEntryHead))
            return false;
        const uint64_t stride = entries.Stride();
        entries.Keep({at, size});
        if (entries.Stride() != stride)
            pack();
        // Entries that hold more bytes than such entries take are spread out the same way.
        while (bytes.size() > keptBytes) {
            entries.Halve();
            pack();
        }
        return true;
    };

    // Entries of zeros are no fixes: the zeros that follow the last entry a camera wrote into a
    // preallocated box end the list. A zero entry between written ones keeps its place, so that
    // the "SENS" triples stay in step.
    static const unsigned char zeroHead[kEntryHead] = {};
    uint64_t zeros = 0;
    uint64_t offset = 0;
    int seen = 0;
    unsigned char head[kEntryHead];
    while (seen < m_readLimit && reader.Read(offset, kEntryHead, head)) {
        const int32_t length = readLE32(head + 4);
        const uint64_t size = kEntryHead + static_cast<uint64_t>(length);
        if (length < 0 || size > payload.declared - offset || size > keptBytes)
            break;
        ++seen;
        if (length == 0 && std::memcmp(head, zeroHead, kEntryHead) == 0) {
            ++zeros;
            offset += size;
            continue;
        }
        for (; zeros > 0; --zeros)
            keep(zeroHead, 0, kEntryHead);
        if (!keep(head, offset, static_cast<size_t>(size)))
            break;
        offset += size;
    }
    // A payload that could not be read whole reads as zeros, as one cut short by the file's end.
    if (reader.failed() || entries.Kept().empty())
        return;

    m_sampleStride = entries.Stride();
    m_nGpsRaw = static_cast<int>(bytes.size());
    m_pGpsRaw = new unsigned char[bytes.size()];
    std::memcpy(m_pGpsRaw, bytes.data(), bytes.size());
    bytes = {};
    const size_t kept = entries.Kept().size();
    m_pGpsData = new GpsRecord[kept]();
    m_nGpsData = static_cast<int>(kept);
    m_nDecodedGps =
        forEachGpsEntry(m_pGpsRaw, m_nGpsRaw, [&](int index, const unsigned char* text, size_t length) {
            if (index > 0 && m_bFirstPacketBreak)
                return false;
            DecodeSentence(m_pGpsData[index], text, length);
            return true;
        });
}

void CMovieOldParser::ReadSensorBox(BoundedFile& file, const Mp4Box& box) {
    delete[] m_pSensorRaw;
    delete[] m_pSensorData;
    m_pSensorRaw = nullptr;
    m_pSensorData = nullptr;
    m_nSensorData = 0;
    m_nSensorSamples = 0;
    // No more triples than the recording can hold are kept: those in step with the "GPSR" entries
    // kept, one every m_sampleStride.
    const Payload payload = payloadOf(file, box);
    const uint64_t available = file.Available(payload.offset, payload.declared);
    const uint64_t kept = m_sampleStride <= 1
                              ? std::min<uint64_t>(available, static_cast<uint64_t>(m_sampleLimit) * 12)
                              : std::min<uint64_t>(SampleLimit::KeptAt(available / 12, m_sampleStride),
                                                   static_cast<uint64_t>(m_sampleLimit)) *
                                    12;
    if (kept > 0) {
        m_pSensorRaw = new unsigned char[kept]();
        m_nSensorData = static_cast<int>(kept);
        const bool read = m_sampleStride <= 1 ? file.ReadAt(payload.offset, m_pSensorRaw, kept) == kept
                                              : file.ReadEvery(payload.offset, 12, m_sampleStride, kept / 12,
                                                               m_pSensorRaw) == kept / 12;
        if (!payload.whole || !read)
            std::memset(m_pSensorRaw, 0, kept);
    }
    ParserOutput::printf("SENS_ATOM m_nSensorData=%d\n", m_nSensorData);
    ParserOutput::printf("nGPSDataNum : %d\n", m_nDecodedGps);
    // One sample per GPS entry decoded so far: none when no "GPSR" box came first.
    if (m_nDecodedGps <= 0)
        return;
    m_pSensorData = new SensorRecord[m_nDecodedGps]();
    m_nSensorSamples = m_nDecodedGps;
    const int triples = std::min(m_nDecodedGps, m_nSensorData / 12);
    for (int i = 0; i < triples; ++i) {
        const unsigned char* b = m_pSensorRaw + static_cast<size_t>(i) * 12;
        m_pSensorData[i] = SensorRecord{readLEFloat(b), readLEFloat(b + 4), readLEFloat(b + 8)};
    }
}

void CMovieOldParser::PadSensorData() {
    if (m_pSensorData == nullptr || m_nSensorSamples >= m_nGpsData)
        return;
    auto* padded = new SensorRecord[m_nGpsData]();
    std::copy(m_pSensorData, m_pSensorData + m_nSensorSamples, padded);
    delete[] m_pSensorData;
    m_pSensorData = padded;
    m_nSensorSamples = m_nGpsData;
}

void CMovieOldParser::DecodeSentence(GpsRecord& record, const unsigned char* text, size_t length) {
    const size_t copied = std::min(length, kBufferSize - 1);
    std::memcpy(m_buffer.get(), text, copied);
    m_buffer[copied] = 0;
    const std::string sentence(reinterpret_cast<const char*>(m_buffer.get()));

    // Commas separate the fields; runs of commas count as one, so empty fields shift the numbers.
    size_t pos = 0;
    for (int number = 1;; ++number) {
        pos = sentence.find_first_not_of(',', pos);
        if (pos == std::string::npos)
            return;
        const size_t end = std::min(sentence.find(',', pos), sentence.size());
        const std::string token = sentence.substr(pos, end - pos);
        pos = end;
        const char* t = token.c_str();
        switch (number) {
        case 1:
            record.isRmc = NmeaIsRmc(t);
            break;
        case 3:
            record.status = t[0];
            break;
        case 4:
            record.latitude = NmeaCoordinate(t, 2);
            break;
        case 5:
            record.latHemisphere = t[0];
            if (t[0] == 'S' || t[0] == 's')
                record.latitude = -record.latitude;
            break;
        case 6:
            record.longitude = NmeaCoordinate(t, 3);
            break;
        case 7:
            record.lngHemisphere = t[0];
            if (t[0] == 'W' || t[0] == 'w')
                record.longitude = -record.longitude;
            break;
        case 8:
            record.speed = NmeaSpeedKmh(t);
            break;
        case 9:
            record.course = std::atof(t);
            return;
        default:
            break;
        }
    }
}
