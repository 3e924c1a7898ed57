/*
 * Wraps one libavformat input context for reading a recording's streams. open allocates a context
 * and opens the file, as a bounded sub-range when a RIFF read limit applies, and findStreamInfo
 * then probes the streams. The query methods walk the context's streams by index. close, which
 * open and the destructor also run, frees the context and resets it to null, so the stream loops
 * then see no streams.
 */
#include "metadata/AvInput.h"

#include "metadata/RiffExtent.h"
#include "platform/media/RecordingInput.h"

#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

AvInput::~AvInput() {
    close();
}

bool AvInput::open(const char* path) {
    // Any earlier input is closed first, so one object can be reopened without leaking its
    // context.
    close();
    m_context = avformat_alloc_context();
    if (m_context == nullptr) {
        m_error = AVERROR(ENOMEM);
        return false;
    }
    // Only the camera's containers, only files (RecordingInput.h).
    std::string url;
    const char* protocols = platform::kRecordingProtocols;
    // Without a read limit, url stays empty and the recording protocols apply unchanged.
    if (const std::optional<std::uint64_t> limit = path != nullptr ? riffReadLimit(path) : std::nullopt) {
        // An AVI recording followed by what is not its data (a power cut's preallocated tail):
        // read only its data, or the demuxer searches the whole tail for the next chunk.
        url = boundedInputUrl(path, *limit);
        protocols = "subfile,file";
    }
    // On failure the context is freed and set to null.
    m_error = platform::openRecordingInput(&m_context, path, url, protocols);
    return m_error >= 0;
}

bool AvInput::findStreamInfo() {
    if (m_context == nullptr)
        return false;
    // Reads packets to fill in stream parameters the header lacks; it needs open to have
    // succeeded.
    m_error = avformat_find_stream_info(m_context, nullptr);
    return m_error >= 0;
}

bool AvInput::streamTypesKnown() const {
    if (m_context == nullptr)
        return false;
    for (unsigned i = 0; i < streamCount(); ++i)
        if (streamType(i) == AVMEDIA_TYPE_UNKNOWN)
            return false;
    return true;
}

void AvInput::close() {
    if (m_context != nullptr)
        avformat_close_input(&m_context);
    m_context = nullptr;
}

unsigned AvInput::streamCount() const {
    return m_context != nullptr ? m_context->nb_streams : 0;
}

int AvInput::streamType(unsigned i) const {
    // Callers pass i below streamCount() of an open input; a stream without codec parameters reads
    // as an unknown type.
    const AVStream* stream = m_context->streams[i];
    return stream->codecpar != nullptr ? int(stream->codecpar->codec_type) : int(AVMEDIA_TYPE_UNKNOWN);
}

int AvInput::streamCodecId(unsigned i) const {
    const AVStream* stream = m_context->streams[i];
    return stream->codecpar != nullptr ? int(stream->codecpar->codec_id) : int(AV_CODEC_ID_NONE);
}

int AvInput::countStreams(int type) const {
    int count = 0;
    for (unsigned i = 0; i < streamCount(); ++i)
        count += streamType(i) == type ? 1 : 0;
    return count;
}

int AvInput::videoStreamIndex() const {
    for (unsigned i = 0; i < streamCount(); ++i)
        if (streamType(i) == AVMEDIA_TYPE_VIDEO)
            return int(i);
    return -1;
}

int AvInput::dataStreamIndex() const {
    for (unsigned i = 0; i < streamCount(); ++i) {
        const int type = streamType(i);
        if (type == AVMEDIA_TYPE_DATA || type == AVMEDIA_TYPE_SUBTITLE || type == AVMEDIA_TYPE_ATTACHMENT)
            return int(i);
    }
    return -1;
}

std::optional<double> AvInput::durationSeconds() const {
    if (m_context == nullptr)
        return std::nullopt;
    // The container duration, in AV_TIME_BASE units, wins when it is set: 90,000,000 gives 90
    // seconds.
    if (m_context->duration > 0 && m_context->duration != AV_NOPTS_VALUE)
        return double(m_context->duration) / AV_TIME_BASE;
    std::optional<double> longest;
    for (unsigned i = 0; i < streamCount(); ++i) {
        const AVStream* stream = m_context->streams[i];
        if (stream->duration <= 0 || stream->duration == AV_NOPTS_VALUE || stream->time_base.den == 0)
            continue;
        // Stream durations are in their own time base: 2,700,000 ticks at 1/90000 is 30 seconds.
        const double seconds = double(stream->duration) * av_q2d(stream->time_base);
        if (!longest || seconds > *longest)
            longest = seconds;
    }
    return longest;
}
