// The update screen and the installer download screen against a local
// server: Update, Settings and Cancel, the download into the Downloads folder
// with its progress, Cancel, and downloads that must not leave a file.

#include "LocalHttpServer.h"
#include "SettingsTestSupport.h"

#include "app/MainStoryboard.h"
#include "common/FlushRecorder.h"
#include "platform/system/FileManager.h"
#include "platform/system/NotificationCenter.h"
#include "settings/ProgressViewController.h"
#include "settings/SettingViewController.h"
#include "settings/UpdateViewController.h"
#include "shared/NotificationNames.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

using namespace httptest;
using namespace looptest;
using namespace settingstest;

namespace {

// Each test gets a fresh local server, a temporary folder whose Downloads subfolder the screens
// save into, a list of completion notifications and an alert catcher; members are built in
// declaration order and destroyed in reverse, so the catcher goes first and the server last.
class UpdateScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerMainStoryboard();
        ASSERT_TRUE(server.isListening());
        ASSERT_TRUE(temp.isValid());
        downloads = temp.path() + QStringLiteral("/Downloads");
        setDownloadsFolder(downloads);
        // setDownloadsFolder only writes user-dirs.dirs, so this assertion checks that FileManager
        // reads it back; every later downloadedNames() check then looks at the same folder the
        // screens write into.
        ASSERT_EQ(FileManager::downloadsDirectory(), downloads);
        // Each kInstallerDownloadComplete notification appends its download path as a URL, which
        // tests compare with QUrl::fromLocalFile of the expected file; registering under &observer
        // lets TearDown remove the callback, which captures this, before the fixture is gone.
        NotificationCenter::defaultCenter().addObserver(
            &observer, QLatin1String(NotificationName::kInstallerDownloadComplete), nullptr,
            [this](const Notification& notification) {
                completions.append(
                    notification.userInfo.value(QLatin1String(NotificationUserInfoKey::kDownloadPath))
                        .toUrl());
            });
    }
    void TearDown() override { NotificationCenter::defaultCenter().removeObserver(&observer); }

    // Presents a download screen for `address`; it starts at once.
    QPointer<ProgressViewController> presentDownload(const QString& address) {
        // downloadURL and name are set before presentation because the download starts as soon as
        // the screen is shown; the QPointer that is returned turns null if the screen is deleted,
        // which closed() relies on.
        auto* screen = new ProgressViewController;
        screen->downloadURL = QUrl(address);
        screen->name = QStringLiteral("KavrinPlayer");
        host.presentViewController(screen, SeguePresentation::Sheet);
        return screen;
    }

    // A deleted screen (null pointer) and a hidden one both count as closed.
    static bool closed(const QPointer<ProgressViewController>& screen) {
        return !screen || !screen->isVisible();
    }

    // The names in the Downloads folder.
    QStringList downloadedNames() const {
        // Hidden entries are listed too, so a hidden partial file left by a failed download would
        // show up; the names are sorted so they can be compared with sorted lists.
        return QDir(downloads).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    LocalHttpServer server;
    QTemporaryDir temp;
    QString downloads;
    ViewController host;
    QObject observer;
    QList<QUrl> completions;
    AlertCatcher catcher;
};

Answer reply(int status, const QByteArray& body) {
    Answer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

// Byte i is (i*7 + i/4096) & 0xff; without the i/4096 term every 4096-byte block would repeat,
// because 4096 is a multiple of 256, so the term makes the blocks differ; for i = 4097, 28679 + 1
// = 28680, and 28680 & 0xff = 8.
QByteArray pattern(int size) {
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 4096) & 0xff);
    return data;
}

} // namespace

// Port 1 is never contacted: Cancel must post kCancelUpdate without any request, and only once the
// update screen is no longer visible.
TEST_F(UpdateScreensTest, CancelClosesTheScreenBeforeTheFolderIsReopened) {
    auto* update = new UpdateViewController;
    QPointer<UpdateViewController> guard(update);
    update->updateURL = QUrl(QStringLiteral("http://127.0.0.1:1/x.deb"));
    host.presentViewController(update, SeguePresentation::Sheet);
    EXPECT_EQ(update->titleLabel->text(), QStringLiteral("KavrinPlayer"));
    EXPECT_EQ(update->infoLabel->text(),
              QStringLiteral("Update to the latest version of KavrinPlayer.\n update now?"));

    QList<bool> visibleAtNotification;
    QObject listener;
    NotificationCenter::defaultCenter().addObserver(
        &listener, QLatin1String(NotificationName::kCancelUpdate), nullptr,
        [&](const Notification&) { visibleAtNotification.append(guard && guard->isVisible()); });
    update->onCancelBtnTap();
    // Nothing is recorded inside onCancelBtnTap itself, so the notification is not delivered
    // synchronously during the tap.
    EXPECT_TRUE(visibleAtNotification.isEmpty()); // posted only after the screen has gone
    ASSERT_TRUE(spinUntil([&] { return !visibleAtNotification.isEmpty(); }));
    spinFor(50);
    // Exactly one notification arrived, and the screen was already hidden or deleted when it did.
    EXPECT_EQ(visibleAtNotification, QList<bool>{false});
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(UpdateScreensTest, UpdateDownloadsTheInstallerAndHandsItOn) {
    // Three MiB plus a 17-byte tail, so the file does not end on a whole-megabyte boundary.
    const QByteArray installer = pattern(3 * 1024 * 1024 + 17);
    server.answer("/dl/KavrinPlayer_9.0.0.deb", reply(200, installer));

    auto* update = new UpdateViewController;
    host.presentViewController(update, SeguePresentation::Sheet);
    // Without an address Update does nothing.
    update->onUpdateBtnTap();
    // With no updateURL, no progress screen is created as a child of the update screen.
    EXPECT_EQ(update->findChild<ProgressViewController*>(), nullptr);

    update->updateURL = QUrl(server.url(QStringLiteral("/dl/KavrinPlayer_9.0.0.deb")));
    update->onUpdateBtnTap();
    QPointer<ProgressViewController> progress = update->findChild<ProgressViewController*>();
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->downloadURL, update->updateURL);
    EXPECT_EQ(progress->name, QStringLiteral("KavrinPlayer"));
    // The completion notification is the signal that the download finished; the 50 ms spin that
    // follows lets the progress screen close.
    ASSERT_TRUE(waitUntil([&] { return !completions.isEmpty(); }));
    spinFor(50);
    EXPECT_TRUE(closed(progress));
    const QString path = downloads + QStringLiteral("/KavrinPlayer_9.0.0.deb");
    // Exactly one completion, naming the file saved under the name taken from the URL's last path
    // component.
    EXPECT_EQ(completions, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_EQ(readAll(path), installer);
    EXPECT_EQ(downloadedNames(), QStringList{QStringLiteral("KavrinPlayer_9.0.0.deb")});
    // The whole download is a single GET with an empty request body.
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests.first().method, "GET");
    EXPECT_TRUE(server.requests.first().body.isEmpty());

    // Settings opens the settings screen over the update screen.
    update->onSettingBtnTap();
    EXPECT_NE(update->findChild<SettingViewController*>(), nullptr);
}

TEST_F(UpdateScreensTest, TheInstallerIsCompleteOnlyOnceItIsOnTheDisk) {
    server.answer("/dl/setup.deb", reply(200, pattern(1024 * 1024)));
    flushtest::FlushRecorder flushes;
    // File flushes are both held and made to fail, so the download reaches the disk step and stops
    // there until release().
    flushes.held = flushes.failing = DiskFlush::Kind::File;
    QPointer<ProgressViewController> screen = presentDownload(server.url(QStringLiteral("/dl/setup.deb")));
    ASSERT_TRUE(waitUntil([&] { return flushes.waiting > 0; }, 30000));
    // While its flush is held, the download is not yet complete, so the screen stays open.
    EXPECT_FALSE(closed(screen));
    flushes.release();
    // A flush that fails is a failed download.
    ASSERT_TRUE(waitUntil([&] { return closed(screen) && !catcher.alerts.isEmpty(); }, 30000));
    EXPECT_TRUE(completions.isEmpty());
    EXPECT_EQ(catcher.messages(), QStringList{"The file could not be written."});
    // A failed flush leaves no file, not even a partial one.
    EXPECT_TRUE(downloadedNames().isEmpty());
}

// A link standing under the installer's name is replaced by the download, and
// what it names, outside the Downloads folder, is never written.
TEST_F(UpdateScreensTest, ALinkUnderTheInstallersNameIsReplacedNeverWrittenThrough) {
    const QByteArray installer = pattern(256 * 1024);
    server.answer("/dl/setup.deb", reply(200, installer));
    const QString outside = temp.path() + QStringLiteral("/outside");
    const QString important = outside + QStringLiteral("/important.txt");
    const struct {
        const char* name;
        QString target;
    } cases[] = {
        {"a link to a file", important},
        {"a link to a file that does not exist", outside + QStringLiteral("/new.txt")},
        {"a link to a folder", outside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty Downloads folder and a fresh outside folder holding only
        // important.txt.
        QDir(downloads).removeRecursively();
        QDir(outside).removeRecursively();
        QDir().mkpath(downloads);
        writeFile(important, "important");
        const QString name = downloads + QStringLiteral("/setup.deb");
        // The installer's file name is made a symbolic link to the case's target before the
        // download starts.
        ASSERT_TRUE(QFile::link(c.target, name));
        completions.clear();
        QPointer<ProgressViewController> screen =
            presentDownload(server.url(QStringLiteral("/dl/setup.deb")));
        // If the wait times out, any alert messages are printed to show why the download failed.
        ASSERT_TRUE(waitUntil([&] { return closed(screen) && !completions.isEmpty(); }))
            << catcher.messages().join('\n').toStdString();
        EXPECT_FALSE(QFileInfo(name).isSymLink());
        EXPECT_EQ(readAll(name), installer);
        EXPECT_EQ(downloadedNames(), QStringList{QStringLiteral("setup.deb")});
        EXPECT_EQ(readAll(important), "important");
        // The outside folder still holds only important.txt, so the case whose link target did not
        // exist did not create new.txt.
        EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("important.txt")});
    }
}

TEST_F(UpdateScreensTest, ADownloadThatFailsLeavesNoFileUnderItsName) {
    const QByteArray body = pattern(2 * 1024 * 1024);
    const QByteArray older = "the installer downloaded last week";
    const Answer brokenOff = [&] {
        Answer answer = reply(200, body);
        answer.mode = Answer::Mode::BreakOff;
        // The connection is dropped after half the body, 1 MiB of the 2 MiB.
        answer.breakAfter = body.size() / 2;
        return answer;
    }();
    const Answer redirect = [] {
        Answer answer = reply(302, "");
        answer.location = "/files/real.deb";
        return answer;
    }();
    // A redirect back to its own path, so following it never ends.
    const Answer loop = [] {
        Answer answer = reply(302, "");
        answer.location = "/dl/setup.deb";
        return answer;
    }();
    const Answer stall = [&] {
        Answer answer = reply(200, body);
        answer.mode = Answer::Mode::Hang;
        return answer;
    }();
    const Answer longer = [&] {
        Answer answer = reply(200, body);
        // The announced length exceeds the body by 1000 bytes, so the body ends early although the
        // server closes normally.
        answer.announcedLength = body.size() + 1000;
        return answer;
    }();
    const struct {
        const char* name;
        QString path; // the address's path
        Answer answer;
        const char* saved;  // the file saved in the Downloads folder
        // An empty alert means only the title is checked, as in the cases with no usable file
        // name.
        QString alert = {}; // the reason shown when the download fails
    } cases[] = {
        {"whole file replaces the older one", QStringLiteral("/dl/setup.deb"), reply(200, body), "setup.deb"},
        {"404", QStringLiteral("/dl/setup.deb"), reply(404, "<html>missing</html>"), nullptr,
         QStringLiteral("The server answered with error 404.")},
        {"500", QStringLiteral("/dl/setup.deb"), reply(500, "oops"), nullptr,
         QStringLiteral("The server answered with error 500.")},
        {"broken off half-way", QStringLiteral("/dl/setup.deb"), brokenOff, nullptr,
         QStringLiteral("The connection broke off before the whole file arrived.")},
        {"a length longer than the body", QStringLiteral("/dl/setup.deb"), longer, nullptr,
         QStringLiteral("The connection broke off before the whole file arrived.")},
        {"redirect loop", QStringLiteral("/dl/setup.deb"), loop, nullptr,
         QStringLiteral("The server redirected the request too many times.")},
        {"stall", QStringLiteral("/dl/setup.deb"), stall, nullptr,
         QStringLiteral("The server stopped sending data.")},
        {"redirect to the file", QStringLiteral("/dl/setup.deb"), redirect, "setup.deb"},
        {"no file name", QStringLiteral("/dl/"), reply(200, body), nullptr},
        {"dot", QStringLiteral("/dl/."), reply(200, body), nullptr},
        {"dot dot", QStringLiteral("/dl/.."), reply(200, body), nullptr},
        // The last component of the decoded path: the name stays inside the folder.
        {"encoded slashes", QStringLiteral("/dl/..%2F..%2Fescape.deb"), reply(200, body), "escape.deb"},
    };
    // The redirect target is registered once, outside the loop, for the "redirect to the file"
    // case.
    server.answer("/files/real.deb", reply(200, body));
    // A 1000 ms transfer timeout lets the stall case fail within about a second; it is set back to
    // 60000 ms after the loop, before the volume cases.
    Http::setTransferTimeout(1000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(downloads).removeRecursively();
        // An older setup.deb is written first, so each failing case can show that it left the
        // older file untouched.
        writeFile(downloads + QStringLiteral("/setup.deb"), older);
        completions.clear();
        catcher.alerts.clear();
        server.requests.clear();
        // The answer is registered under the fully encoded path, so for "/dl/..%2F..%2Fescape.deb"
        // the server matches the request path with its %2F still encoded.
        server.answer(QUrl(c.path).path(QUrl::FullyEncoded).toUtf8(), c.answer);
        QPointer<ProgressViewController> screen = presentDownload(server.url(c.path));
        // Success cases wait until the screen closes; failure cases also wait for the alert.
        ASSERT_TRUE(waitUntil([&] { return closed(screen) && (c.saved || !catcher.alerts.isEmpty()); }));
        // The extra 50 ms lets a late completion or a second alert arrive, so the exact counts
        // below would catch it.
        spinFor(50);
        EXPECT_EQ(completions.size(), c.saved ? 1 : 0);
        // A failure says what failed; the alert comes once the screen has gone.
        ASSERT_EQ(catcher.alerts.size(), c.saved ? 0 : 1);
        if (!c.saved) {
            EXPECT_EQ(catcher.alerts.first().title, QStringLiteral("The update could not be downloaded."));
            if (!c.alert.isEmpty()) {
                EXPECT_EQ(catcher.alerts.first().message, c.alert);
            }
        }
        // The installer under its own name, an older file of another name
        // untouched, nothing beside them and nothing outside the folder.
        QStringList expected{QStringLiteral("setup.deb")};
        // setup.deb is always expected, either the older file or its replacement, plus the saved
        // name when that differs; for "encoded slashes" the list becomes {"escape.deb",
        // "setup.deb"} after sorting.
        if (c.saved && !expected.contains(QLatin1String(c.saved)))
            expected.append(QLatin1String(c.saved));
        expected.sort();
        EXPECT_EQ(downloadedNames(), expected);
        // setup.deb holds the new body only when the case saved under that name; otherwise it
        // still holds the older text.
        EXPECT_EQ(readAll(downloads + QStringLiteral("/setup.deb")),
                  c.saved && QLatin1String(c.saved) == QLatin1String("setup.deb") ? body : older);
        if (c.saved) {
            EXPECT_EQ(readAll(downloads + QLatin1Char('/') + QLatin1String(c.saved)), body);
        }
        // Only Downloads exists in the temporary folder, so no file was written beside it,
        // escape.deb included.
        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Downloads")});
    }
    Http::setTransferTimeout(60000);

    // The Downloads folder full or read-only: a small file system of its own, where one can be mounted.
    SmallVolume smallVolume(downloads, 1024 * 1024);
    const struct {
        const char* name;
        bool readOnly;
        QString alert;
    } folders[] = {
        {"full", false, QStringLiteral("There is not enough free space to save the file.")},
        {"read-only", true,
         QStringLiteral("The file could not be written: no permission or a read-only disk.")},
    };
    server.answer("/dl/setup.deb", reply(200, body));
    for (const auto& c : folders) {
        SCOPED_TRACE(c.name);
        // Where no volume can be mounted, each case is skipped with a printed note instead of
        // failing.
        if (!smallVolume.mounted()) {
            std::printf("skipped \"%s\": no tmpfs can be mounted here\n", c.name);
            continue;
        }
        ASSERT_TRUE(smallVolume.setReadOnly(c.readOnly));
        catcher.alerts.clear();
        QPointer<ProgressViewController> screen =
            presentDownload(server.url(QStringLiteral("/dl/setup.deb")));
        ASSERT_TRUE(waitUntil([&] { return closed(screen) && !catcher.alerts.isEmpty(); }));
        EXPECT_EQ(catcher.messages(), QStringList{c.alert});
        EXPECT_TRUE(downloadedNames().isEmpty());
        // The volume is made writable again so the next case starts from a writable folder.
        ASSERT_TRUE(smallVolume.setReadOnly(false));
    }
}

TEST_F(UpdateScreensTest, CancelStopsTheDownloadAndItsProgressShows) {
    Answer slow;
    slow.body = pattern(4 * 1024 * 1024);
    slow.mode = Answer::Mode::Slow;
    server.answer("/dl/slow.deb", slow);
    Answer hang;
    hang.mode = Answer::Mode::Hang;
    server.answer("/dl/silent.deb", hang);

    // Half-way: the byte count and the bar follow the download.
    QPointer<ProgressViewController> screen = presentDownload(server.url(QStringLiteral("/dl/slow.deb")));
    // The bar must move above zero before Cancel, so the download is cancelled part-way through.
    ASSERT_TRUE(waitUntil([&] { return screen->downloadProgressBar->value() > 0; }));
    // The label reads "<count> bytes"; its first space-separated field is the byte count received
    // so far.
    const qint64 shown = screen->progressLabel->text().section(QLatin1Char(' '), 0, 0).toLongLong();
    EXPECT_GT(shown, 0);
    EXPECT_TRUE(screen->progressLabel->text().endsWith(QStringLiteral(" bytes")));
    screen->onCancelBtnTap();
    ASSERT_TRUE(waitUntil([&] { return closed(screen); }));

    // Before the first byte.
    screen = presentDownload(server.url(QStringLiteral("/dl/silent.deb")));
    // The second request is the silent one; waiting until it reaches the server means Cancel comes
    // after the request was sent but before any byte arrives.
    ASSERT_TRUE(waitUntil([&] { return server.requests.size() == 2; }));
    screen->onCancelBtnTap();
    ASSERT_TRUE(waitUntil([&] { return closed(screen); }));

    // The 100 ms spin lets any late completion or file write appear before the final checks.
    spinFor(100);
    EXPECT_TRUE(completions.isEmpty());
    EXPECT_TRUE(downloadedNames().isEmpty());
}
