/*
 * Keeps one table for the whole process, keyed by channel file path, of each kept asset and the
 * copy file behind it. Keeping an entry holds a shared File, so the File's destructor, which
 * unlinks the copy, runs only once the table and every other holder have let go. Copies are named
 * with the process id and a serial number. hold takes a shared flock on a finished copy, and
 * removeLeftovers deletes only the own-named files it can lock exclusively without waiting.
 */
#include "playback/RewrapCache.h"

#include "platform/media/Asset.h"
#include "platform/system/FileSystemRepresentation.h"
#include "platform/system/PartialFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Kept {
    FileStamp stamp;
    std::shared_ptr<Asset> asset;
    std::shared_ptr<RewrapCache::File> file;
};

// A function-local static, made on first use and with no lock of its own, so every caller must be
// on one thread (the header gives it to the main thread).
QHash<QString, Kept>& keptCopies() {
    static QHash<QString, Kept> kept;
    return kept;
}

} // namespace

// The serial is atomic because Files may be made on several threads at once; for example, the
// third copy made by process 4321 is "rewrap-4321-3.mov" in `folder`.
RewrapCache::File::File(const QString& folder) {
    static std::atomic<int> serial{0};
    // The process's number keeps two players running at once apart.
    m_path = QStringLiteral("%1/rewrap-%2-%3.mov").arg(folder).arg(::getpid()).arg(++serial);
}

// Unlinks whether or not the file was ever made, ignoring failure; the shared lock goes only with
// the close that follows.
RewrapCache::File::~File() {
    ::unlink(platform::fileSystemRepresentation(m_path).constData());
    if (m_handle >= 0)
        ::close(m_handle);
}

// Calling it again is harmless: a held handle returns at once. If the open fails because the file
// is not there yet, the handle stays -1 and a later call tries again. O_NOFOLLOW keeps a symbolic
// link under the name from being opened.
void RewrapCache::File::hold() {
    if (m_handle >= 0)
        return;
    m_handle =
        ::open(platform::fileSystemRepresentation(m_path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    // Shared: removeLeftovers asks for the file alone, which it gets only once no player holds it.
    if (m_handle >= 0)
        ::flock(m_handle, LOCK_SH);
}

// Falls back to ~/.cache when Qt reports no cache location. Owner-only permissions are set only
// when this call creates the folder; an existing folder keeps its own. The path is returned even
// if mkpath fails.
QString RewrapCache::folder() {
    QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty())
        cache = QDir::homePath() + QStringLiteral("/.cache");
    const QString folder = cache + QStringLiteral("/kavrin-player");
    if (!QDir(folder).exists() && QDir().mkpath(folder))
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

// Example: for ".rewrap-12-3.mov.partial-…", the last ".partial-" is at index 16, so mid(1, 15)
// gives "rewrap-12-3.mov", which the pattern matches.
bool RewrapCache::isOwnName(const QByteArray& name) {
    static const QRegularExpression copyName(QStringLiteral("^rewrap-[0-9]+-[0-9]+\\.mov$"));
    QByteArray copy = name;
    // A copy's temporary file is "." + its name + the temporary file's marker.
    if (PartialFile::isTemporaryName(name))
        copy = name.mid(1, name.lastIndexOf(".partial-") - 1);
    return copyName.match(QString::fromLatin1(copy)).hasMatch();
}

// O_NONBLOCK keeps a special file with a matching name from stalling the open, and S_ISREG then
// passes it over. The unlink happens while the exclusive lock is held, and close releases that
// lock.
void RewrapCache::removeLeftovers() {
    DIR* dir = ::opendir(platform::fileSystemRepresentation(folder()).constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isOwnName(QByteArray(entry->d_name)))
            continue;
        const int handle =
            ::openat(::dirfd(dir), entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (handle < 0)
            continue;
        struct stat info {};
        // A running player holds its copies (and its writer its temporary file): only files no one holds go.
        if (::fstat(handle, &info) == 0 && S_ISREG(info.st_mode) && ::flock(handle, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        ::close(handle);
    }
    ::closedir(dir);
}

// A default-constructed FileStamp stands for "none kept".
FileStamp RewrapCache::keptStamp(const QString& path) {
    const auto found = keptCopies().constFind(path);
    return found == keptCopies().constEnd() ? FileStamp{} : found->stamp;
}

std::shared_ptr<Asset> RewrapCache::kept(const QString& path) {
    const auto found = keptCopies().constFind(path);
    return found == keptCopies().constEnd() ? nullptr : found->asset;
}

void RewrapCache::keep(const FileStamp& stamp, std::shared_ptr<Asset> asset, std::shared_ptr<File> file) {
    keptCopies().insert(stamp.path, Kept{stamp, std::move(asset), std::move(file)});
}

// Erasing an entry drops its asset and File. The copy on disk goes only if nothing else still
// holds that File. Paths are compared as exact strings.
void RewrapCache::keepOnly(const QStringList& paths) {
    for (auto it = keptCopies().begin(); it != keptCopies().end();) {
        if (paths.contains(it.key()))
            ++it;
        else
            it = keptCopies().erase(it);
    }
}

void RewrapCache::removeAll() {
    keptCopies().clear();
}
