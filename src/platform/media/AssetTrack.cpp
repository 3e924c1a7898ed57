/*
 * Log text for tracks: mediaTypeName names a type, and description joins the identifier, the type,
 * whichever of codec, size and source are known, and the time range.
 */
#include "platform/media/AssetTrack.h"

// A value matching no case falls through to "other", as does MediaType::Other.
QString mediaTypeName(MediaType type) {
    switch (type) {
    case MediaType::Video:
        return QStringLiteral("video");
    case MediaType::Audio:
        return QStringLiteral("audio");
    case MediaType::Other:
        break;
    }
    return QStringLiteral("other");
}

// Every probed field is copied; m_mediaDuration keeps its invalid default, so the media fills the
// whole range.
AssetTrack::AssetTrack(const Fields& fields)
    : m_trackID(fields.trackID), m_mediaType(fields.mediaType), m_sourcePath(fields.sourcePath),
      m_streamIndex(fields.streamIndex), m_typeOrdinal(fields.typeOrdinal), m_timeRange(fields.timeRange),
      m_naturalSize(fields.naturalSize), m_codecName(fields.codecName),
      m_sourceAudioTracks(fields.sourceAudioTracks) {}

QString AssetTrack::description() const {
    QString text = QStringLiteral("<AssetTrack %1 %2").arg(m_trackID).arg(mediaTypeName(m_mediaType));
    if (!m_codecName.isEmpty())
        text += QLatin1Char(' ') + m_codecName;
    if (m_naturalSize.isValid() && !m_naturalSize.isEmpty())
        text += QStringLiteral(" %1x%2").arg(m_naturalSize.width()).arg(m_naturalSize.height());
    // A composition track with nothing inserted prints "(empty)" in place of a path and stream.
    if (hasSource())
        text += QStringLiteral(" %1#%2").arg(m_sourcePath).arg(m_streamIndex);
    else
        text += QStringLiteral(" (empty)");
    text += QStringLiteral(" start %1 duration %2>")
                .arg(m_timeRange.start.description(), m_timeRange.duration.description());
    return text;
}
