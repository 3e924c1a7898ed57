// Channel compositions, the AVI rewrap and the video-track counts.

#include "common/PlaybackTestFixtures.h"
#include "common/PlaylistRecording.h"

#include "platform/system/Bundle.h"
#include "playback/RecordingPlayback.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

using namespace playbacktest;

namespace {

// The file names of the composition's video-track sources, in track order, so a case can check
// which channels were joined and in what order.
QStringList videoSources(const std::shared_ptr<Asset>& asset) {
    QStringList sources;
    for (const auto& track : asset->tracksWithMediaType(MediaType::Video))
        sources.append(QFileInfo(track->sourcePath()).fileName());
    return sources;
}

QString name(const QString& path) {
    return QFileInfo(path).fileName();
}

// Player state is reset before and after each test, so the recording list and environment set by
// one test do not reach the next.
class ChannelCompositionTest : public ::testing::Test {
protected:
    void SetUp() override { resetPlayerState(); }
    void TearDown() override { resetPlayerState(); }
};

} // namespace

// Each case is a recording entry whose optional rear and inside channels may be absent or may have
// no video (notMedia). The expected video list keeps the order front, rear, inside and drops any
// channel without video.
TEST_F(ChannelCompositionTest, JoinsTheChannelFilesOfARecording) {
    const Files& f = files();
    struct Case {
        const char* what;
        orvoTableModel entry;
        QStringList video; // file names of the video tracks, in order
        bool sound;
    };
    const Case cases[] = {
        {"front, rear and inside",
         entry(f.front, f.rear, f.inside),
         {name(f.front), name(f.rear), name(f.inside)},
         true},
        {"front and rear", entry(f.front, f.rear), {name(f.front), name(f.rear)}, true},
        {"front and inside, no rear",
         entry(f.front, std::nullopt, f.inside),
         {name(f.front), name(f.inside)},
         true},
        {"rear without video", entry(f.front, f.notMedia, f.inside), {name(f.front), name(f.inside)}, true},
        {"inside unreadable", entry(f.front, f.rear, f.notMedia), {name(f.front), name(f.rear)}, true},
        {"front without sound", entry(f.frontSilent, f.rear), {name(f.frontSilent), name(f.rear)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An unrelated single-file entry sits before the case's entry, so the composition has to
        // find its recording by URL among others.
        recordingList = {entry(f.single), c.entry};
        const auto composition = makeChannelComposition(c.entry.url);
        ASSERT_NE(composition, nullptr);
        EXPECT_EQ(videoSources(composition), c.video);
        const auto sound = composition->tracksWithMediaType(MediaType::Audio);
        EXPECT_EQ(sound.size(), c.sound ? 1 : 0);
        if (c.sound) {
            // The one sound track comes from the file named by the entry's own URL, the front
            // channel.
            EXPECT_EQ(QFileInfo(sound.first()->sourcePath()).fileName(), name(c.entry.url.path()));
        }
        // The sound track comes last, after every video track.
        EXPECT_EQ(composition->tracks().last()->mediaType(), c.sound ? MediaType::Audio : MediaType::Video);
        EXPECT_EQ(videoTrackCount(composition), c.video.size());
        // Every case keeps at least two video channels, so hasMultipleVideoTracks is always true
        // here.
        EXPECT_TRUE(hasMultipleVideoTracks(composition));
        // Every channel starts at zero.
        for (const auto& track : composition->tracks())
            EXPECT_EQ(track->timeRange().start, MediaTime::zero());
    }
}

// nullptr is expected for a file with no channel siblings, a URL not in the list, a front file
// without video, and an empty URL.
TEST_F(ChannelCompositionTest, GivesNothingForALoneOrUnknownRecording) {
    const Files& f = files();
    recordingList = {entry(f.single), entry(f.front, f.rear, f.inside), entry(f.notMedia, f.rear)};
    EXPECT_EQ(makeChannelComposition(QUrl::fromLocalFile(f.single)), nullptr) << "no sibling files";
    EXPECT_EQ(makeChannelComposition(QUrl::fromLocalFile(f.rear)), nullptr) << "not in the list";
    EXPECT_EQ(makeChannelComposition(QUrl::fromLocalFile(f.notMedia)), nullptr) << "front without video";
    EXPECT_EQ(makeChannelComposition(QUrl()), nullptr);
}

TEST_F(ChannelCompositionTest, CountsVideoTracks) {
    const Files& f = files();
    EXPECT_EQ(videoTrackCount(nullptr), 0);
    EXPECT_FALSE(hasMultipleVideoTracks(nullptr));
    // A null asset counts 0, a file without video counts 0, and a single AVI holding two video
    // streams counts 2 tracks on its own.
    EXPECT_EQ(videoTrackCount(Asset::assetWithUrl(QUrl::fromLocalFile(f.notMedia))), 0);
    EXPECT_EQ(videoTrackCount(Asset::assetWithUrl(QUrl::fromLocalFile(f.single))), 1);
    EXPECT_FALSE(hasMultipleVideoTracks(Asset::assetWithUrl(QUrl::fromLocalFile(f.single))));
    EXPECT_EQ(videoTrackCount(Asset::assetWithUrl(QUrl::fromLocalFile(f.twoStreamAvi))), 2);
}

TEST(AviRewrapArguments, FirstRunAndRetry) {
    // The input is read only as a camera's container, from the file alone.
    const QStringList restricted{"-format_whitelist", "mov,mp4,m4a,3gp,3g2,mj2,avi", "-protocol_whitelist",
                                 "file"};
    // With the first flag set, the second argument 2 and the last flag clear, the output is tagged
    // hvc1 and three streams are mapped, 0:0 to 0:2, one more than the number given.
    EXPECT_EQ(aviToMovArguments("/in.avi", "/m/temp.mov", true, 2, false),
              restricted + (QStringList{"-i", "/in.avi", "-vcodec", "copy", "-vtag", "hvc1", "-acodec",
                                        "copy", "-map", "0:0", "-map", "0:1", "-map", "0:2", "/m/temp.mov"}));
    // With the last flag set, the hvc1 tag goes and only 0:0 and 0:1 are mapped.
    EXPECT_EQ(aviToMovArguments("/in.avi", "/m/temp.mov", true, 2, true),
              restricted + (QStringList{"-i", "/in.avi", "-vcodec", "copy", "-acodec", "copy", "-map", "0:0",
                                        "-map", "0:1", "/m/temp.mov"}));
    // With the first flag clear and a count of 1, there is no hvc1 tag and 0:0 and 0:1 are mapped.
    EXPECT_EQ(aviToMovArguments("/in.avi", "/m/temp.mov", false, 1, false),
              restricted + (QStringList{"-i", "/in.avi", "-vcodec", "copy", "-acodec", "copy", "-map", "0:0",
                                        "-map", "0:1", "/m/temp.mov"}));
}

namespace {

// What one run of a stand-in tool leaves in its output file, and how it ends.
enum class Leaves { Nothing, Empty, Garbage, Recording };
struct FakeRun {
    int exitCode;
    Leaves leaves;
    bool crashed = false;   // killed (the time limit) or crashed
    bool readError = false; // it tells of a failed read of its input (and ends as it ends)
};

// The files in `folder`, hidden ones included.
QStringList folderFiles(const QString& folder) {
    // QDir::Hidden is needed so dot-named partial outputs are counted too.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST_F(ChannelCompositionTest, RewrapRetriesAndLeavesNothingHalfWritten) {
    const Files& f = files();
    QTemporaryDir cache;
    // The guard's path is where rewraps are written; the checks below expect the first run's
    // output there.
    MediaEnvironmentGuard guard(cache.path());
    using Outcome = RewrapResult::Outcome;
    struct Case {
        const char* what;
        std::optional<QString> tool;
        QList<FakeRun> runs;
        Outcome outcome;
    };
    // This path is never executed: the run function below replaces the process and only checks
    // that it is handed this program.
    const QString tool = QStringLiteral("/x/ffmpeg");
    const Case cases[] = {
        {"first run writes", tool, {{0, Leaves::Recording}}, Outcome::Rewrapped},
        {"retry writes", tool, {{1, Leaves::Nothing}, {0, Leaves::Recording}}, Outcome::Rewrapped},
        // A recording without sound: the first run maps a stream that is not there, fails and
        // leaves an empty file.
        {"first run fails leaving an empty file",
         tool,
         {{1, Leaves::Empty}, {0, Leaves::Recording}},
         Outcome::Rewrapped},
        {"first run succeeds but writes nothing",
         tool,
         {{0, Leaves::Empty}, {0, Leaves::Recording}},
         Outcome::Rewrapped},
        {"first run fails after writing a part",
         tool,
         {{1, Leaves::Recording}, {0, Leaves::Recording}},
         Outcome::Rewrapped},
        {"first run writes no movie",
         tool,
         {{0, Leaves::Garbage}, {0, Leaves::Recording}},
         Outcome::Rewrapped},
        {"both runs killed at the time limit",
         tool,
         {{-1, Leaves::Recording, true}, {-1, Leaves::Recording, true}},
         Outcome::Unreadable},
        {"retry fails with an empty file",
         tool,
         {{1, Leaves::Empty}, {1, Leaves::Empty}},
         Outcome::Unreadable},
        {"neither writes", tool, {{1, Leaves::Nothing}, {1, Leaves::Nothing}}, Outcome::Unreadable},
        // The card failed half-way: the tool ends well with a copy cut short, and is not run again.
        {"a failed read of the card", tool, {{0, Leaves::Recording, false, true}}, Outcome::Unreadable},
        {"no tool", std::nullopt, {}, Outcome::NoTool},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<QStringList> runs;
        auto& environment = channelCompositionEnvironment();
        // Returning nullopt here is what gives the NoTool outcome, with no run at all.
        environment.ffmpegPath = [&] { return c.tool; };
        // Records each argument list and plays back the scripted replies. A run beyond the script
        // gets a failing result, so an unexpected extra run shows up in the count at the end.
        environment.run = [&](const QString& program, const QStringList& arguments,
                              const std::function<bool()>&) {
            EXPECT_EQ(program, *c.tool);
            const qsizetype run = runs.size();
            runs.append(arguments);
            if (run >= c.runs.size())
                return Process::Result{true, 1, false};
            const FakeRun& fake = c.runs[run];
            QFile target(arguments.last());
            if (fake.leaves == Leaves::Recording) {
                // The existing file is removed first because QFile::copy does not overwrite. The
                // copy of a real recording plays the part of a finished output.
                QFile::remove(arguments.last());
                QFile::copy(f.single, arguments.last());
            } else if (fake.leaves != Leaves::Nothing && target.open(QIODevice::WriteOnly)) {
                target.write(fake.leaves == Leaves::Garbage ? QByteArray("no movie") : QByteArray());
            }
            // The reply's text names the input with an I/O error. The case expects Unreadable
            // after this single run, with no retry.
            const QByteArray said = fake.readError ? f.twoStreamAvi.toUtf8() + ": Input/output error\n" : "";
            return Process::Result{true, fake.exitCode, fake.crashed, false, said};
        };
        const RewrapResult result = aviToMov(QUrl::fromLocalFile(f.twoStreamAvi), true);
        // The run count equals the scripted count, for example one run for "first run writes", two
        // where the first fails, and none for "no tool".
        EXPECT_EQ(runs.size(), c.runs.size());
        EXPECT_EQ(result.outcome, c.outcome);
        // Only a finished rewrap stands in the folder; nothing half-written is left behind.
        if (result.asset) {
            EXPECT_EQ(result.asset->url().toLocalFile(), result.file->path());
            EXPECT_EQ(videoTrackCount(result.asset), 1);
            EXPECT_EQ(folderFiles(cache.path()), QStringList{QFileInfo(result.file->path()).fileName()});
        } else {
            EXPECT_TRUE(folderFiles(cache.path()).isEmpty())
                << folderFiles(cache.path()).join(' ').toStdString();
        }
        if (!runs.isEmpty()) {
            // The first run asks for the hvc1 tag and writes into the cache folder.
            EXPECT_TRUE(runs[0].contains("hvc1"));
            EXPECT_EQ(QFileInfo(runs[0].last()).absolutePath(), cache.path());
        }
        if (runs.size() == 2) {
            EXPECT_FALSE(runs[1].contains("hvc1"));
            // The retry drops hvc1, maps only 0:0 and 0:1, and ends with -y and -f mov, which tell
            // ffmpeg to overwrite and to write the mov format whatever the file name.
            EXPECT_EQ(runs[1].mid(runs[1].size() - 8),
                      (QStringList{"-map", "0:0", "-map", "0:1", "-y", "-f", "mov", runs[1].last()}));
        }
    }
}

TEST_F(ChannelCompositionTest, RewrapPlaysEveryAviAndRefusesWhatIsNoFile) {
    if (!Bundle::ffmpegPath())
        GTEST_SKIP() << "no ffmpeg";
    QTemporaryDir movies;
    // Hostile files of their own: other tests list the shared recordings folder.
    QTemporaryDir recordings;
    ASSERT_TRUE(recordings.isValid());
    MediaEnvironmentGuard guard(movies.path());
    QList<QStringList> runs;
    // The real tool is run, with a 60 s limit per run; each argument list is recorded for the
    // bounded-read check.
    channelCompositionEnvironment().run = [&](const QString& program, const QStringList& arguments,
                                              const std::function<bool()>& keepRunning) {
        runs.append(arguments);
        return Process::runAndWait(program, arguments, 60000, true, keepRunning);
    };
    // Writes a two-second 160×96 AVI at 10 fps into the test's own folder, with the given number
    // of video streams and with or without sound.
    const auto avi = [&](const QString& name, int streams, bool audio) {
        samplegen::RecordingOptions o;
        o.layout = samplegen::Layout::Avi;
        o.seconds = 2;
        o.width = 160;
        o.height = 96;
        o.fps = 10;
        o.videoStreams = streams;
        o.audio = audio;
        const QString path = recordings.path() + QLatin1Char('/') + name;
        samplegen::writeRecording(path.toStdString(), o);
        return path;
    };
    // A power cut in a camera that reserves its files: the recording, then zeros.
    const QString powerCut = avi(QStringLiteral("20241108-095000_F_N.avi"), 1, true);
    const qint64 recorded = QFileInfo(powerCut).size();
    // Extends the file by 64 << 20 = 67,108,864 zero bytes past the recording. Only this case
    // expects the first run to read a subfile ending at the original size.
    ASSERT_TRUE(QFile::resize(powerCut, recorded + (64 << 20)));
    const QString fifo = recordings.path() + QStringLiteral("/20241108-095100_F_N.avi");
    // A named pipe, a link to /dev/zero and a folder all carry recording-like .avi names. Each
    // must be refused without running the tool.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = recordings.path() + QStringLiteral("/20241108-095200_F_N.avi");
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), device));
    const QString folder = recordings.path() + QStringLiteral("/20241108-095300_F_N.avi");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Playlists naming a pipe beside them: the tool reads no container of a camera there and stops.
    const QString hls = recordings.path() + QStringLiteral("/20241108-095800_F_N.avi");
    ASSERT_TRUE(
        playlisttest::writePlaylistRecording(hls, playlisttest::Playlist::Hls, QStringLiteral("seg.ts")));
    const QString concat = recordings.path() + QStringLiteral("/20241108-095900_F_N.avi");
    ASSERT_TRUE(playlisttest::writePlaylistRecording(concat, playlisttest::Playlist::Concat,
                                                     QStringLiteral("seg.ts")));

    struct Case {
        const char* what;
        QString path;
        int video, audio; // tracks of the result; -1: no asset
        int runs;
        bool bounded; // the tool reads only the recording's data
    };
    // Without sound, two runs are expected, because the first run maps a sound stream that is not
    // there. Every recording here keeps its stream count after the rewrap.
    const Case cases[] = {
        {"one video stream with sound", avi(QStringLiteral("20241108-095400_F_N.avi"), 1, true), 1, 1, 1,
         false},
        {"one video stream without sound", avi(QStringLiteral("20241108-095500_F_N.avi"), 1, false), 1, 0, 2,
         false},
        {"two video streams with sound", avi(QStringLiteral("20241108-095600_N.avi"), 2, true), 2, 1, 1,
         false},
        {"two video streams without sound", avi(QStringLiteral("20241108-095700_N.avi"), 2, false), 2, 0, 2,
         false},
        {"a power cut's reserved tail", powerCut, 1, 1, 1, true},
        {"a pipe", fifo, -1, 0, 0, false},
        {"a link to a device", device, -1, 0, 0, false},
        {"a folder", folder, -1, 0, 0, false},
        {"an HLS playlist", hls, -1, 0, 1, false},
        {"a concat list", concat, -1, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runs.clear();
        guard.alerts.clear();
        // The watchdog watches the seg.ts pipe that the playlists name; it must never be released.
        playlisttest::FifoWatchdog watchdog(recordings.path() + QStringLiteral("/seg.ts"));
        const RewrapResult result = aviToMov(QUrl::fromLocalFile(c.path), false);
        const auto& asset = result.asset;
        EXPECT_EQ(runs.size(), c.runs);
        EXPECT_FALSE(watchdog.released()) << "the tool waited at the pipe a playlist names";
        if (c.video < 0) {
            // What is no file is not run; a file the tool could not read is said to be unreadable.
            EXPECT_EQ(asset, nullptr);
            // Playlists ran the tool once and are Unreadable. A pipe, a device link and a folder
            // ran nothing and are NotAFile.
            EXPECT_EQ(result.outcome,
                      c.runs ? RewrapResult::Outcome::Unreadable : RewrapResult::Outcome::NotAFile);
            continue;
        }
        ASSERT_NE(asset, nullptr) << result.reason.toStdString();
        EXPECT_EQ(videoTrackCount(asset), c.video);
        EXPECT_EQ(asset->tracksWithMediaType(MediaType::Audio).size(), c.audio);
        EXPECT_NEAR(asset->duration().seconds(), 2.0, 0.3);
        EXPECT_TRUE(guard.alerts.isEmpty());
        ASSERT_FALSE(runs.isEmpty());
        // The subfile bound is built from the power-cut file's recorded size and is expected only
        // in that case.
        EXPECT_EQ(runs.first().join(' ').contains(QStringLiteral("subfile,,start,0,end,%1,,:").arg(recorded)),
                  c.bounded)
            << runs.first().join(' ').toStdString();
    }
}

// The real tool is run on the two-stream AVI; the rewrap must land in the cache folder and keep
// both video streams.
TEST_F(ChannelCompositionTest, RewrapsATwoStreamAviWithTheRealTool) {
    if (!Bundle::ffmpegPath())
        GTEST_SKIP() << "no ffmpeg";
    const Files& f = files();
    QTemporaryDir cache;
    MediaEnvironmentGuard guard(cache.path());
    const RewrapResult result = aviToMov(QUrl::fromLocalFile(f.twoStreamAvi), false);
    ASSERT_NE(result.asset, nullptr) << result.reason.toStdString();
    EXPECT_EQ(QFileInfo(result.file->path()).absolutePath(), cache.path());
    EXPECT_EQ(videoTrackCount(result.asset), 2);
}

TEST_F(ChannelCompositionTest, AviChannelFilesKeepTheirRewrapsWhileTheRecordingIsPlayed) {
    if (!Bundle::ffmpegPath())
        GTEST_SKIP() << "no ffmpeg";
    const Files& f = files();
    QTemporaryDir cache;
    MediaEnvironmentGuard guard(cache.path());
    int runs = 0;
    channelCompositionEnvironment().run = [&runs](const QString& program, const QStringList& arguments,
                                                  const std::function<bool()>& keepRunning) {
        ++runs;
        return Process::runAndWait(program, arguments, 60000, true, keepRunning);
    };
    // Three full-form AVI channel files of one recording.
    QStringList paths;
    for (const auto& [letter, look] :
         {std::pair{"F", samplegen::Look::Front}, std::pair{"R", samplegen::Look::Rear},
          std::pair{"I", samplegen::Look::Interior}}) {
        samplegen::RecordingOptions o;
        o.layout = samplegen::Layout::Avi;
        o.seconds = 2;
        o.width = 160;
        o.height = 96;
        o.look = look;
        paths.append(f.dir + QStringLiteral("/20241108-100000_%1_N.avi").arg(QLatin1String(letter)));
        samplegen::writeRecording(paths.last().toStdString(), o);
    }
    // The three-channel recording comes first; the single recording is there to switch to at the
    // end.
    recordingList = {entry(paths[0], paths[1], paths[2]), entry(f.single)};
    RecordingPlayback window, fullScreen;
    // Waits up to 60 s for the prepareAsset callback and gives nullptr if it never comes.
    const auto prepare = [](RecordingPlayback& playback, const orvoTableModel& recording) {
        std::optional<std::shared_ptr<Asset>> prepared;
        playback.prepareAsset(recording, true, true,
                              [&](const std::shared_ptr<Asset>& asset) { prepared = asset; });
        EXPECT_TRUE(waitFor([&] { return prepared.has_value(); }, 60000));
        return prepared.value_or(nullptr);
    };
    const auto composition = prepare(window, recordingList[0]);
    ASSERT_NE(composition, nullptr) << guard.alerts.join('\n').toStdString();
    const auto video = composition->tracksWithMediaType(MediaType::Video);
    ASSERT_EQ(video.size(), 3);
    // Three copies in the cache folder, one per channel.
    EXPECT_EQ(QFileInfo(video[0]->sourcePath()).absolutePath(), cache.path());
    EXPECT_NE(video[0]->sourcePath(), video[1]->sourcePath());
    EXPECT_NE(video[1]->sourcePath(), video[2]->sourcePath());
    // One run per channel file.
    EXPECT_EQ(runs, 3);

    // The other player, and a return to the recording, take the copies as they are.
    EXPECT_EQ(videoTrackCount(prepare(fullScreen, recordingList[0])), 3);
    EXPECT_EQ(videoTrackCount(prepare(window, recordingList[0])), 3);
    // Still three runs: both RecordingPlayback objects reuse the cached copies.
    EXPECT_EQ(runs, 3);
    // A channel file that changed is rewrapped again, alone.
    QFile rear(paths[1]);
    ASSERT_TRUE(rear.open(QIODevice::ReadWrite));
    // Setting the rear file's modification time a minute back makes it look changed. That file
    // alone is rewrapped, for four runs, and the cache still holds three files.
    ASSERT_TRUE(
        rear.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
    rear.close();
    EXPECT_EQ(videoTrackCount(prepare(fullScreen, recordingList[0])), 3);
    EXPECT_EQ(runs, 4);
    EXPECT_EQ(folderFiles(cache.path()).size(), 3);
    // Another recording: the copies go.
    EXPECT_NE(prepare(window, recordingList[1]), nullptr);
    // Preparing another recording removes every copy from the cache folder.
    EXPECT_TRUE(folderFiles(cache.path()).isEmpty());
    EXPECT_TRUE(guard.alerts.isEmpty());
}

namespace {

// An environment variable set for one scope.
struct ScopedVariable {
    // The old value is read before it is overwritten and is put back by the destructor.
    ScopedVariable(const char* variable, const QString& value) : name(variable), saved(qgetenv(variable)) {
        qputenv(variable, value.toUtf8());
    }
    ~ScopedVariable() { qputenv(name, saved); }
    const char* name;
    QByteArray saved;
};

} // namespace

TEST(RewrapCacheFolder, RewrapsGoToTheCacheFolderAndTheUsersFilesStay) {
    if (!Bundle::ffmpegPath())
        GTEST_SKIP() << "no ffmpeg";
    QTemporaryDir home;
    const ScopedVariable homeVariable("HOME", home.path());
    // HOME and XDG_CACHE_HOME point into a temporary folder, so the cache folder checked below is
    // cache/kavrin-player.
    const ScopedVariable cacheVariable("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")));
    const auto write = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("mine") == 4;
    };
    // The user's own files where rewraps once went.
    QDir().mkpath(home.filePath(QStringLiteral("Videos")));
    // Files of the user with rewrap-like names in Videos; they must keep their content throughout.
    const QStringList own{"Videos/temp.mov", "Videos/temp_2.mov", "Videos/temp_3.mov"};
    for (const QString& name : own)
        ASSERT_TRUE(write(home.filePath(name)));
    // What an earlier run of the player left in its cache folder, beside files it did not make.
    const QString cache = home.filePath(QStringLiteral("cache/kavrin-player"));
    QDir().mkpath(cache);
    for (const char* name : {"rewrap-1-1.mov", ".rewrap-1-2.mov.partial-abcdefgh", "notes.txt", "rewrap.mov"})
        ASSERT_TRUE(write(cache + QLatin1Char('/') + QLatin1String(name)));
    // Of the four files, only the finished rewrap and the hidden partial, both in the
    // rewrap-…-….mov pattern, are removed; notes.txt and rewrap.mov stay.
    RewrapCache::removeLeftovers();
    EXPECT_EQ(folderFiles(cache), (QStringList{"notes.txt", "rewrap.mov"}));

    const RewrapResult result = aviToMov(QUrl::fromLocalFile(files().twoStreamAvi), false);
    ASSERT_NE(result.asset, nullptr) << result.reason.toStdString();
    EXPECT_EQ(QFileInfo(result.file->path()).absolutePath(), cache);
    // The copy of a running player is no leftover.
    RewrapCache::removeLeftovers();
    EXPECT_TRUE(QFile::exists(result.file->path()));
    for (const QString& name : own) {
        QFile file(home.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "mine") << name.toStdString();
    }
}
