#pragma once

// The media routines both players load a recording with: the channel
// composition of a recording's channel files, the rewrap of an AVI recording
// into a MOV file that the players can hand over like any other asset, and the
// video-track counts. They keep no state of their own (the rewrapped copies
// are kept by RewrapCache).

#include "metadata/orvoPacketModel.h"
#include "platform/media/Asset.h"
#include "platform/media/MutableComposition.h"
#include "platform/system/Process.h"
#include "playback/RewrapCache.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The outside world the routines reach, replaceable for tests. Each empty
// member falls back to the real thing.
struct ChannelCompositionEnvironment {
    // The folder of the rewrapped copies (default: the player's cache folder, RewrapCache::folder).
    std::function<QString()> rewrapFolder;
    // The `ffmpeg` tool (default: Bundle::ffmpegPath).
    std::function<std::optional<QString>()> ffmpegPath;
    // Runs the tool and waits for it on the calling thread, killing it once `keepRunning`
    // answers false (default: Process::runAndWait, the end of the error output kept).
    std::function<Process::Result(const QString& program, const QStringList& arguments,
                                  const std::function<bool()>& keepRunning)>
        run;
    // A modal alert, title and message being "Localizable" keys (default: the alert the
    // screen hands RecordingPlayback, RecordingPlayback::Hooks::alert).
    std::function<void(const QString& title, const QString& message)> alert;
    // Reads the tracks of an MP4 channel file on the calling thread, beside the window
    // (default: Asset::assetWithUrl, its tracks read).
    std::function<std::shared_ptr<Asset>(const QUrl& file)> readTracks;
    // Reads a recording's metadata on the calling thread, beside the window (default:
    // parseUserData, and the reader of a file no parser reads, as getUserData).
    std::function<std::optional<orvoPacketModel>(const QString& path)> readMetadata;
};

// The process-wide environment of the routines; tests replace its members.
ChannelCompositionEnvironment& channelCompositionEnvironment();

// The folder the rewraps are written to (see ChannelCompositionEnvironment::rewrapFolder).
QString rewrapFolder();

// The tool's arguments for a rewrap of `input` into `output`: the first run
// maps the streams 0 to videoStreams inclusive (and tags HEVC video "hvc1"),
// the retry maps the streams 0 to videoStreams - 1, never with the tag. With
// `readLimit` the tool reads only the first readLimit bytes of the input (the
// end of a recording's valid data, see riffReadLimit). The input is read only
// as one of the camera's containers, from the file alone (RecordingInput.h).
QStringList aviToMovArguments(const QString& input, const QString& output, bool hevc, int videoStreams,
                              bool retry, std::optional<quint64> readLimit = std::nullopt);

// One asset of the recording at `url` joining its front file with its rear
// (`merge`) and inside (`merge2`) files from recordingList: the video tracks
// in that order, then the front file's sound. The channel files of an AVI
// recording are taken as their kept rewraps (RewrapCache), which must have
// been made first. Null when the URL is not in recordingList, when the
// recording has no sibling file, or when the front file gives no video track.
// An MP4 channel file whose tracks are kept (RewrapCache) is not read again.
std::shared_ptr<MutableComposition> makeChannelComposition(const QUrl& url);

// What a rewrap came to.
struct RewrapResult {
    enum class Outcome {
        Rewrapped,  // `asset` plays the copy `file`
        NotAFile,   // the input is no regular file (a pipe, a device, gone): nothing was run
        NoTool,     // there is no `ffmpeg` to run
        Unreadable, // the tool could not read the recording (a failed read, a damaged file)
        Failed,     // the copy could not be written (`reason` says why)
        Abandoned,  // given up by keepRunning: the tool was killed
    };
    Outcome outcome = Outcome::Failed;
    FileStamp source; // the recording's file as it was before the copy
    std::shared_ptr<Asset> asset;
    std::shared_ptr<RewrapCache::File> file; // the copy, removed with its last holder
    QString reason;                          // why it failed, in the interface language
};

// Rewraps the AVI file at `url` without re-encoding into a new copy in
// `folder` (see RewrapCache); `hevc` tags HEVC video for the players. A run
// counts only when the tool exits with status 0, tells of no failed read of
// the input (it exits 0 after one, leaving a copy cut short) and leaves a
// readable file; the tool writes a temporary file that takes the copy's name
// only then. When the first run fails otherwise (a recording without sound has
// no stream after its video), a second maps the video streams alone. Only the
// recording's valid data is read (a power cut's preallocated tail is not).
// Runs on the calling thread (any thread; it shows nothing) and blocks until
// the tool has exited (twice at most), asking `keepRunning` now and then,
// with the part of the copy written so far (0 to 1), whether to go on.
RewrapResult aviToMov(const QUrl& url, bool hevc, const QString& folder,
                      const std::function<bool(double done)>& keepRunning = {});
// The same into rewrapFolder().
RewrapResult aviToMov(const QUrl& url, bool hevc);

// More than one video track.
bool hasMultipleVideoTracks(const std::shared_ptr<Asset>& asset);
// The number of video tracks; 0 without an asset.
qint64 videoTrackCount(const std::shared_ptr<Asset>& asset);
