#include "platform/system/Unzip.h"

#include "platform/system/DiskFlush.h"
#include "platform/system/PartialFile.h"

#include <QFile>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

using Failure = UnzipResult::Failure;

struct Entry {
    zip_uint64_t index = 0;
    std::string name;                    // as the archive gives it, for messages
    std::vector<std::string> components; // the path below the folder, normalised
    bool isDirectory = false;
    zip_uint64_t size = 0;
    mode_t mode = 0644;
};

// One rename of the move phase, undone in reverse order on failure.
struct Rename {
    std::string from;
    std::string to;
    std::string target; // the item of the folder it concerns, for messages
};

// What the move phase does for one item of the temporary tree.
struct Move {
    std::string relative; // below the folder and below the temporary tree, from "/"
    std::string from;
    std::string to;
    bool replaces = false; // a file (or link) of that name is there and is kept aside first
};

// The record of the planned moves in the temporary folder: the header, then one
// entry per move ("R" when it replaces, else "N", then its path below the folder), then
// the end mark, each ended by a NUL (which no name holds). Written and flushed
// before the first rename, removed (and that flushed) once the moves are on the disk.
constexpr char kJournalName[] = "journal";
constexpr char kJournalHeader[] = "kavrin-unpack-journal 1";
constexpr char kJournalEnd[] = "end";
// More than a journal of ours can hold.
constexpr off_t kJournalLimit = 64 * 1024 * 1024;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using ArchiveFile = std::unique_ptr<zip_file_t, FileCloser>;

QString text(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromStdString(bytes));
}

bool isSpaceError(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

// The components of an entry name below the folder, none of them for the
// folder itself ("./"); none when it is absolute, climbs with ".." or holds a NUL.
std::optional<std::vector<std::string>> safeComponents(const std::string& name) {
    if ((!name.empty() && name.front() == '/') || name.find('\0') != std::string::npos)
        return std::nullopt;
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string part =
            name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            return std::nullopt;
        if (!part.empty() && part != ".")
            components.push_back(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return components;
}

// Whether a name is one the player gives its own temporary files or folders.
bool isReservedName(const std::string& component) {
    return component.rfind(kUnzipTemporaryPrefix, 0) == 0 ||
           PartialFile::isTemporaryName(QByteArray::fromStdString(component));
}

std::string join(const std::string& base, const std::vector<std::string>& components, std::size_t count) {
    std::string path = base;
    for (std::size_t i = 0; i < count && i < components.size(); ++i)
        path += '/' + components[i];
    return path;
}

void removeTree(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(path), ignored);
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// Writes all of `data`; false with errno set when that fails.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t count = ::write(fd, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            errno = count < 0 ? errno : ENOSPC;
            return false;
        }
        data += count;
        size -= std::size_t(count);
    }
    return true;
}

// The moves a journal in `temporary` records (relative path, whether it replaces);
// none when it is missing or incomplete: the run then stopped before its first rename.
std::optional<std::vector<std::pair<std::string, bool>>> readJournal(const std::string& temporary) {
    const int fd =
        ::open((temporary + '/' + kJournalName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size <= kJournalLimit) {
        text.resize(std::size_t(info.st_size));
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t count = ::read(fd, text.data() + done, text.size() - done);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                break;
            done += std::size_t(count);
        }
        text.resize(done);
    }
    ::close(fd);
    std::vector<std::string> records;
    for (std::size_t start = 0, end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        records.push_back(text.substr(start, end - start));
    if (records.size() < 2 || records.front() != kJournalHeader || records.back() != kJournalEnd ||
        text.back() != '\0')
        return std::nullopt;
    std::vector<std::pair<std::string, bool>> moves;
    for (std::size_t i = 1; i + 1 < records.size(); ++i) {
        const std::string& record = records[i];
        if (record.size() < 2 || (record[0] != 'R' && record[0] != 'N'))
            return std::nullopt;
        moves.emplace_back(record.substr(1), record[0] == 'R');
    }
    return moves;
}

// Whether every folder on the way from `base` to the item is a folder, not a link.
bool throughFoldersOnly(const std::string& base, const std::vector<std::string>& components) {
    for (std::size_t i = 1; i < components.size(); ++i) {
        struct stat info {};
        if (::lstat(join(base, components, i).c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
            return false;
    }
    return true;
}

// Puts back, newest first, what the run whose temporary folder is `temporary` had
// moved into `root` by the time it was cut off, as its journal records it: an item no
// longer in the temporary tree goes back there, a kept original back to its name.
// 0, or the errno of what could not be put back; `journal` tells whether there was one.
int undoJournal(const std::string& root, const std::string& temporary, bool& journal) {
    const auto moves = readJournal(temporary);
    journal = moves.has_value();
    for (std::size_t i = moves ? moves->size() : 0; i-- > 0;) {
        const auto components = safeComponents((*moves)[i].first);
        // A name that leads elsewhere, or into the player's own folders, was never one of the moves.
        if (!components || components->empty() ||
            std::any_of(components->begin(), components->end(), isReservedName) ||
            !throughFoldersOnly(root, *components) || !throughFoldersOnly(temporary + "/new", *components))
            continue;
        const std::string target = join(root, *components, components->size());
        const std::string source = join(temporary + "/new", *components, components->size());
        const std::string kept = temporary + "/old/" + std::to_string(i);
        if (!exists(source) && exists(target) && ::rename(target.c_str(), source.c_str()) != 0)
            return errno;
        if ((*moves)[i].second && exists(kept)) {
            if (exists(target))
                return EEXIST;
            if (::rename(kept.c_str(), target.c_str()) != 0)
                return errno;
        }
    }
    return 0;
}

// Recovers the temporary folders that interrupted runs left in `root` (undoJournal),
// flushes what was put back, then removes them. 0, or the errno of a failure (the
// folder of a run that could not be undone stays).
int recoverLeftovers(const std::string& root) {
    std::vector<std::string> leftovers;
    if (DIR* folder = ::opendir(root.c_str())) {
        while (const dirent* item = ::readdir(folder)) {
            const std::string name = item->d_name;
            struct stat info {};
            if (name.rfind(kUnzipTemporaryPrefix, 0) == 0 &&
                ::lstat((root + '/' + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode))
                leftovers.push_back(root + '/' + name);
        }
        ::closedir(folder);
    }
    bool undone = false;
    for (const std::string& leftover : leftovers) {
        bool journal = false;
        if (const int error = undoJournal(root, leftover, journal))
            return error;
        undone = undone || journal;
    }
    // What was put back is on the disk before the journals that could put it back go.
    if (undone) {
        if (const int error =
                DiskFlush::flushPath(DiskFlush::Kind::FileSystem, QByteArray::fromStdString(root)))
            return error;
    }
    for (const std::string& leftover : leftovers)
        removeTree(leftover);
    return 0;
}

class Unpacker {
public:
    Unpacker(std::string root, const UnzipOptions& options) : m_root(std::move(root)), m_options(options) {}

    ~Unpacker() {
        // Kept when its journal must undo moves on the next run.
        if (!m_temporary.empty() && !m_keep)
            removeTree(m_temporary);
    }

    UnzipResult result;

    bool run(const std::string& archivePath) {
        struct stat archiveInfo {};
        if (::stat(archivePath.c_str(), &archiveInfo) == 0) {
            m_archiveDevice = archiveInfo.st_dev;
            m_archiveInode = archiveInfo.st_ino;
        }
        int code = 0;
        Archive archive(zip_open(archivePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
        if (!archive) {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            const QString reason = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            return fail(
                Failure::Damaged, 0,
                QStringLiteral("%1 is not a readable zip archive: %2").arg(text(archivePath), reason));
        }
        m_archive = archive.get();
        std::vector<Entry> entries;
        if (!readEntries(entries) || !checkSpace(entries) || !makeTemporaryFolder())
            return false;
        for (const Entry& entry : entries) {
            if (!unpack(entry))
                return false;
        }
        m_archive = nullptr;
        archive.reset();
        std::vector<Move> moves;
        if (!plan(std::string(), moves))
            return false;
        return moveIntoPlace(moves);
    }

private:
    bool fail(Failure failure, int systemError, const QString& reason) {
        if (result.failure == Failure::None) {
            result.failure = failure;
            result.systemError = systemError;
            result.error = reason;
        }
        return false;
    }

    bool failErrno(const std::string& path, const char* what) {
        const int error = errno;
        return fail(isSpaceError(error) ? Failure::NoSpace : Failure::CannotWrite, error,
                    QStringLiteral("%1 %2: %3")
                        .arg(text(path), QLatin1String(what), QString::fromLocal8Bit(std::strerror(error))));
    }

    bool cancelled() const { return m_options.cancelled && m_options.cancelled->load(); }

    bool readEntries(std::vector<Entry>& entries) {
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat_index(m_archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
                !(stat.valid & ZIP_STAT_SIZE))
                return fail(Failure::Damaged, 0,
                            QStringLiteral("The archive's entry %1 cannot be read: %2")
                                .arg(i)
                                .arg(QString::fromUtf8(zip_strerror(m_archive))));
            Entry entry;
            entry.index = zip_uint64_t(i);
            entry.name = stat.name;
            entry.size = stat.size;
            const QString name = text(entry.name);
            const std::optional<std::vector<std::string>> components = safeComponents(entry.name);
            if (!components)
                return fail(Failure::Unsafe, 0,
                            QStringLiteral("The archive's entry \"%1\" would be written outside the folder.")
                                .arg(name));
            entry.components = *components;
            for (const std::string& component : entry.components) {
                if (isReservedName(component))
                    return fail(Failure::Reserved, 0,
                                QStringLiteral("The archive's entry \"%1\" is named like a temporary file "
                                               "of the player.")
                                    .arg(name));
            }
            entry.isDirectory = !entry.name.empty() && entry.name.back() == '/';
            zip_uint8_t system = 0;
            zip_uint32_t attributes = 0;
            if (zip_file_get_external_attributes(m_archive, entry.index, 0, &system, &attributes) == 0 &&
                system == ZIP_OPSYS_UNIX) {
                const mode_t mode = mode_t(attributes >> 16);
                const mode_t type = mode & S_IFMT;
                if (type == S_IFDIR) {
                    entry.isDirectory = true;
                } else if (type != 0 && type != S_IFREG) {
                    // Links (and devices, pipes, sockets) have no place in a package.
                    return fail(
                        Failure::Unsafe, 0,
                        QStringLiteral("The archive's entry \"%1\" is a link or a special file.").arg(name));
                }
                if (mode & 0777)
                    entry.mode = (mode & 0777) | 0600;
            }
            if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
                return fail(Failure::Damaged, 0,
                            QStringLiteral("The archive's entry \"%1\" is encrypted.").arg(name));
            if (entry.components.empty()) {
                // "./": the folder itself, which is there already.
                if (entry.isDirectory)
                    continue;
                return fail(
                    Failure::Damaged, 0,
                    QStringLiteral("The archive's entry \"%1\" names no file in the folder.").arg(name));
            }
            if (entry.isDirectory)
                entry.size = 0;
            entries.push_back(std::move(entry));
        }
        return true;
    }

    bool checkSpace(const std::vector<Entry>& entries) {
        struct statvfs info {};
        if (::statvfs(m_root.c_str(), &info) != 0)
            return failErrno(m_root, "cannot be read");
        const zip_uint64_t block = info.f_frsize > 0 ? zip_uint64_t(info.f_frsize) : 4096;
        zip_uint64_t total = 0;
        zip_uint64_t needed = 0;
        const zip_uint64_t cap = zip_uint64_t(std::max<qint64>(0, m_options.maximumSize));
        for (const Entry& entry : entries) {
            if (entry.size > cap || total > cap - entry.size)
                return fail(
                    Failure::TooLarge, 0,
                    QStringLiteral("The archive unpacks to more than %1 bytes.").arg(m_options.maximumSize));
            total += entry.size;
            // Every file and folder takes whole blocks.
            needed += (entry.size + block - 1) / block * block + (entry.isDirectory ? block : 0);
        }
        const zip_uint64_t available = zip_uint64_t(info.f_bavail) * block;
        if (needed > available)
            return fail(Failure::NoSpace, ENOSPC,
                        QStringLiteral("The archive unpacks to %1 bytes; %2 bytes are free.")
                            .arg(qulonglong(total))
                            .arg(qulonglong(available)));
        m_total = qint64(total);
        return true;
    }

    bool makeTemporaryFolder() {
        // What an interrupted run left goes first, its moves undone.
        if (const int error = recoverLeftovers(m_root)) {
            errno = error;
            return failErrno(m_root, "holds an earlier unpacking that cannot be undone");
        }
        std::string pattern = m_root + '/' + kUnzipTemporaryPrefix + "XXXXXX";
        if (!::mkdtemp(pattern.data()))
            return failErrno(m_root, "cannot be written");
        m_temporary = pattern;
        m_new = m_temporary + "/new";
        m_old = m_temporary + "/old";
        if (::mkdir(m_new.c_str(), 0755) != 0 || ::mkdir(m_old.c_str(), 0700) != 0)
            return failErrno(m_temporary, "cannot be written");
        return true;
    }

    // Creates the first `count` components below the temporary tree.
    bool makeFolders(const std::vector<std::string>& components, std::size_t count) {
        for (std::size_t i = 1; i <= count; ++i) {
            const std::string path = join(m_new, components, i);
            if (::mkdir(path.c_str(), 0755) == 0)
                continue;
            if (errno != EEXIST)
                return failErrno(path, "cannot be created");
            struct stat info {};
            if (::lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
                return fail(Failure::Damaged, 0,
                            QStringLiteral("The archive holds \"%1\" both as a file and as a folder.")
                                .arg(text(join(std::string(), components, i).substr(1))));
        }
        return true;
    }

    bool unpack(const Entry& entry) {
        if (cancelled())
            return fail(Failure::Cancelled, 0, QStringLiteral("The unpacking was cancelled."));
        const std::size_t depth = entry.components.size();
        if (!makeFolders(entry.components, entry.isDirectory ? depth : depth - 1))
            return false;
        if (entry.isDirectory)
            return true;
        const std::string path = join(m_new, entry.components, depth);
        const QString name = text(entry.name);
        ArchiveFile file(zip_fopen_index(m_archive, entry.index, 0));
        if (!file)
            return fail(Failure::Damaged, 0,
                        QStringLiteral("The archive's entry \"%1\" cannot be read: %2")
                            .arg(name, QString::fromUtf8(zip_strerror(m_archive))));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, entry.mode);
        if (fd < 0) {
            if (errno == EEXIST || errno == EISDIR)
                return fail(Failure::Damaged, 0, QStringLiteral("The archive holds \"%1\" twice.").arg(name));
            return failErrno(path, "cannot be created");
        }
        const bool written = copy(file.get(), fd, entry, path);
        if (::close(fd) != 0 && written)
            return failErrno(path, "cannot be written");
        return written;
    }

    bool copy(zip_file_t* file, int fd, const Entry& entry, const std::string& path) {
        constexpr std::size_t kChunk = 256 * 1024;
        if (!m_buffer)
            m_buffer.reset(new char[kChunk]);
        zip_uint64_t done = 0;
        // Read to the end (a read of 0) so that libzip checks the CRC and the size.
        for (;;) {
            if (cancelled())
                return fail(Failure::Cancelled, 0, QStringLiteral("The unpacking was cancelled."));
            const zip_int64_t read = zip_fread(file, m_buffer.get(), kChunk);
            if (read < 0)
                return fail(Failure::Damaged, 0,
                            QStringLiteral("The archive's entry \"%1\" is damaged: %2")
                                .arg(text(entry.name), QString::fromUtf8(zip_file_strerror(file))));
            if (read == 0)
                break;
            done += zip_uint64_t(read);
            if (done > entry.size)
                return fail(Failure::Damaged, 0,
                            QStringLiteral("The archive's entry \"%1\" is larger than it says.")
                                .arg(text(entry.name)));
            if (!writeAll(fd, m_buffer.get(), std::size_t(read)))
                return failErrno(path, "cannot be written");
            m_written += read;
            if (m_options.progress)
                m_options.progress(m_written, m_total);
        }
        if (done != entry.size)
            return fail(
                Failure::Damaged, 0,
                QStringLiteral("The archive's entry \"%1\" is shorter than it says.").arg(text(entry.name)));
        return true;
    }

    // Decides, before anything in the folder changes, where each item of the
    // unpacked tree goes: a new name is moved there whole, a folder already
    // there is merged into, a file (or link) there is replaced.
    bool plan(const std::string& relative, std::vector<Move>& moves) {
        const std::string from = m_new + relative;
        DIR* folder = ::opendir(from.c_str());
        if (!folder)
            return failErrno(from, "cannot be read");
        std::vector<std::string> names;
        while (const dirent* item = ::readdir(folder)) {
            const std::string name = item->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(folder);
        for (const std::string& name : names) {
            const std::string source = from + '/' + name;
            const std::string target = m_root + relative + '/' + name;
            struct stat sourceInfo {};
            struct stat targetInfo {};
            if (::lstat(source.c_str(), &sourceInfo) != 0)
                return failErrno(source, "cannot be read");
            if (::lstat(target.c_str(), &targetInfo) != 0) {
                if (errno != ENOENT)
                    return failErrno(target, "cannot be read");
                moves.push_back({relative + '/' + name, source, target, false});
                continue;
            }
            const bool sourceIsFolder = S_ISDIR(sourceInfo.st_mode);
            if (S_ISDIR(targetInfo.st_mode)) {
                if (!sourceIsFolder) {
                    errno = EISDIR;
                    return failErrno(target, "is a folder and cannot be replaced");
                }
                if (!plan(relative + '/' + name, moves))
                    return false;
                continue;
            }
            if (sourceIsFolder) {
                if (S_ISLNK(targetInfo.st_mode))
                    return fail(Failure::Unsafe, 0,
                                QStringLiteral("\"%1\" is a link; nothing is unpacked through it.")
                                    .arg(text(target)));
                errno = ENOTDIR;
                return failErrno(target, "is a file, not a folder");
            }
            if (S_ISREG(targetInfo.st_mode) && targetInfo.st_dev == m_archiveDevice &&
                targetInfo.st_ino == m_archiveInode)
                return fail(Failure::Unsafe, 0,
                            QStringLiteral("The archive's entry \"%1\" would replace the archive.")
                                .arg(text(target)));
            moves.push_back({relative + '/' + name, source, target, true});
        }
        return true;
    }

    bool moveIntoPlace(const std::vector<Move>& moves) {
        if (cancelled())
            return fail(Failure::Cancelled, 0, QStringLiteral("The unpacking was cancelled."));
        std::vector<Rename> renames;
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (moves[i].replaces)
                renames.push_back({moves[i].to, m_old + '/' + std::to_string(i), moves[i].to});
            renames.push_back({moves[i].from, moves[i].to, moves[i].to});
        }
        if (!writeJournal(moves))
            return false;
        for (std::size_t done = 0; done < renames.size();) {
            if (::rename(renames[done].from.c_str(), renames[done].to.c_str()) != 0) {
                failErrno(renames[done].target, "cannot be replaced");
                return undo(renames, done);
            }
            ++done;
            if (m_options.interruptAfterRename && m_options.interruptAfterRename(done)) {
                m_keep = true;
                return fail(Failure::Cancelled, 0, QStringLiteral("The unpacking was interrupted."));
            }
        }
        // The files are on the card before the unpacking is called complete: one flush of its
        // file system after the last rename. A cancel that came meanwhile still puts the old
        // files back.
        int error = DiskFlush::flushPath(DiskFlush::Kind::FileSystem, QByteArray::fromStdString(m_root));
        if (error == 0 && !cancelled()) {
            // A later run must not undo this one: the journal goes, and that is on the disk too.
            const std::string journal = m_temporary + '/' + kJournalName;
            error =
                ::unlink(journal.c_str()) == 0
                    ? DiskFlush::flushPath(DiskFlush::Kind::Folder, QByteArray::fromStdString(m_temporary))
                    : errno;
            if (error == 0)
                return true;
        }
        if (error == 0)
            fail(Failure::Cancelled, 0, QStringLiteral("The unpacking was cancelled."));
        errno = error;
        failErrno(m_root, "cannot be written");
        return undo(renames, renames.size());
    }

    // Records the moves on the disk (see kJournalName): the file, its name in the temporary
    // folder and that folder's name in the folder.
    bool writeJournal(const std::vector<Move>& moves) {
        std::string text = std::string(kJournalHeader) + '\0';
        for (const Move& move : moves)
            text += (move.replaces ? 'R' : 'N') + move.relative.substr(1) + '\0';
        text += std::string(kJournalEnd) + '\0';
        const std::string path = m_temporary + '/' + kJournalName;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return failErrno(path, "cannot be created");
        int error = writeAll(fd, text.data(), text.size())
                        ? DiskFlush::flush(DiskFlush::Kind::File, fd, QByteArray::fromStdString(path))
                        : errno;
        ::close(fd);
        for (const std::string* folder : {&m_temporary, &m_root}) {
            if (error == 0)
                error = DiskFlush::flushPath(DiskFlush::Kind::Folder, QByteArray::fromStdString(*folder));
        }
        errno = error;
        return error == 0 || failErrno(path, "cannot be written");
    }

    // Puts back the first `count` renames, newest first, and flushes that. Whatever is
    // not back stays recorded in the journal for the next run. Always false.
    bool undo(const std::vector<Rename>& renames, std::size_t count) {
        for (std::size_t i = count; i-- > 0;) {
            if (::rename(renames[i].to.c_str(), renames[i].from.c_str()) != 0) {
                m_keep = true;
                return false;
            }
        }
        if (count > 0 &&
            DiskFlush::flushPath(DiskFlush::Kind::FileSystem, QByteArray::fromStdString(m_root)) != 0)
            m_keep = true;
        return false;
    }

    std::string m_root;
    const UnzipOptions& m_options;
    zip_t* m_archive = nullptr;
    dev_t m_archiveDevice = 0;
    ino_t m_archiveInode = 0;
    std::string m_temporary;
    std::string m_new;
    std::string m_old;
    qint64 m_total = 0;
    qint64 m_written = 0;
    std::unique_ptr<char[]> m_buffer;
    bool m_keep = false;
};

} // namespace

UnzipResult unzipArchive(const QString& archivePath, const QString& folder, const UnzipOptions& options) {
    UnzipResult result;
    char resolved[PATH_MAX];
    struct stat info {};
    int error = 0;
    if (folder.isEmpty())
        error = ENOENT;
    else if (!::realpath(QFile::encodeName(folder).constData(), resolved) || ::stat(resolved, &info) != 0)
        error = errno;
    else if (!S_ISDIR(info.st_mode))
        error = ENOTDIR;
    if (error != 0) {
        result.failure = UnzipResult::Failure::CannotWrite;
        result.systemError = error;
        result.error = QStringLiteral("The folder %1 cannot be used: %2")
                           .arg(folder, QString::fromLocal8Bit(std::strerror(error)));
        return result;
    }
    Unpacker unpacker(resolved, options);
    if (!unpacker.run(QFile::encodeName(archivePath).toStdString()))
        return unpacker.result;
    return result;
}

int unzipRecover(const QString& folder) {
    char resolved[PATH_MAX];
    if (folder.isEmpty())
        return ENOENT;
    if (!::realpath(QFile::encodeName(folder).constData(), resolved))
        return errno;
    return recoverLeftovers(resolved);
}

bool unzipItem(const QUrl& archive, const QUrl& folder, QString* error) {
    if (!archive.isLocalFile() || !folder.isLocalFile()) {
        if (error)
            *error = QStringLiteral("The archive and the folder must be local files.");
        return false;
    }
    const UnzipResult result = unzipArchive(archive.toLocalFile(), folder.toLocalFile());
    if (error)
        *error = result.error;
    return result.succeeded();
}
