// Real copies by the `ffmpeg` tool of generated recordings: every output opens
// in ffprobe, plays in mpv and carries exactly the input's packets; repeated
// backups replace earlier outputs; failing copies are reported and leave
// nothing behind.

#include "BackupTestSupport.h"

#include "capture/ClipBackup.h"
#include "common/PlaylistRecording.h"
#include "metadata/RecordingList.h"
#include "player/window/OrvoViewController.h"
#include "shared/PlayerState.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using backuptest::BackupEnvironmentGuard;
using backuptest::entry;
using backuptest::recordings;

// Stdin comes from the null device, so a tool that reads input meets its end at once. Stderr is
// discarded, and the run is given up to 60 s. A run that does not end normally reports -1 through
// `exitCode`. Only stdout is returned.
QByteArray runTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return process.readAllStandardOutput();
}

// ffprobe prints just the codec name of the one selected stream, for example "h264", with no
// prefix or label.
QString streamCodec(const QString& file, int stream) {
    return QString::fromUtf8(runTool(QStringLiteral("ffprobe"),
                                     {"-v", "error", "-select_streams", QString::number(stream),
                                      "-show_entries", "stream=codec_name", "-of", "csv=p=0", file}))
        .trimmed();
}

int streamCount(const QString& file, int* exitCode) {
    const QString text = QString::fromUtf8(
        runTool(QStringLiteral("ffprobe"),
                {"-v", "error", "-show_entries", "stream=index", "-of", "csv=p=0", file}, exitCode));
    // ffprobe prints one line per stream index, so the non-empty lines are the stream count.
    return static_cast<int>(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size());
}

// The packets of one stream as sizes and digests, from the tool's framemd5
// output. H.264 packets are compared in Annex B form (an AVI file carries
// them so, a MOV file with length prefixes: the same bytes of picture); PCM
// sound is compared as its whole byte stream, since MOV regroups its samples
// into packets of another size.
QStringList streamPackets(const QString& file, int stream) {
    const QString codec = streamCodec(file, stream);
    const QString map = QStringLiteral("0:%1").arg(stream);
    // For PCM the list has three entries: the codec, the MD5 hex of the whole copied byte stream,
    // and its length. Packet boundaries are not compared, so regrouped samples still match.
    if (codec.startsWith(QLatin1String("pcm_"))) {
        const QByteArray bytes =
            runTool(QStringLiteral("ffmpeg"),
                    {"-v", "error", "-nostdin", "-i", file, "-map", map, "-c", "copy", "-f", "data", "-"});
        return {codec, QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()),
                QString::number(bytes.size())};
    }
    // The stream is copied without decoding. For H.264, the filter turns length-prefixed packets
    // into Annex B, so the MOV and AVI forms of the same picture hash alike.
    QStringList arguments{"-v", "error", "-nostdin", "-i", file, "-map", map, "-c", "copy"};
    if (codec == QLatin1String("h264"))
        arguments << "-bsf:v"
                  << "h264_mp4toannexb";
    arguments << "-f"
              << "framemd5"
              << "-";
    // The codec comes first in the list, so a stream copied into another codec cannot match.
    QStringList packets{codec};
    // In framemd5 lines the fifth and sixth fields are the packet size and hash. The timestamps in
    // the earlier fields are left out, so a retimed copy still matches. Lines starting with '#'
    // are header comments.
    for (const QString& line : QString::fromUtf8(runTool(QStringLiteral("ffmpeg"), arguments)).split('\n')) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() >= 6)
            packets << fields[4].trimmed() + QLatin1Char(' ') + fields[5].trimmed();
    }
    return packets;
}

// One output checked against its input: it opens, it plays, and each of its
// streams holds the packets of the input stream it was copied from.
void expectExactCopy(const QString& output, const QString& input, const QList<int>& inputStreams) {
    SCOPED_TRACE(output.toStdString());
    int probeExit = -1;
    // A count mismatch ends this check for the output, since the per-stream comparison needs
    // matching indexes. ffprobe must also exit with status 0.
    ASSERT_EQ(streamCount(output, &probeExit), inputStreams.size());
    EXPECT_EQ(probeExit, 0);
    for (int i = 0; i < inputStreams.size(); ++i) {
        const QStringList expected = streamPackets(input, inputStreams[i]);
        // The input must yield more than the codec entry, so an unreadable input cannot make an
        // empty copy look exact.
        EXPECT_GT(expected.size(), 1);
        EXPECT_EQ(streamPackets(output, i), expected) << "stream " << i;
    }
    // The playback check runs only where mpv is installed. Video and audio go to null outputs and
    // play untimed, so the run ends as fast as decoding allows.
    if (!QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()) {
        int playExit = -1;
        runTool(QStringLiteral("mpv"),
                {"--no-config", "--vo=null", "--ao=null", "--ao-null-untimed", "--untimed", "--really-quiet",
                 output},
                &playExit);
        EXPECT_EQ(playExit, 0) << "mpv could not play it";
    }
}

// One layout: the recording row, whether sound is asked for, and whether the backup goes through
// the context-menu entry or through backupOutputs and runBackupOutputs directly.
struct CopyCase {
    const char* label;
    orvoTableModel row;
    bool withExtra;
    bool contextMenu;
    // Each output: name, input file, the input streams it holds.
    QList<std::tuple<QString, QString, QList<int>>> outputs;
};

TEST(BackupCopy, EveryLayoutIsCopiedPacketForPacket) {
    const auto& r = recordings();
    // Direct backups name their outputs by channel letter, and context-menu backups by channel
    // number ("-0CH-"). Each output lists the input streams it must hold, in order: in the
    // two-stream AVI, streams 0 and 1 are the videos and 2 is the sound.
    const QList<CopyCase> cases = {
        {"MP4 with a data track, with sound",
         entry(r.dataTrack),
         true,
         false,
         {{"20241108-083000_F_N_F_backup.mov", r.dataTrack, {0, 1}}}},
        {"MP4 with a data track, context menu",
         entry(r.dataTrack),
         true,
         true,
         {{"20241108-083000_F_N-0CH-backup.mov", r.dataTrack, {0, 1}}}},
        {"MP4 with boxes, rear channel, video only",
         entry(r.boxes),
         false,
         false,
         {{"20241108-084000_R_E_R_backup.mov", r.boxes, {0}}}},
        {"MP4 with boxes, context menu",
         entry(r.boxes),
         true,
         true,
         {{"20241108-084000_R_E-0CH-backup.mov", r.boxes, {0, 1}}}},
        {"AVI with two video streams and the sound",
         entry(r.twoStreamAvi),
         true,
         false,
         {{"20241108-085000_N_F_backup.mov", r.twoStreamAvi, {0, 2}},
          {"20241108-085000_N_R_backup.mov", r.twoStreamAvi, {1, 2}}}},
        {"AVI with two video streams, video only, context menu",
         entry(r.twoStreamAvi),
         false,
         true,
         {{"20241108-085000_N-0CH-backup.mov", r.twoStreamAvi, {0}},
          {"20241108-085000_N-1CH-backup.mov", r.twoStreamAvi, {1}}}},
        // The rear and inside files have no sound (their stream after the video is the data
        // track): their copies hold the video alone.
        {"channel files F, R and I",
         entry(r.front, r.rear, r.inside),
         true,
         false,
         {{"20241108-090000_F_N_backup.mov", r.front, {0, 1}},
          {"20241108-090000_I_N_backup.mov", r.inside, {0}},
          {"20241108-090000_R_N_backup.mov", r.rear, {0}}}},
        // An AVI without sound: the stream after the video is data, which is not copied.
        {"silent AVI with sound asked for, context menu",
         entry(r.silentAvi),
         true,
         true,
         {{"20241108-086000_P-0CH-backup.mov", r.silentAvi, {0}},
          {"20241108-086000_P-1CH-backup.mov", r.silentAvi, {1}}}},
        {"silent AVI with sound asked for",
         entry(r.silentAvi),
         true,
         false,
         {{"20241108-086000_P_F_backup.mov", r.silentAvi, {0}},
          {"20241108-086000_P_R_backup.mov", r.silentAvi, {1}}}},
        {"single rear file without sound, context menu",
         entry(r.rear),
         true,
         true,
         {{"20241108-090000_R_N-0CH-backup.mov", r.rear, {0}}}},
        {"channel files, context menu, video only",
         entry(r.front, r.rear, r.inside),
         false,
         true,
         {{"20241108-090000_F_N-1CH-backup.mov", r.front, {0}},
          {"20241108-090000_F_N-2CH-backup.mov", r.rear, {0}}}},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.label);
        // The guard is made anew in each pass, so the alerts, notices and desktop files checked
        // below belong to this case alone.
        BackupEnvironmentGuard guard;
        if (c.contextMenu) {
            backupRecordingFromContextMenu(c.row, c.withExtra);
        } else {
            // The direct path is handed the folder already made.
            QDir().mkpath(guard.desktop);
            const bool twoStreams = c.row.url == QUrl::fromLocalFile(r.twoStreamAvi) ||
                                    c.row.url == QUrl::fromLocalFile(r.silentAvi);
            // Merged rows pass 0 streams. The two AVI inputs carry two video streams, so they pass
            // 2, and the rest pass 1.
            const int streams = c.row.row.merge ? 0 : (twoStreams ? 2 : 1);
            EXPECT_TRUE(runBackupOutputs(backupOutputs(c.row, streams), c.withExtra, guard.desktop)
                            .failures.isEmpty());
        }
        EXPECT_TRUE(guard.alerts.isEmpty()) << guard.alerts.join('\n').toStdString();
        if (c.contextMenu) {
            // The window says where the backup went, and that a recording without sound gave the video alone.
            ASSERT_EQ(guard.notices.size(), 1);
            EXPECT_TRUE(guard.notices[0].startsWith(QLatin1String("Backup Complete | ")));
            EXPECT_TRUE(guard.notices[0].contains(guard.desktop));
            // The notice must mention missing sound exactly when sound was asked for and some
            // output holds a single stream. For the silent AVI through the menu, both outputs hold
            // {0} and {1}, so the mention is expected.
            const bool silent =
                c.withExtra && std::any_of(c.outputs.begin(), c.outputs.end(),
                                           [](const auto& o) { return std::get<2>(o).size() == 1; });
            EXPECT_EQ(guard.notices[0].contains(QLatin1String("The recording has no sound")), silent);
        }
        QStringList names;
        for (const auto& output : c.outputs)
            names << std::get<0>(output);
        // The expected names are sorted before they are compared with the folder's listing.
        names.sort();
        EXPECT_EQ(guard.desktopFiles(), names);
        for (const auto& [name, input, streams] : c.outputs)
            expectExactCopy(guard.desktop + QLatin1Char('/') + name, input, streams);
    }
}

TEST(BackupCopy, RepeatedBackupReplacesEarlierOutputsAndKeepsOthers) {
    const auto& r = recordings();
    BackupEnvironmentGuard guard;
    QDir().mkpath(guard.desktop);
    // An unrelated file and a broken earlier output of the same name.
    QFile other(guard.desktop + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("keep me");
    other.close();
    // A file with an output's name and junk content. The exact-copy check further down proves it
    // was overwritten.
    QFile broken(guard.desktop + QStringLiteral("/20241108-085000_N-0CH-backup.mov"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("old");
    broken.close();

    for (int round = 0; round < 2; ++round) {
        backupRecordingFromContextMenu(entry(r.twoStreamAvi), true);
        EXPECT_EQ(guard.desktopFiles(), (QStringList{"20241108-085000_N-0CH-backup.mov",
                                                     "20241108-085000_N-1CH-backup.mov", "notes.txt"}));
    }
    EXPECT_TRUE(guard.alerts.isEmpty()) << guard.alerts.join('\n').toStdString();
    // Four runs: two outputs in each of the two rounds.
    EXPECT_EQ(guard.runs.size(), 4);
    expectExactCopy(guard.desktop + QStringLiteral("/20241108-085000_N-0CH-backup.mov"), r.twoStreamAvi,
                    {0, 2});
    QFile kept(guard.desktop + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
}

TEST(BackupCopy, FailuresAreReportedOnceAndTheOtherOutputsStillRun) {
    const auto& r = recordings();
    // A rear channel file that is a pipe, and one that is a playlist naming a pipe.
    QTemporaryDir hostile;
    const QString pipe = hostile.filePath(QStringLiteral("20241108-090000_R_N.mp4"));
    // A named pipe blocks any reader until a writer comes, so a tool that opened it would hang the
    // backup.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString playlist = hostile.filePath(QStringLiteral("20241108-090100_R_N.mp4"));
    // The playlist names "seg.ts" in the same folder, which is watched as a pipe below.
    ASSERT_TRUE(playlisttest::writePlaylistRecording(playlist, playlisttest::Playlist::Hls,
                                                     QStringLiteral("seg.ts")));
    struct FaultCase {
        const char* label;
        std::function<void(BackupEnvironmentGuard&)> arrange;
        orvoTableModel row;
        bool withExtra;
        QStringList failed;  // named in the one alert, each with the reason
        QStringList written; // in the folder afterwards
        const char* reason;
    };
    const char* const noTool = "The ffmpeg tool was not found.";
    const char* const copyFailed = "The video could not be copied.";
    // Each case arranges one fault. It expects the outputs named in the single alert with their
    // reason, and the files left in the folder afterwards.
    const QList<FaultCase> cases = {
        {"no ffmpeg",
         [](BackupEnvironmentGuard&) { clipBackupEnvironment().ffmpegPath = [] { return std::nullopt; }; },
         entry(r.twoStreamAvi), false,
         QStringList{"20241108-085000_N-0CH-backup.mov", "20241108-085000_N-1CH-backup.mov"}, QStringList{},
         noTool},
        {"ffmpeg gone since it was found",
         [](BackupEnvironmentGuard& g) {
             // A path inside a folder that does not exist, so the tool is named but cannot be
             // started.
             clipBackupEnvironment().ffmpegPath = [&g] {
                 return g.folder.path() + QStringLiteral("/gone/ffmpeg");
             };
         },
         entry(r.boxes), false, QStringList{"20241108-084000_R_E-0CH-backup.mov"}, QStringList{}, noTool},
        {"the first copy fails, the second is written",
         [](BackupEnvironmentGuard& g) {
             // The first recorded run comes back with status 1 and the later ones run the real
             // tool. The second output must still be written after the first fails.
             g.fakeRun = [&g](const QString& program, const QStringList& arguments) {
                 if (g.runs.size() == 1)
                     return Process::Result{true, 1, false};
                 return Process::runAndWait(program, arguments, 60000);
             };
         },
         entry(r.front, r.rear), false, QStringList{"20241108-090000_F_N-1CH-backup.mov"},
         QStringList{"20241108-090000_F_N-2CH-backup.mov"}, copyFailed},
        {"a killed copy leaves no half file",
         [](BackupEnvironmentGuard& g) {
             g.fakeRun = [](const QString&, const QStringList& arguments) {
                 // Half an output is written at the path given as the last argument before a
                 // killed run is reported. The folder must be empty afterwards, so the leftover
                 // has to be removed.
                 QFile half(arguments.last());
                 if (half.open(QIODevice::WriteOnly))
                     half.write("half");
                 return Process::Result{true, -1, true};
             };
         },
         entry(r.boxes), false, QStringList{"20241108-084000_R_E-0CH-backup.mov"}, QStringList{}, copyFailed},
        {"a tool that ends well but leaves no video",
         [](BackupEnvironmentGuard& g) {
             g.fakeRun = [](const QString&, const QStringList& arguments) {
                 QFile half(arguments.last());
                 // The tool ends with status 0 but leaves 4096 zero bytes, which is no video, so
                 // the copy must still be reported as failed and the file removed.
                 if (half.open(QIODevice::WriteOnly))
                     half.write(QByteArray(4096, '\0'));
                 return Process::Result{true, 0, false};
             };
         },
         entry(r.boxes), false, QStringList{"20241108-084000_R_E-0CH-backup.mov"}, QStringList{}, copyFailed},
        {"a card whose read fails half-way",
         [](BackupEnvironmentGuard& g) {
             // The tool tells of the failed read and ends with status 0, its copy cut short.
             const QString tool = g.folder.path() + QStringLiteral("/failing-ffmpeg");
             QFile script(tool);
             ASSERT_TRUE(script.open(QIODevice::WriteOnly));
             // The script runs the real ffmpeg with its messages hidden, then prints a read error.
             // The script's status is that of the last echo, so it is 0 and only the message tells
             // of the failure.
             script.write("#!/bin/sh\nffmpeg \"$@\" 2>/dev/null\necho 'card.mp4: Input/output error' >&2\n");
             script.close();
             script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
             clipBackupEnvironment().ffmpegPath = [tool] { return tool; };
         },
         entry(r.boxes), false, QStringList{"20241108-084000_R_E-0CH-backup.mov"}, QStringList{},
         "The recording could not be read."},
        {"a folder in the way of an output is kept",
         [](BackupEnvironmentGuard& g) {
             // A folder with content where the "-1CH" output belongs. It is kept as it is, while
             // the "-0CH" output is still written.
             QDir().mkpath(g.desktop + QStringLiteral("/20241108-085000_N-1CH-backup.mov/inner"));
         },
         entry(r.twoStreamAvi), false, QStringList{"20241108-085000_N-1CH-backup.mov"},
         QStringList{"20241108-085000_N-0CH-backup.mov", "20241108-085000_N-1CH-backup.mov"},
         "A folder of the same name is in the way."},
        {"a folder that cannot be listed",
         [](BackupEnvironmentGuard& g) {
             // A file where the folder should be: it cannot be listed or written.
             QFile file(g.folder.path() + QStringLiteral("/notafolder"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // The desktop folder is set to the path of a regular file.
             clipBackupEnvironment().desktopFolder = [path = file.fileName()] { return path; };
         },
         entry(r.boxes), false, QStringList{"20241108-084000_R_E-0CH-backup.mov"}, QStringList{},
         "The folder does not exist."},
        {"a channel file that is a pipe", [](BackupEnvironmentGuard&) {}, entry(r.front, pipe), true,
         QStringList{"20241108-090000_F_N-2CH-backup.mov"}, QStringList{"20241108-090000_F_N-1CH-backup.mov"},
         "The recording cannot be read: it is not a regular file."},
        {"a channel file that is a playlist", [](BackupEnvironmentGuard&) {}, entry(r.front, playlist), true,
         QStringList{"20241108-090000_F_N-2CH-backup.mov"}, QStringList{"20241108-090000_F_N-1CH-backup.mov"},
         copyFailed},
        {"a file that cannot be read gives nothing to copy", [](BackupEnvironmentGuard&) {},
         entry(r.dir + QStringLiteral("/20241108-099999_F_N.mp4")), true, QStringList{}, QStringList{},
         "No video stream could be read from the recording."},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.label);
        BackupEnvironmentGuard guard;
        QDir().mkpath(guard.desktop);
        c.arrange(guard);
        {
            // The watchdogs stay alive only for the backup. released() being true means the tool
            // blocked at one of the pipes.
            playlisttest::FifoWatchdog pipeWatch(pipe);
            playlisttest::FifoWatchdog playlistWatch(hostile.filePath(QStringLiteral("seg.ts")));
            backupRecordingFromContextMenu(c.row, c.withExtra);
            EXPECT_FALSE(pipeWatch.released() || playlistWatch.released()) << "the tool waited at a pipe";
        }
        // All failures of one backup are gathered into one alert, and no completion notice is
        // shown.
        ASSERT_EQ(guard.alerts.size(), 1);
        EXPECT_TRUE(guard.alerts[0].startsWith(QLatin1String("Backup Error | ")));
        for (const QString& name : c.failed)
            EXPECT_TRUE(guard.alerts[0].contains(name + QStringLiteral(": ") + QLatin1String(c.reason)))
                << guard.alerts[0].toStdString();
        EXPECT_TRUE(guard.alerts[0].contains(QLatin1String(c.reason))) << guard.alerts[0].toStdString();
        EXPECT_TRUE(guard.notices.isEmpty());
        if (c.failed.isEmpty()) {
            // When no output can be planned, the alert names the recording itself.
            EXPECT_TRUE(guard.alerts[0].contains(QLatin1String("20241108-099999_F_N")));
        }
        EXPECT_EQ(guard.desktopFiles(), c.written);
    }
}

TEST(BackupCopy, ContextMenuEntriesOfTheWindowPlayer) {
    BackupEnvironmentGuard guard;
    currentRecording.reset();
    OrvoViewController player;
    // With no current recording, the entry does nothing, and no tool run is recorded.
    player.contextBackupVideo(); // nothing playing: nothing happens
    EXPECT_TRUE(guard.runs.isEmpty());
    currentRecording = entry(recordings().front, recordings().rear, recordings().inside);
    player.contextBackupVideoOnly();
    // Cleared again so the shared recording does not reach later tests.
    currentRecording.reset();
    EXPECT_EQ(guard.desktopFiles(),
              (QStringList{"20241108-090000_F_N-1CH-backup.mov", "20241108-090000_F_N-2CH-backup.mov"}));
    EXPECT_TRUE(guard.alerts.isEmpty());
}

} // namespace

namespace {

TEST(BackupCopy, ToolGetsNoInputAndItsOutputNeverBlocksIt) {
    BackupEnvironmentGuard guard;
    QDir().mkpath(guard.desktop);
    // A tool that reads its input to the end and writes far more than a pipe holds.
    const QString tool = guard.folder.path() + QStringLiteral("/chatty-ffmpeg");
    QFile script(tool);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script reads its stdin to the end, then writes 4 MB to stdout and 4 MB to stderr, far
    // more than a pipe buffer holds, before handing over to the real ffmpeg. The run ends only if
    // stdin is closed and both outputs are drained.
    script.write("#!/bin/sh\n"
                 "cat >/dev/null\n"
                 "head -c 4000000 /dev/zero\n"
                 "head -c 4000000 /dev/zero >&2\n"
                 "exec ffmpeg \"$@\"\n");
    script.close();
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    clipBackupEnvironment().ffmpegPath = [tool] { return tool; };
    // The real run, as the player makes it.
    clipBackupEnvironment().run = [](const QString& program, const QStringList& arguments,
                                     Process::Cancellation* cancellation) {
        // The run goes through Process::runInEventLoop with a 30 s limit, the same call the player
        // makes.
        return Process::runInEventLoop(program, arguments, 30000, true, false, cancellation);
    };
    // The remux must succeed through the script and leave only its output file in the folder.
    EXPECT_TRUE(runBackupRemux(0, 1, true, recordings().boxes, QStringLiteral("out.mov"), guard.desktop));
    EXPECT_EQ(guard.desktopFiles(), QStringList{"out.mov"});
}

} // namespace
