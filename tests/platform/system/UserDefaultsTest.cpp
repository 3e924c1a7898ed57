/*
 * Tests UserDefaults, a key-value store written to a file: the kinds that values come back as,
 * typed reads, rejected kinds, damaged files, the default language list and where the standard
 * store lives. To see what a later process reads, the test binary starts itself again with a
 * filter that selects UserDefaultsChild.PrintsTheStore. The file path and an optional number to
 * store reach the child through environment variables, and the child prints one "@@key=kind:text"
 * line per key for the parent to compare. When run as root, the child drops to an unprivileged
 * user so that file permissions apply.
 */
#include "platform/system/UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSettings>
#include <QSize>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Describes a value as "<kind>:<text>", the same in every process.
QString describe(const QVariant& value) {
    // An unset key reads as an invalid QVariant and is described as "absent", which no stored
    // value produces.
    if (!value.isValid())
        return QStringLiteral("absent");
    QString text;
    switch (value.typeId()) {
    case QMetaType::QStringList:
        text = value.toStringList().join(QLatin1Char('|'));
        break;
    case QMetaType::QByteArray:
        // Hex keeps the NUL and 0xff bytes printable.
        text = QString::fromLatin1(value.toByteArray().toHex());
        break;
    case QMetaType::QDateTime:
        // Milliseconds are kept, so the 250 ms that fill sets survive the comparison.
        text = value.toDateTime().toString(Qt::ISODateWithMs);
        break;
    default:
        text = value.toString();
    }
    // The kind is the metatype's name, so a float stored as 0.25f that comes back as a double
    // reads "double:0.25", and an empty list gives "QStringList:", unlike "absent".
    return QString::fromLatin1(value.metaType().name()) + QLatin1Char(':') + text;
}

// The order is fixed, so both processes print the same lines in the same order; "missing" is never
// set.
const QStringList kKeys = {"list1", "list0", "list2", "data", "float", "integer",
                           "yes",   "no",    "text",  "url",  "date",  "missing"};

void fill(UserDefaults& defaults) {
    defaults.set("list1", QStringList{"ko"});
    defaults.set("list0", QStringList{});
    defaults.set("list2", QStringList{"ja-JP", "en-US"});
    // The length of 11 is given because the data starts with a NUL byte (3 escaped bytes plus 8
    // letters). The literal is split after \xff so that the following b is not read as more hex
    // digits of the escape.
    defaults.set("data", QByteArray("\x00\x01\xff"
                                    "bookmark",
                                    11));
    defaults.set("float", 0.25f);
    defaults.set("integer", 42);
    defaults.set("yes", true);
    defaults.set("no", false);
    defaults.set("text", QStringLiteral("/media/card/DCIM"));
    defaults.set("url", QUrl::fromLocalFile("/tmp/a b"));
    // UTC with 250 ms, so the round trip checks both the zone and the milliseconds.
    defaults.set("date", QDateTime(QDate(2026, 12, 8), QTime(10, 5, 1, 250), Qt::UTC));
}

QStringList describeAll(const UserDefaults& defaults) {
    QStringList lines;
    for (const QString& key : kKeys)
        lines.append(key + QLatin1Char('=') + describe(defaults.object(key)));
    return lines;
}

} // namespace

// Run in a second process by the tests below: prints what a fresh store on the
// file reads, then stores the number it is given under "float".
TEST(UserDefaultsChild, PrintsTheStore) {
    const QString file = qEnvironmentVariable("KAVRIN_DEFAULTS_CHILD_FILE");
    // Normal runs skip this test, since only runChild sets the variable.
    if (file.isEmpty())
        GTEST_SKIP() << "only run as the second process of the store's tests";
    UserDefaults defaults(file);
    for (const QString& line : describeAll(defaults))
        std::printf("@@%s\n", line.toUtf8().constData());
    // Flushed before anything is set, so the printed lines reach the merged output ahead of any
    // warning the store prints while writing.
    std::fflush(stdout);
    if (const QString number = qEnvironmentVariable("KAVRIN_DEFAULTS_CHILD_SET"); !number.isEmpty()) {
        defaults.set("float", number.toDouble());
        // synchronize writes the value out before the process ends, so the next child reads it
        // from the file.
        defaults.synchronize();
    }
}

namespace {

// Runs PrintsTheStore on `file` in a second process (as an unprivileged user when this one is
// root, so that permissions count), which reads the file itself, not this process's cache.
// `out` gets what it printed, log lines included.
::testing::AssertionResult runChild(const QString& file, QString& out, const QString& set = {}) {
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KAVRIN_DEFAULTS_CHILD_FILE", file);
    // An empty value tells the child not to store anything.
    environment.insert("KAVRIN_DEFAULTS_CHILD_SET", set);
    child.setProcessEnvironment(environment);
    // stdout and stderr are merged, so the store's warnings land in out alongside the @@ lines.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Root bypasses file permissions, so the read-only case would prove nothing. The store's
    // folder and everything in it are first handed to user and group 65534, so that the child can
    // still use them.
    if (geteuid() == 0) {
        const std::string folder = QFile::encodeName(QFileInfo(file).path()).toStdString();
        // lchown changes links themselves and not their targets.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            lchown(entry.path().c_str(), 65534, 65534);
        lchown(folder.c_str(), 65534, 65534);
        child.setChildProcessModifier([] {
            // Groups and the group id are dropped before the user id, because after setuid the
            // process may no longer change them; a failed drop exits with 126 before the test
            // binary runs.
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                _exit(126);
        });
    }
    // Runs this same binary with a filter, so the child runs only PrintsTheStore.
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=UserDefaultsChild.PrintsTheStore"});
    // A child still running after a minute is killed and waited for, so no process outlives the
    // test.
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return ::testing::AssertionFailure() << "the store was not read within a minute";
    }
    out = QString::fromUtf8(child.readAll());
    // A nonzero exit, including a failed or crashed child test, puts the child's whole output into
    // the failure message.
    if (child.exitCode() != 0)
        return ::testing::AssertionFailure() << "exit code " << child.exitCode() << ": " << out.toStdString();
    return ::testing::AssertionSuccess();
}

// The contents of a regular file, without opening anything else.
QByteArray contents(const QString& file) {
    QFile in(file);
    // isFile is checked first because opening a pipe for reading blocks until a writer appears; a
    // folder or a pipe reads as empty.
    return QFileInfo(file).isFile() && in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

} // namespace

// The inner scope writes and destroys the first store before the child runs, so the child's lines
// can only come from the file on disk.
TEST(UserDefaults, KeepsKindsAcrossARestart) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("defaults.json");
    QStringList expected;
    {
        UserDefaults defaults(file);
        fill(defaults);
        defaults.synchronize();
        expected = describeAll(defaults);
    }
    // These spot checks pin the format the comparison relies on: a float comes back as a double,
    // an empty list stays a list and an unset key is absent.
    EXPECT_TRUE(expected.contains("list1=QStringList:ko"));
    EXPECT_TRUE(expected.contains("list0=QStringList:"));
    EXPECT_TRUE(expected.contains("float=double:0.25"));
    EXPECT_TRUE(expected.contains("yes=bool:true"));
    EXPECT_TRUE(expected.contains("missing=absent"));

    QString out;
    ASSERT_TRUE(runChild(file, out));
    QStringList read;
    // Only @@ lines are kept, since the merged output also holds the test framework's own lines.
    for (const QString& line : out.split('\n')) {
        if (line.startsWith("@@"))
            read.append(line.mid(2));
    }
    EXPECT_EQ(read, expected);
}

namespace {

// Describes one kind of damage: make builds what lies at the store's path, movedAside says whether
// the store should rename it and start a fresh file, and warning is text the child must print.
struct DamagedStoreCase {
    const char* name;
    std::function<void(const QString& file)> make;
    bool movedAside; // kept beside as "<file>.corrupt", and the store written afresh
    const char* warning;
};

class DamagedStoreTest : public ::testing::TestWithParam<DamagedStoreCase> {};

} // namespace

// The store opens at once whatever lies at its path, keeps a damaged one beside, and says when
// it cannot keep what is set.
TEST_P(DamagedStoreTest, KeepsTheDamagedStoreAndWarns) {
    const DamagedStoreCase& c = GetParam();
    QTemporaryDir dir;
    // The second process may run as another user: it needs to reach the store's folder.
    QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther);
    // The store gets its own subfolder: runChild hands over that folder, and the read-only case
    // locks only that folder.
    ASSERT_TRUE(QDir(dir.path()).mkdir("config"));
    const QString file = dir.filePath("config/defaults.json");
    c.make(file);
    struct stat before {
    }, aside{};
    // lstat records the file type without following or opening it, so a pipe does not block here.
    ASSERT_EQ(lstat(QFile::encodeName(file).constData(), &before), 0);
    const QByteArray bytes = contents(file);

    QString out;
    // The first run stores 0.75 and must warn; the second run only reads.
    ASSERT_TRUE(runChild(file, out, "0.75"));
    EXPECT_TRUE(out.contains(c.warning)) << out.toStdString();
    ASSERT_TRUE(runChild(file, out));
    // 0.75 shows up only if a fresh file could be written; in the read-only folder it was never
    // kept.
    EXPECT_EQ(out.contains("@@float=double:0.75"), c.movedAside) << out.toStdString();
    // The .corrupt item exists exactly when the damage was moved aside.
    ASSERT_EQ(lstat(QFile::encodeName(file + ".corrupt").constData(), &aside) == 0, c.movedAside);
    if (c.movedAside) {
        // The moved item keeps its type (a pipe stays a pipe, a folder stays a folder) and its
        // bytes; for those two, contents reads empty on both sides.
        EXPECT_EQ(aside.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_EQ(contents(file + ".corrupt"), bytes);
    }
}

// The test names come from each case's name field.
INSTANTIATE_TEST_SUITE_P(
    Stores, DamagedStoreTest,
    ::testing::Values(
        DamagedStoreCase{"Fifo", [](const QString& f) { mkfifo(QFile::encodeName(f).constData(), 0600); },
                         true, "damaged (a pipe)"},
        DamagedStoreCase{"Folder",
                         [](const QString& f) { QDir().mkdir(f), std::ofstream((f + "/x").toStdString()); },
                         true, "damaged (a folder)"},
        DamagedStoreCase{"CorruptFile",
                         [](const QString& f) { std::ofstream(f.toStdString()) << R"({ "float": 0.)"; }, true,
                         "damaged (not a settings file)"},
        DamagedStoreCase{"ReadOnlyFolder",
                         [](const QString& f) {
                             std::ofstream(f.toStdString()) << R"({ "float": 0.25 })";
                             // A valid file sits in a folder with only owner read and search
                             // rights, so the store can read it but can neither replace it nor
                             // write beside it, and nothing is moved aside.
                             QFile::setPermissions(QFileInfo(f).path(),
                                                   QFileDevice::ReadOwner | QFileDevice::ExeOwner);
                         },
                         false, "cannot be written"}),
    [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(UserDefaults, TypedReadsAnswerOnlyTheirKind) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("typed.json"));
    fill(defaults);
    EXPECT_EQ(defaults.stringArray("list1"), QStringList{"ko"});
    // A list does not answer as a string, nor a string as a list: the optional comes back empty.
    EXPECT_FALSE(defaults.string("list1").has_value());
    EXPECT_FALSE(defaults.stringArray("text").has_value());
    EXPECT_EQ(defaults.number("float"), 0.25);
    // An integer answers number as a double.
    EXPECT_EQ(defaults.number("integer"), 42.0);
    EXPECT_FALSE(defaults.number("text").has_value());
    EXPECT_FLOAT_EQ(defaults.floatForKey("float"), 0.25f);
    // floatForKey and boolForKey answer 0 and false for missing keys, where the optional readers
    // answer nothing.
    EXPECT_FLOAT_EQ(defaults.floatForKey("missing"), 0.0f);
    EXPECT_TRUE(defaults.boolForKey("yes"));
    EXPECT_FALSE(defaults.boolForKey("no"));
    EXPECT_FALSE(defaults.boolForKey("missing"));
    // All 11 bytes come back, the leading NUL included.
    EXPECT_EQ(defaults.data("data")->size(), 11);

    defaults.removeObject("text");
    EXPECT_FALSE(defaults.contains("text"));
    EXPECT_TRUE(defaults.set("list1", QVariant())); // an invalid value removes the key
    EXPECT_FALSE(defaults.contains("list1"));
}

TEST(UserDefaults, RefusesKindsItCannotKeep) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("refuse.json"));
    // QSize has no form the store keeps, so set returns false and stores nothing.
    EXPECT_FALSE(defaults.set("size", QSize(3, 4)));
    EXPECT_FALSE(defaults.contains("size"));
    // NaN is refused as well; JSON has no value for it.
    EXPECT_FALSE(defaults.set("nan", std::numeric_limits<double>::quiet_NaN()));
}

TEST(UserDefaults, UnreadableFileReadsAsEmpty) {
    QTemporaryDir dir;
    const QString file = dir.filePath("broken.json");
    {
        QFile broken(file);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{ not json");
    }
    UserDefaults defaults(file);
    // The unreadable content does not reach callers as an error: the store starts empty and still
    // accepts and answers values.
    EXPECT_FALSE(defaults.contains("Volume"));
    EXPECT_TRUE(defaults.set("Volume", 0.5));
    EXPECT_EQ(defaults.number("Volume"), 0.5);
}

TEST(UserDefaults, UnsetAppleLanguagesReadsAsTheSystemLanguages) {
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath("languages.json"));
    // With the key never set, the store answers with the system's languages.
    const std::optional<QStringList> languages = defaults.stringArray(UserDefaults::kAppleLanguages);
    ASSERT_TRUE(languages.has_value());
    EXPECT_FALSE(languages->isEmpty());
    EXPECT_FALSE(languages->contains("C"));
    // contains reports the key even though it was never set.
    EXPECT_TRUE(defaults.contains(UserDefaults::kAppleLanguages));

    defaults.set(UserDefaults::kAppleLanguages, QStringList{"ko"});
    EXPECT_EQ(defaults.stringArray(UserDefaults::kAppleLanguages), QStringList{"ko"});
    defaults.removeObject(UserDefaults::kAppleLanguages);
    // Removing the explicit list brings back the system default, the same list read at first.
    EXPECT_EQ(defaults.stringArray(UserDefaults::kAppleLanguages), languages);
}

TEST(UserDefaults, StandardStoreLivesInTheXdgConfigFolder) {
    const QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The test environment must set XDG_CONFIG_HOME, or there is nothing to compare the path
    // against.
    ASSERT_FALSE(config.isEmpty());
    EXPECT_TRUE(UserDefaults::standard().filePath().startsWith(config))
        << UserDefaults::standard().filePath().toStdString();
    // The name QSettings gives the user's store of the format, which stored files rely on.
    const auto read = [](QIODevice&, QSettings::SettingsMap&) { return true; };
    const QSettings probe(QSettings::registerFormat("json", read, nullptr), QSettings::UserScope,
                          QCoreApplication::organizationName(), QCoreApplication::applicationName());
    EXPECT_EQ(UserDefaults::standard().filePath(), probe.fileName());
}
