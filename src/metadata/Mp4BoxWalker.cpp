#include "metadata/Mp4BoxWalker.h"

#include <algorithm>
#include <cstring>

namespace {

uint64_t saturatingAdd(uint64_t a, uint64_t b) {
    return b > Mp4Box::kNoResume - a ? Mp4Box::kNoResume : a + b;
}

} // namespace

Mp4BoxWalker::Mp4BoxWalker(BoundedFile& file, std::initializer_list<std::string_view> knownTypes)
    : m_file(file), m_knownTypes(knownTypes) {}

bool Mp4BoxWalker::IsKnown(const char* type) const {
    const std::string_view fourCC(type, 4);
    return std::find(m_knownTypes.begin(), m_knownTypes.end(), fourCC) != m_knownTypes.end();
}

bool Mp4BoxWalker::IsContainer(const Mp4Box& box) {
    return box.Is("moov") || box.Is("trak") || box.Is("mdia") || box.Is("minf") || box.Is("stbl") ||
           box.Is("udta") || box.Is("udat");
}

std::optional<double> Mp4BoxWalker::MovieSeconds(BoundedFile& file, const Mp4Box& mvhd) {
    // After the header: version and flags, then (version 1) 64-bit creation and modification
    // times, the 32-bit time scale and a 64-bit duration, or (version 0) the same in 32 bits.
    unsigned char f[32] = {};
    const uint64_t wanted = mvhd.Holds(8, sizeof f) ? sizeof f : mvhd.size > 8 ? mvhd.size - 8 : 0;
    const size_t got = file.ReadAt(mvhd.start + 8, f, static_cast<size_t>(wanted));
    const auto be = [&f](size_t at, size_t bytes) {
        uint64_t value = 0;
        for (size_t i = 0; i < bytes; ++i)
            value = value << 8 | f[at + i];
        return value;
    };
    const bool v1 = got > 0 && f[0] == 1;
    if (got < (v1 ? 32u : 20u))
        return std::nullopt;
    const uint64_t timescale = v1 ? be(20, 4) : be(12, 4);
    const uint64_t duration = v1 ? be(24, 8) : be(16, 4);
    // All ones: a duration the writer did not know.
    if (timescale == 0 || duration == 0 ||
        duration == (v1 ? std::numeric_limits<uint64_t>::max() : 0xFFFFFFFFu))
        return std::nullopt;
    return double(duration) / double(timescale);
}

void Mp4BoxWalker::Walk(const Handler& onBox) {
    uint64_t pos = 0;      // where the next header is read
    uint64_t boxStart = 0; // the box-start offset the fields are read from
    bool firstHeader = true;
    uint64_t lastHeader = 0;
    std::vector<uint64_t> openEnds; // ends of the containers entered, innermost last

    // A box start past the end of the file holds no fields: nothing more can be found.
    while (pos < m_file.Size() && boxStart <= m_file.Size()) {
        // A header at or before the previous one would walk the same boxes again.
        if (!firstHeader && pos <= lastHeader)
            break;
        unsigned char header[8];
        if (!m_file.ReadExactAt(pos, header, sizeof header))
            break;
        firstHeader = false;
        lastHeader = pos;

        Mp4Box box;
        std::memcpy(box.type, header + 4, 4);
        if (!IsKnown(box.type))
            break;
        const uint32_t size32 = (uint32_t(header[0]) << 24) | (uint32_t(header[1]) << 16) |
                                (uint32_t(header[2]) << 8) | uint32_t(header[3]);
        while (!openEnds.empty() && openEnds.back() <= pos)
            openEnds.pop_back();

        if (box.Is("ftyp")) {
            if (size32 <= 7)
                break;
            pos = boxStart = saturatingAdd(boxStart, size32);
            continue;
        }

        uint64_t size = size32;
        if (size32 == 1 && !m_file.ReadBE64At(pos + 8, size))
            break;
        box.start = boxStart;
        box.header = pos;
        box.size = size;
        onBox(box);
        if (size <= 7)
            break;

        if (IsContainer(box)) {
            if (openEnds.size() >= kMaxDepth)
                break;
            openEnds.push_back(saturatingAdd(pos, size));
            pos = boxStart = saturatingAdd(boxStart, 8);
        } else {
            pos = box.resumeAt != Mp4Box::kNoResume ? box.resumeAt : saturatingAdd(pos, size);
            boxStart = saturatingAdd(boxStart, size);
        }
    }
}
