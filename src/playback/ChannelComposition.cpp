#include "playback/ChannelComposition.h"

#include "metadata/FFmpeg.h"
#include "metadata/RecordingList.h"
#include "metadata/RiffExtent.h"
#include "platform/media/RecordingInput.h"
#include "platform/system/Bundle.h"
#include "platform/system/FileErrorText.h"
#include "platform/system/FileManager.h"
#include "platform/system/Localization.h"
#include "platform/system/LogCategories.h"
#include "platform/system/PartialFile.h"
#include "shared/PlayerState.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr int kToolTimeoutMs = 10 * 60 * 1000; // a stream copy of the longest recording takes far less

void print(const QString& text) {
    platform::logLine(platform::lcPlayback(), text);
}

std::optional<QString> ffmpegTool() {
    auto& environment = channelCompositionEnvironment();
    return environment.ffmpegPath ? environment.ffmpegPath() : Bundle::ffmpegPath();
}

Process::Result runTool(const QString& program, const QStringList& arguments,
                        const std::function<bool()>& keepRunning) {
    auto& environment = channelCompositionEnvironment();
    if (environment.run)
        return environment.run(program, arguments, keepRunning);
    // The end of the error output tells a failed read of the card.
    return Process::runAndWait(program, arguments, kToolTimeoutMs, true, keepRunning);
}

// A list as the log shows it: ["a", "b"].
QString listText(const QStringList& list) {
    QStringList quoted;
    for (const QString& item : list)
        quoted.append(QLatin1Char('"') + item + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

std::shared_ptr<Asset> probedAsset(const QString& path) {
    auto asset = Asset::assetWithUrl(FileManager::fileURLWithPath(path));
    // Read the tracks here, beside the window, rather than at the first look on the main thread.
    asset->tracks();
    return asset;
}

bool isAvi(const QUrl& url) {
    return QFileInfo(url.path()).suffix().toLower() == QLatin1String("avi");
}

// The asset of one channel file of a composition: an AVI file's kept rewrap, an MP4 file's kept
// tracks, or else its own asset.
std::shared_ptr<Asset> channelAsset(const QUrl& file, bool avi) {
    std::shared_ptr<Asset> kept =
        RewrapCache::kept(file.isLocalFile() ? FileManager::filePath(file) : file.path());
    return kept || avi ? kept : Asset::assetWithUrl(file);
}

// Inserts the whole of `asset`'s duration of `source` into a new track of
// `composition`; prints `label` and the reason when that fails.
void insertWholeTrack(MutableComposition& composition, const std::shared_ptr<AssetTrack>& source,
                      const std::shared_ptr<Asset>& asset, const char* label) {
    auto track = composition.addMutableTrackWithMediaType(source->mediaType(), 0);
    if (!track)
        return;
    QString error;
    if (!track->insertTimeRange(MediaTimeRange(MediaTime::zero(), asset->duration()), source,
                                MediaTime::zero(), &error)) {
        print(QString::fromLatin1(label) + error);
        composition.removeTrack(track);
    }
}

} // namespace

ChannelCompositionEnvironment& channelCompositionEnvironment() {
    static ChannelCompositionEnvironment environment;
    return environment;
}

QStringList aviToMovArguments(const QString& input, const QString& output, bool hevc, int videoStreams,
                              bool retry, std::optional<quint64> readLimit) {
    // Only the camera's containers, only files (RecordingInput.h).
    QStringList arguments =
        platform::recordingToolInputOptions(readLimit ? "subfile,file" : platform::kRecordingProtocols);
    if (readLimit) {
        arguments << QStringLiteral("-i")
                  // The tool's arguments are encoded as file names are: the path's bytes survive.
                  << QFile::decodeName(QByteArray::fromStdString(
                         boundedInputUrl(QFile::encodeName(input).toStdString(), *readLimit)));
    } else {
        arguments << QStringLiteral("-i") << input;
    }
    arguments << QStringLiteral("-vcodec") << QStringLiteral("copy");
    if (hevc && !retry)
        arguments << QStringLiteral("-vtag") << QStringLiteral("hvc1");
    arguments << QStringLiteral("-acodec") << QStringLiteral("copy");
    const int last = retry ? videoStreams - 1 : videoStreams;
    for (int i = 0; i <= last; ++i)
        arguments << QStringLiteral("-map") << QStringLiteral("0:%1").arg(i);
    arguments << output;
    return arguments;
}

std::shared_ptr<MutableComposition> makeChannelComposition(const QUrl& url) {
    const orvoTableModel* entry = nullptr;
    for (const orvoTableModel& candidate : recordingList) {
        if (candidate.url == url) {
            entry = &candidate;
            break;
        }
    }
    if (!entry)
        return nullptr;
    const std::optional<QUrl> merge = entry->row.merge;
    const std::optional<QUrl> merge2 = entry->row.merge2;
    if (!merge && !merge2)
        return nullptr;

    // The extension of the selected file decides for its sibling files too.
    const bool avi = isAvi(url);
    const std::shared_ptr<Asset> forward = channelAsset(url, avi);
    const std::shared_ptr<Asset> backward = merge ? channelAsset(*merge, avi) : nullptr;

    const auto forwardVideo =
        forward ? forward->tracksWithMediaType(MediaType::Video) : QList<std::shared_ptr<AssetTrack>>{};
    if (forwardVideo.isEmpty()) {
        print(QStringLiteral("nil forward track"));
        return nullptr;
    }

    auto composition = MutableComposition::composition();
    insertWholeTrack(*composition, forwardVideo.first(), forward, "Error inserting forward track: ");

    if (backward) {
        const auto backwardVideo = backward->tracksWithMediaType(MediaType::Video);
        if (!backwardVideo.isEmpty())
            insertWholeTrack(*composition, backwardVideo.first(), backward,
                             "Error inserting backward track: ");
    }

    if (merge2) {
        const std::shared_ptr<Asset> inside = channelAsset(*merge2, avi);
        const auto insideVideo =
            inside ? inside->tracksWithMediaType(MediaType::Video) : QList<std::shared_ptr<AssetTrack>>{};
        if (insideVideo.isEmpty())
            print(QStringLiteral("nil or missing inside track"));
        else
            insertWholeTrack(*composition, insideVideo.first(), inside, "Error inserting inside track: ");
    }

    const auto sound = forward->tracksWithMediaType(MediaType::Audio);
    if (sound.isEmpty())
        print(QStringLiteral("nil soundTrack"));
    else
        insertWholeTrack(*composition, sound.first(), forward, "Error inserting sound track: ");
    return composition;
}

QString rewrapFolder() {
    const auto& environment = channelCompositionEnvironment();
    return environment.rewrapFolder ? environment.rewrapFolder() : RewrapCache::folder();
}

RewrapResult aviToMov(const QUrl& url, bool hevc) {
    return aviToMov(url, hevc, rewrapFolder());
}

RewrapResult aviToMov(const QUrl& url, bool hevc, const QString& folder,
                      const std::function<bool(double done)>& keepRunning) {
    using Outcome = RewrapResult::Outcome;
    RewrapResult outcome;
    const QString input = url.isLocalFile() ? FileManager::filePath(url) : url.path();
    // Taken first: a file that changes during the copy is copied again next time.
    outcome.source = FileStamp::of(input);
    // A pipe or a device (or a link to one) would block the tool, or never end.
    if (!FileManager::isRegularFile(input)) {
        print(QStringLiteral("aviToMov - not a regular file: ") + input);
        outcome.outcome = Outcome::NotAFile;
        return outcome;
    }
    FFmpeg reader;
    const int count = reader.getVideoStreamCount(input);
    const std::optional<quint64> readLimit =
        riffReadLimit(FileManager::fileSystemRepresentation(input).constData());
    // What the tool reads, against which the copy written so far is measured.
    const qint64 inputBytes = readLimit ? qint64(*readLimit) : QFileInfo(input).size();
    const std::optional<QString> tool = ffmpegTool();
    if (!tool) {
        outcome.outcome = Outcome::NoTool;
        return outcome;
    }

    // One run of the tool into a temporary file, which becomes the copy only when the tool
    // succeeded: a failed, cut-off or abandoned run never stands as a rewrap. Unreadable: the
    // tool failed, and may do better with other streams.
    bool readFailed = false;
    const auto attempt = [&](bool retry) {
        RewrapResult run;
        run.file = std::make_shared<RewrapCache::File>(folder);
        PartialFile partial(run.file->path());
        if (!partial.isOpen()) {
            run.reason = localizedFileError(partial.error());
            return run;
        }
        const QString written = partial.temporaryPath();
        QStringList arguments = aviToMovArguments(input, written, hevc, count, retry, readLimit);
        if (!retry)
            print(QStringLiteral("aviToMov param : ") + listText(arguments));
        // The temporary file exists already (this process holds it), and its name does not say
        // the container.
        for (const char* option : {"-y", "-f", "mov"})
            arguments.insert(arguments.size() - 1, QString::fromLatin1(option));
        const Process::Result result = runTool(*tool, arguments, [&] {
            if (!keepRunning)
                return true;
            const double bytes = double(QFileInfo(written).size());
            return keepRunning(inputBytes > 0 ? std::clamp(bytes / double(inputBytes), 0.0, 1.0) : 0.0);
        });
        if (result.cancelled) {
            run.outcome = Outcome::Abandoned;
            return run;
        }
        // A read of the card that failed half-way: the tool says so, and still ends with status 0.
        readFailed = platform::toolInputReadFailed(result.errorOutput, written);
        if (!readFailed && result.started && !result.crashed && result.exitCode == 0 &&
            QFileInfo(written).size() > 0) {
            // A cache, not a durable output: the rename alone makes it the copy.
            if (!partial.commit(false)) {
                run.reason = localizedFileError(partial.error());
                return run;
            }
            run.file->hold();
            run.asset = probedAsset(run.file->path());
            if (!run.asset->tracks().isEmpty()) {
                run.outcome = Outcome::Rewrapped;
                return run;
            }
            run.asset = nullptr;
        }
        if (const int named = fileErrorNamedIn(result.errorOutput); named && !readFailed) {
            run.reason = localizedFileError(named); // the cache's disk is full, or not writable
            return run;
        }
        run.outcome = Outcome::Unreadable;
        run.reason = localized(platform::kUnreadableRecordingMessage);
        return run;
    };

    const FileStamp source = outcome.source;
    outcome = attempt(false);
    // The first run maps one stream more than there are video streams, for the sound; a
    // recording without sound has none there and gets the video streams alone. A file without
    // video has no stream to map alone, and a recording that failed to read fails again.
    if (outcome.outcome == Outcome::Unreadable && count > 0 && !readFailed) {
        outcome = attempt(true);
        if (outcome.asset)
            print(outcome.asset->description());
    }
    if (outcome.outcome != Outcome::Rewrapped)
        outcome.file.reset();
    outcome.source = source;
    return outcome;
}

bool hasMultipleVideoTracks(const std::shared_ptr<Asset>& asset) {
    return videoTrackCount(asset) > 1;
}

qint64 videoTrackCount(const std::shared_ptr<Asset>& asset) {
    if (!asset)
        return 0;
    qint64 count = 0;
    for (const auto& track : asset->tracks())
        if (track->mediaType() == MediaType::Video)
            ++count;
    return count;
}
