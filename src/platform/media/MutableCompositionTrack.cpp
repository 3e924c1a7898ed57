/*
 * A composition track starts empty, with a zero range at zero and no source. insertTimeRange
 * copies one source track's stream identity into it, once only. Afterwards insertEmptyTimeRange
 * may extend its range past the media. Empty spans are refused until media is in, and a second
 * insertion is refused.
 */
#include "platform/media/MutableCompositionTrack.h"

MutableCompositionTrack::MutableCompositionTrack(int trackID, MediaType mediaType) {
    m_trackID = trackID;
    m_mediaType = mediaType;
    // The zero range means the track adds nothing to the composition until media is inserted.
    m_timeRange = MediaTimeRange(MediaTime::zero(), MediaTime::zero());
}

bool MutableCompositionTrack::insertTimeRange(const MediaTimeRange& timeRange,
                                              const std::shared_ptr<AssetTrack>& track,
                                              const MediaTime& startTime, QString* error) {
    // The reason is written only when the caller passed somewhere to put it.
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!track || !track->hasSource())
        return fail(QStringLiteral("The source track holds no media."));
    if (track->mediaType() != m_mediaType)
        return fail(QStringLiteral("The source track is %1, the composition track %2.")
                        .arg(mediaTypeName(track->mediaType()), mediaTypeName(m_mediaType)));
    if (!timeRange.isValid() || timeRange.duration.value() <= 0)
        return fail(QStringLiteral("The time range %1 + %2 is not a valid span.")
                        .arg(timeRange.start.description(), timeRange.duration.description()));
    // Only a range that starts at zero and is placed at zero is accepted; a non-numeric startTime
    // is refused.
    if (timeRange.start != MediaTime::zero() || !startTime.isNumeric() || startTime != MediaTime::zero())
        return fail(QStringLiteral("Only a range from time zero placed at time zero can be inserted."));
    // This refuses a second insertion, since a source is present only after a successful one.
    if (hasSource())
        return fail(QStringLiteral("The composition track already holds media."));

    MediaTime length = timeRange.duration;
    const MediaTime available = track->timeRange().duration;
    // For example, asking for 65 s of a 60 s track gives 60 s; a source of unknown or zero length
    // leaves the request as it is.
    if (available.isNumeric() && available.value() > 0)
        length = MediaTime::minimum(length, available);

    m_sourcePath = track->sourcePath();
    m_streamIndex = track->streamIndex();
    m_typeOrdinal = track->typeOrdinal();
    m_naturalSize = track->naturalSize();
    m_codecName = track->codecName();
    m_sourceAudioTracks = track->sourceAudioTracks();
    m_timeRange = MediaTimeRange(MediaTime::zero(), length);
    // The empty end of a composition track stays empty in this one.
    const MediaTime media = track->mediaDuration();
    // For example, a source whose range is 90 s with 60 s of media, inserted at 90 s, keeps 60 s.
    // Inserted at 50 s, it is not shorter than the range, so the media fills it.
    m_mediaDuration = media.isNumeric() && media < length ? media : MediaTime::invalid();
    return true;
}

bool MutableCompositionTrack::insertEmptyTimeRange(const MediaTimeRange& timeRange, QString* error) {
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!hasSource())
        return fail(QStringLiteral("The composition track holds no media to follow."));
    // The span has to start exactly at the current end, so the track stays one piece.
    if (!timeRange.isValid() || timeRange.duration.value() <= 0 || timeRange.start != m_timeRange.end())
        return fail(QStringLiteral("An empty range is only added at the track's end (%1).")
                        .arg(m_timeRange.end().description()));
    // The first empty span fixes the media length at the range so far; later spans leave it as it
    // is.
    if (!m_mediaDuration.isNumeric())
        m_mediaDuration = m_timeRange.duration;
    // For example, 60 s of media plus a 30 s span starting at 60 s gives a range of 0 to 90 s with
    // mediaDuration 60 s.
    m_timeRange = MediaTimeRange(m_timeRange.start, m_timeRange.duration + timeRange.duration);
    return true;
}
