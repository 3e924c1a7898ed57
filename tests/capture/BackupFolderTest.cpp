// What a backup leaves in its folder: nothing under an output's name until the
// copy is whole (a backup killed mid-copy included, whose rest the next backup
// into the folder removes), recordings whose names are not UTF-8, and full or
// read-only folders, which the alert names in the user's language.

#include "BackupTestSupport.h"
#include "CaptureTestSupport.h"
#include "ScratchMount.h"

#include "capture/BackupViewController.h"
#include "common/EventLoopWait.h"
#include "common/FlushRecorder.h"
#include "metadata/FFmpeg.h"
#include "platform/system/FileManager.h"
#include "platform/system/FileSystemRepresentation.h"
#include "platform/system/Localization.h"
#include "platform/system/PartialFile.h"
#include "shared/PlayerState.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using backuptest::BackupEnvironmentGuard;
using backuptest::entry;
using backuptest::recordings;
using capturetest::ScratchMount;

// Tests how a clip backup treats its target folder, driving backupRecordingFromContextMenu and
// BackupViewController through the hooks of clipBackupEnvironment. BackupEnvironmentGuard exposes
// the desktop, alerts, notices, tool runs and a fakeRun hook. One test relaunches this same
// binary, filtered to BackupToBeKilled, so that it can kill a real backup from outside. The three
// variables below carry the folder, tool and input into that child. The other tests replace the
// tool run, link inputs whose names are raw bytes, mount full or read-only scratch file systems,
// or record disk flushes to check their order.
constexpr char kKilledFolder[] = "KAVRIN_KILLED_BACKUP_FOLDER";
constexpr char kKilledTool[] = "KAVRIN_KILLED_BACKUP_TOOL";
constexpr char kKilledInput[] = "KAVRIN_KILLED_BACKUP_INPUT";

// Returns the first hidden regular file in folder, or an empty string if there is none. The kill
// test polls it to find the partial copy of the running backup.
QString hiddenEntry(const QString& folder) {
    const QStringList hidden = QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    return hidden.isEmpty() ? QString() : hidden.first();
}

// The backup that the test below kills: it runs only in the process that test starts.
TEST(BackupFolder, BackupToBeKilled) {
    // The parent sets all three variables before it launches this test. In a normal suite run they
    // are absent, so the test skips instead of backing up with empty paths.
    if (!qEnvironmentVariableIsSet(kKilledFolder))
        GTEST_SKIP() << "runs in the process of AKilledBackupLeavesNothingUnderTheName";
    // Sends this process's backup to the parent's folder and slow tool. Alert and notice do
    // nothing because nothing here checks them, and the parent kills the process mid-copy.
    auto& environment = clipBackupEnvironment();
    environment.desktopFolder = [] { return qEnvironmentVariable(kKilledFolder); };
    environment.ffmpegPath = [] { return qEnvironmentVariable(kKilledTool); };
    environment.alert = [](const QString&, const QString&) {};
    environment.notice = [](const QString&, const QString&) {};
    backupRecordingFromContextMenu(entry(qEnvironmentVariable(kKilledInput)), false);
}

TEST(BackupFolder, AKilledBackupLeavesNothingUnderTheNameAndTheNextRemovesItsRest) {
    BackupEnvironmentGuard guard;
    QDir().mkpath(guard.desktop);
    const QString name = QStringLiteral("20241108-084000_R_E-0CH-backup.mov");
    // A long copy: half a file written, then the tool waits.
    const QString tool = backuptest::writeSlowTool(guard.folder.path());
    ASSERT_FALSE(tool.isEmpty());

    // The backup runs in a second process, so the kill lands on a real copy and not on this test.
    QProcess player;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kKilledFolder), guard.desktop);
    environment.insert(QString::fromLatin1(kKilledTool), tool);
    environment.insert(QString::fromLatin1(kKilledInput), recordings().boxes);
    player.setProcessEnvironment(environment);
    // The child's errors reach the test log, and its gtest output is discarded.
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.setStandardOutputFile(QProcess::nullDevice());
    player.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=BackupFolder.BackupToBeKilled")});
    ASSERT_TRUE(player.waitForStarted(30000));
    // Waits up to 60 s for a hidden file in the desktop whose size equals kSlowToolBytes. That
    // size means the tool has written its half and is now waiting, which is the moment to kill it.
    const bool copying = looptest::waitUntil(
        [&] {
            const QString partial = hiddenEntry(guard.desktop);
            return !partial.isEmpty() &&
                   QFileInfo(guard.desktop + QLatin1Char('/') + partial).size() == backuptest::kSlowToolBytes;
        },
        60000);
    // The kill comes before the assert, so a failed wait does not leave the child running.
    player.kill();
    player.waitForFinished(30000);
    ASSERT_TRUE(copying) << "the copy did not start";
    // Only the hidden rest of the killed copy stands in the folder.
    const QStringList left = guard.desktopFiles();
    ASSERT_EQ(left.size(), 1);
    // The rest keeps the output's name behind a leading dot, for example
    // ".20241108-084000_R_E-0CH-backup.mov", possibly followed by more characters.
    EXPECT_TRUE(left.first().startsWith(QLatin1Char('.') + name)) << left.first().toStdString();

    // The next backup into the folder removes it, but not the file of a copy that is still going on.
    PartialFile going(guard.desktop + QStringLiteral("/other.mov"));
    ASSERT_TRUE(going.isOpen());
    backupRecordingFromContextMenu(entry(recordings().boxes), false);
    EXPECT_TRUE(guard.alerts.isEmpty()) << guard.alerts.join('\n').toStdString();
    const QString goingName = QFileInfo(going.temporaryPath()).fileName();
    // Exactly two names remain: the open partial's temporary file and the finished output. The
    // killed rest is gone.
    EXPECT_EQ(guard.desktopFiles(), (QStringList{goingName, name}));
    EXPECT_EQ(FFmpeg().getVideoStreamCount(guard.desktop + QLatin1Char('/') + name), 1);
}

TEST(BackupFolder, TheToolNeverWritesUnderTheNameAndAFileThatAppearsThereIsReplacedWhole) {
    BackupEnvironmentGuard guard;
    QDir().mkpath(guard.desktop);
    const QString output = guard.desktop + QStringLiteral("/20241108-084000_R_E-0CH-backup.mov");
    bool nameFreeWhileCopying = true;
    // When the tool would start, this checks three things: nothing stands under the output's name
    // yet, and the tool's last argument is a dot-named file directly in the desktop. It then
    // writes a stranger's file under the name before running the real tool.
    guard.fakeRun = [&](const QString& program, const QStringList& arguments) {
        // The result is ANDed across runs, so one bad run keeps it false.
        nameFreeWhileCopying = nameFreeWhileCopying && !QFileInfo::exists(output) &&
                               QFileInfo(arguments.last()).absolutePath() == guard.desktop &&
                               QFileInfo(arguments.last()).fileName().startsWith(QLatin1Char('.'));
        // Another program puts a file under the name while the copy runs.
        QFile other(output);
        if (other.open(QIODevice::WriteOnly))
            other.write("other");
        other.close();
        // The real tool still runs, with a 60 s limit, so the backup gets a genuine result to
        // publish.
        return Process::runAndWait(program, arguments, 60000);
    };
    backupRecordingFromContextMenu(entry(recordings().boxes), true);
    EXPECT_TRUE(nameFreeWhileCopying);
    EXPECT_TRUE(guard.alerts.isEmpty()) << guard.alerts.join('\n').toStdString();
    // The stranger's file was replaced by the copy, not kept beside it or written into. There is
    // one file, and it has the recording's audio stream.
    EXPECT_EQ(guard.desktopFiles(), QStringList{QFileInfo(output).fileName()});
    EXPECT_EQ(FFmpeg().getAudioStreamCount(output), 1);
    // The container is named to the tool: the temporary name does not end in ".mov".
    ASSERT_EQ(guard.runs.size(), 1);
    // runs[0] is the tool's argument list. Its last four entries are "-y", "-f", "mov" and the
    // output path. mid(size - 4, 3) takes the first three of those, showing that the format is
    // given explicitly.
    EXPECT_EQ(guard.runs[0].mid(guard.runs[0].size() - 4, 3),
              (QStringList{QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("mov")}));
}

TEST(BackupFolder, RecordingsWhoseNamesAreNotUtf8AreBackedUp) {
    // "백업" in EUC-KR: bytes that are no UTF-8.
    const QByteArray stem = QByteArrayLiteral("20241108-084000_R_E-\xB9\xE9\xBE\xF7");
    struct NameCase {
        const char* label;
        bool screen; // the backup screen's Save, else the context menu
        QByteArray output;
    };
    // The same stem gets a different ending per path: "_R_backup.mov" from the screen and
    // "-0CH-backup.mov" from the context menu.
    const QList<NameCase> cases = {
        {"backup screen", true, stem + "_R_backup.mov"},
        {"context menu", false, stem + "-0CH-backup.mov"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.label);
        BackupEnvironmentGuard guard;
        QDir().mkpath(guard.desktop);
        // The input path is built as bytes rather than as a QString, since the stem is not valid
        // UTF-8. A symlink gives it the content of the boxes recording.
        const QByteArray input = QFile::encodeName(guard.folder.path()) + '/' + stem + ".mp4";
        ASSERT_EQ(::symlink(QFile::encodeName(recordings().boxes).constData(), input.constData()), 0);
        // currentRecording is the global the backup screen reads. Its url comes from the byte
        // path, so the undecodable name reaches the backup unchanged.
        currentRecording = entry(QString());
        currentRecording->url = FileManager::fileURLWithFileSystemRepresentation(input);
        if (c.screen) {
            BackupViewController screen;
            screen.setAttribute(Qt::WA_DontShowOnScreen);
            screen.show();
            // The sound is found, so sound is offered.
            EXPECT_TRUE(screen.audioRadioBtn->isEnabled());
            EXPECT_TRUE(screen.audioRadioBtn->isChecked());
            capturetest::clickButton(screen.findChild<QPushButton*>(QStringLiteral("saveBtn")));
        } else {
            backupRecordingFromContextMenu(*currentRecording, true);
        }
        // Cleared before any assert below, so a failing case does not leave it set for the next
        // one.
        currentRecording.reset();
        EXPECT_TRUE(guard.alerts.isEmpty()) << guard.alerts.join('\n').toStdString();
        // The expected path goes through the file-system representation, so the QString opens the
        // same bytes the backup wrote.
        const QString written =
            platform::stringWithFileSystemRepresentation(QFile::encodeName(guard.desktop) + '/' + c.output);
        FFmpeg reader;
        EXPECT_EQ(reader.getVideoStreamCount(written), 1);
        EXPECT_EQ(reader.getAudioStreamCount(written), 1);
        const auto listed = FileManager::contentsOfDirectory(FileManager::fileURLWithPath(guard.desktop));
        ASSERT_TRUE(listed);
        // Only the output is in the desktop, with no temporary or partial file beside it.
        EXPECT_EQ(listed->size(), 1);
        // Names that are not UTF-8 are beyond QTemporaryDir.
        ::unlink(platform::fileSystemRepresentation(written).constData());
        ::unlink(input.constData());
    }
}

TEST(BackupFolder, FullAndReadOnlyFoldersAndAMissingToolSayWhyInTheUsersLanguage) {
    using Kind = ScratchMount::Kind;
    struct ReasonCase {
        Kind kind;
        bool tool;
        const char* language;
        const char* reason;
    };
    // Each case pairs a failing folder, or no tool, with a language. The alert must name the
    // output, then ": ", then the reason in that language.
    const QList<ReasonCase> cases = {
        {Kind::Full, true, "en", "No space left on device."},
        {Kind::Full, true, "ko", "디스크에 남은 공간이 없습니다."},
        {Kind::ReadOnly, true, "en", "The folder is on a read-only disk."},
        {Kind::ReadOnly, true, "ja", "フォルダーは読み取り専用のディスクにあります。"},
        {Kind::Writable, false, "ko", "ffmpeg 도구를 찾을 수 없습니다."},
    };
    for (const ReasonCase& c : cases) {
        SCOPED_TRACE(c.reason);
        ScratchMount mount(c.kind);
        // Mounting needs privileges. Without them the whole test is skipped at the first case.
        if (!mount.mounted())
            GTEST_SKIP() << "no permission to mount a file system";
        BackupEnvironmentGuard guard;
        // Replaces the guard's desktop with the mount for this case.
        clipBackupEnvironment().desktopFolder = [&mount] { return mount.path(); };
        if (!c.tool)
            clipBackupEnvironment().ffmpegPath = [] { return std::nullopt; };
        // The listing, hidden files included, is taken before the backup to show afterwards that a
        // failed backup leaves no file, partial or temporary, behind.
        const QStringList before =
            QDir(mount.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        ASSERT_TRUE(setLocalizationLanguage(QString::fromLatin1(c.language)));
        backupRecordingFromContextMenu(entry(recordings().boxes), true);
        // The language is reset right after the backup so that later cases and tests see the
        // default.
        setLocalizationLanguage(QString());
        ASSERT_EQ(guard.alerts.size(), 1);
        EXPECT_TRUE(guard.alerts[0].contains(QStringLiteral("20241108-084000_R_E-0CH-backup.mov: ") +
                                             QString::fromUtf8(c.reason)))
            << guard.alerts[0].toStdString();
        EXPECT_EQ(QDir(mount.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  before);
    }
}

} // namespace

TEST(BackupFolder, ACopyIsFlushedBeforeItTakesItsNameAndItsFolderAfterOrItFails) {
    const QString name = QStringLiteral("20241108-084000_R_E-0CH-backup.mov");
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "the flush fails" : "flushed");
        BackupEnvironmentGuard guard;
        QDir().mkpath(guard.desktop);
        // Each flush is labelled with whether the output name exists at that moment: "0" before
        // the copy takes its name, "1" after.
        flushtest::FlushRecorder flushes(
            [&] { return QString::number(QFileInfo::exists(guard.desktop + QLatin1Char('/') + name)); });
        if (failing)
            flushes.failing = DiskFlush::Kind::File;
        backupRecordingFromContextMenu(entry(recordings().boxes), false);
        // Expected order: the temporary file is flushed while the name is still free (0), then the
        // Desktop folder once the name exists (1). When the file flush fails, mid(0, 1) keeps only
        // the first entry, because nothing further is flushed.
        EXPECT_EQ(flushes.calls(),
                  QStringList({"file <temporary> | 0", "folder Desktop | 1"}).mid(0, failing ? 1 : 2));
        EXPECT_EQ(guard.desktopFiles(), failing ? QStringList() : QStringList{name});
        // Saved only once on the disk; else the alert says which and why.
        EXPECT_EQ(guard.notices.size(), failing ? 0 : 1);
        // A failed flush leaves no output, posts no notice, and raises an alert that names the
        // file and the I/O error.
        EXPECT_EQ(guard.alerts.filter(name + QStringLiteral(": Input/output error")).size(), failing ? 1 : 0);
    }
}
