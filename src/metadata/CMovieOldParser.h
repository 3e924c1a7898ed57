#pragma once

#include "metadata/ISimpleParser.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class BoundedFile;
struct Mp4Box;

// Parser of MP4 recordings that keep their metadata in two boxes of their own: "GPSR", a run
// of length-prefixed NMEA sentences, and "SENS", a run of little-endian float x, y, z triples.
class CMovieOldParser : public ISimpleParser {
public:
    static constexpr size_t kBufferSize = 1048576;

    explicit CMovieOldParser(bool firstPacketBreak);
    ~CMovieOldParser() override;

    // Walks the box tree and decodes "GPSR" and "SENS" (only the first entry with
    // m_bFirstPacketBreak); always returns 0, the result is in the members.
    long Parse(const char* path) override;
    long Clear() override;

private:
    void OnBox(BoundedFile& file, Mp4Box& box, bool& video);
    // The samples kept and looked at in a recording of `seconds` (SampleLimit).
    void SetLimits(std::optional<double> seconds);
    void ReadGpsBox(BoundedFile& file, const Mp4Box& box);
    void ReadSensorBox(BoundedFile& file, const Mp4Box& box);
    void DecodeSentence(GpsRecord& record, const unsigned char* text, size_t length);
    // Gives the sample array at least m_nGpsData entries, the added ones zero.
    void PadSensorData();

    std::unique_ptr<unsigned char[]> m_buffer;
    int m_nDecodedGps = 0;       // GPS entries decoded, the number of samples "SENS" yields
    int m_nSensorSamples = 0;    // entries of m_pSensorData
    int m_sampleLimit = 0;       // the most samples the recording keeps (SampleLimit)
    int m_readLimit = 0;         // the most "GPSR" entries looked at
    uint64_t m_sampleStride = 1; // the "GPSR" entries kept are one every so many, and so the triples
};
