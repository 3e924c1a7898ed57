/*
 * Wraps POSIX calls for Qt paths and URLs, always converting through the platform file-system
 * representation so that names whose bytes are not UTF-8 survive a round trip. Folder listing,
 * bounded UTF-8 reading, item type and identity, removal, path pieces and file-system space are
 * each one call. Failures return nullopt, an errno or false; the listing and text reading also
 * write user-facing wording into an optional error string.
 */
#include "platform/system/FileManager.h"

#include "platform/system/FileSystemRepresentation.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace {

// A path with no file name of its own (such as "/") is shown whole.
QString displayName(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

// EACCES and EPERM share one text; any other code gets the system's own text appended.
QString listingErrorText(const QString& path, int error) {
    const QString name = displayName(path);
    switch (error) {
    case ENOENT:
        return QStringLiteral("The folder \u201C%1\u201D doesn\u2019t exist.").arg(name);
    case EACCES:
    case EPERM:
        return QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because you don\u2019t have "
                              "permission to view it.")
            .arg(name);
    case ENOTDIR:
        return QStringLiteral(
                   "The file \u201C%1\u201D couldn\u2019t be opened because it isn\u2019t a folder.")
            .arg(name);
    default:
        return QStringLiteral("The folder \u201C%1\u201D couldn\u2019t be opened: %2")
            .arg(name, QString::fromLocal8Bit(std::strerror(error)));
    }
}

// The error string is optional; a null pointer means the caller wants no text.
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}

} // namespace

std::optional<QList<QUrl>> FileManager::contentsOfDirectory(const QUrl& url, QString* error,
                                                            QList<bool>* regularFiles) {
    // Only file URLs are listed; other schemes are refused before any system call.
    if (!url.isLocalFile()) {
        setError(error, QStringLiteral("The file couldn\u2019t be opened because the specified URL type "
                                       "isn\u2019t supported."));
        return std::nullopt;
    }
    const QString folder = url.toLocalFile();
    QByteArray encoded = fileSystemRepresentation(url);
    DIR* dir = opendir(encoded.constData());
    if (!dir) {
        setError(error, listingErrorText(folder, errno));
        return std::nullopt;
    }
    std::vector<std::pair<std::string, unsigned char>> names;
    // readdir returns null both at the end and on failure, so only an errno changed during the
    // loop tells them apart.
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name, entry->d_type);
    }
    const int readError = errno;
    closedir(dir);
    if (readError != 0) {
        setError(error, listingErrorText(folder, readError));
        return std::nullopt;
    }
    // Sorted by the names' raw bytes, not by locale: "B.mp4" comes before "a.mp4".
    std::sort(names.begin(), names.end());

    // One separator is added: "/media/card" with "CLIP.MP4" gives "/media/card/CLIP.MP4", while
    // "/" stays "/".
    if (!encoded.endsWith('/'))
        encoded += '/';
    QList<QUrl> urls;
    urls.reserve(qsizetype(names.size()));
    // Kept parallel to the URLs: entry i tells whether urls[i] is a regular file.
    if (regularFiles) {
        regularFiles->clear();
        regularFiles->reserve(qsizetype(names.size()));
    }
    // The names' own bytes, so that a name that is not UTF-8 opens again.
    for (const auto& [name, type] : names) {
        const QByteArray path = encoded + QByteArray::fromStdString(name);
        urls.append(fileURLWithFileSystemRepresentation(path));
        if (!regularFiles)
            continue;
        // The listing tells the kind of most entries; a link is followed.
        struct stat info {};
        // DT_REG is trusted without a stat; links and entries whose type the file system leaves
        // unknown cost a stat, which follows links, so a dangling link counts as not regular.
        regularFiles->append(type == DT_REG ||
                             ((type == DT_LNK || type == DT_UNKNOWN) &&
                              ::stat(path.constData(), &info) == 0 && S_ISREG(info.st_mode)));
    }
    return urls;
}

std::optional<QString> FileManager::stringWithContentsOfUtf8File(const QUrl& url, QString* error,
                                                                 qint64 maxBytes) {
    const QString path = url.toLocalFile();
    if (!url.isLocalFile()) {
        setError(error, QStringLiteral("The file couldn\u2019t be opened because there is no such file."));
        return std::nullopt;
    }
    // Not blocking: a FIFO standing where a text file is expected must not
    // hold the caller until a writer comes; fstat below refuses it.
    const int fd = ::open(fileSystemRepresentation(url).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A permission error gets its own text; every other errno is reported as a missing file.
    if (fd < 0) {
        const int code = errno;
        setError(error,
                 QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because %2.")
                     .arg(displayName(path), code == EACCES || code == EPERM
                                                 ? QStringLiteral("you don\u2019t have permission to view it")
                                                 : QStringLiteral("there is no such file")));
        return std::nullopt;
    }
    struct stat info {};
    // Links are followed by open(); what they lead to must be a regular file
    // (not a device such as /dev/zero, a FIFO or a folder).
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        setError(error,
                 QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened because it isn\u2019t a "
                                "regular file.")
                     .arg(displayName(path)));
        return std::nullopt;
    }
    QByteArray bytes;
    // The file size limited to the range 0 to maxBytes: a 10 MB file with a 1 MB limit reads 1 MB;
    // bytes written after the fstat are not read.
    bytes.resize(qsizetype(std::clamp<qint64>(std::min<qint64>(info.st_size, maxBytes), 0, maxBytes)));
    qsizetype filled = 0;
    int readError = 0;
    // EINTR is retried; end of file stops the loop with what was read so far kept; any other error
    // is recorded.
    while (filled < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readError = errno;
        if (n <= 0)
            break;
        filled += qsizetype(n);
    }
    ::close(fd);
    if (readError != 0) {
        setError(error, QStringLiteral("The file \u201C%1\u201D couldn\u2019t be read: %2")
                            .arg(displayName(path), QString::fromLocal8Bit(std::strerror(readError))));
        return std::nullopt;
    }
    // Drops the unfilled tail when the file shrank after the fstat.
    bytes.truncate(filled);
    // Stateful: a character cut in two by the size limit is dropped, not an error.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        setError(error, QStringLiteral("The file \u201C%1\u201D couldn\u2019t be opened using text encoding "
                                       "Unicode (UTF-8).")
                            .arg(displayName(path)));
        return std::nullopt;
    }
    return text;
}

QByteArray FileManager::fileSystemRepresentation(const QString& path) {
    return platform::fileSystemRepresentation(path);
}

QByteArray FileManager::fileSystemRepresentation(const QUrl& url) {
    return platform::fileSystemRepresentation(url);
}

QString FileManager::stringWithFileSystemRepresentation(const QByteArray& bytes) {
    return platform::stringWithFileSystemRepresentation(bytes);
}

// A URL that is not a local file gives an empty path.
QString FileManager::filePath(const QUrl& url) {
    return url.isLocalFile() ? platform::filePath(url) : QString();
}

// Bytes go to a string and then to a URL, so the escaped bytes come back as percent escapes
// through fileURLWithPath.
QUrl FileManager::fileURLWithFileSystemRepresentation(const QByteArray& bytes) {
    return fileURLWithPath(stringWithFileSystemRepresentation(bytes));
}

// Characters that platform::isEscapedByte flags (each judged with the one before it) become the
// percent-encoded byte they map to (the character minus kEscapeBase) instead of their UTF-8 form.
QUrl FileManager::fileURLWithPath(const QString& path) {
    QList<uchar> escaped;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (platform::isEscapedByte(path[i], i > 0 ? path[i - 1] : QChar()))
            escaped.append(uchar(path[i].unicode() - platform::kEscapeBase));
    }
    // Nothing flagged: QUrl's own conversion is used as is.
    if (escaped.isEmpty())
        return QUrl::fromLocalFile(path);
    // QUrl builds the URL around a private-use stand-in the path does not
    // hold; each stand-in's encoding then becomes the byte it stands for.
    char16_t standIn = 0xE000;
    // The first private-use character that the path lacks, so every occurrence in the encoded URL
    // is one of the marks.
    while (path.contains(QChar(standIn)))
        ++standIn;
    QString marked = path;
    for (qsizetype i = 0; i < marked.size(); ++i) {
        // The previous character comes from the unmarked path, since marked[i - 1] may already
        // have been replaced, which would change the judgement.
        if (platform::isEscapedByte(marked[i], i > 0 ? path[i - 1] : QChar()))
            marked[i] = QChar(standIn);
    }
    QByteArray encoded = QUrl::fromLocalFile(marked).toEncoded();
    // How the mark appears in the encoded URL: its UTF-8 bytes, percent-encoded.
    const QByteArray mark = QString(QChar(standIn)).toUtf8().toPercentEncoding();
    qsizetype from = 0;
    // The bytes are in the same order as the marks; each search resumes after the last
    // replacement, so inserted text is never searched again.
    for (const uchar byte : std::as_const(escaped)) {
        const qsizetype at = encoded.indexOf(mark, from);
        if (at < 0)
            break;
        // For example a byte 0xE9 becomes "%E9".
        const QByteArray replacement = '%' + QByteArray::number(byte, 16).toUpper();
        encoded.replace(at, mark.size(), replacement);
        from = at + replacement.size();
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

// stat follows links: a link to a regular file counts as one.
bool FileManager::isRegularFile(const QString& path) {
    struct stat info {};
    return ::stat(fileSystemRepresentation(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

// access checks existence and write permission for the real user; a missing path gives false.
bool FileManager::isWritableFile(const QString& path) {
    return ::access(fileSystemRepresentation(path).constData(), W_OK) == 0;
}

// lstat does not follow links, so a link reports SymbolicLink whatever it leads to.
FileManager::ItemType FileManager::typeOfItem(const QString& path) {
    struct stat info {};
    if (::lstat(fileSystemRepresentation(path).constData(), &info) != 0)
        return ItemType::None;
    if (S_ISREG(info.st_mode))
        return ItemType::RegularFile;
    if (S_ISDIR(info.st_mode))
        return ItemType::Folder;
    return S_ISLNK(info.st_mode) ? ItemType::SymbolicLink : ItemType::Other;
}

// Device and inode name the item apart from its path; lstat gives a link's own identity, not its
// target's.
std::optional<FileManager::ItemIdentity> FileManager::identityOfItem(const QString& path) {
    struct stat info {};
    if (::lstat(fileSystemRepresentation(path).constData(), &info) != 0)
        return std::nullopt;
    return ItemIdentity{quint64(info.st_dev), quint64(info.st_ino)};
}

// The listing is opened only to learn whether it can be; 0 means it opened.
int FileManager::folderOpenError(const QString& path) {
    DIR* listing = ::opendir(fileSystemRepresentation(path).constData());
    if (!listing)
        return errno;
    ::closedir(listing);
    return 0;
}

// The system's error text on failure; nullopt on success.
std::optional<QString> FileManager::removeFile(const QString& path) {
    if (::unlink(fileSystemRepresentation(path).constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

// Removes only while the same device and inode stand at the path, so an item that replaced it is
// kept; a missing item, or one removed meanwhile, counts as success.
std::optional<QString> FileManager::removeFileIfStill(const QString& path, const ItemIdentity& identity) {
    if (identityOfItem(path) != identity)
        return std::nullopt;
    if (::unlink(fileSystemRepresentation(path).constData()) != 0 && errno != ENOENT)
        return QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
}

QString FileManager::lastPathComponent(const QUrl& url) {
    // Non-file URLs use their decoded path. Trailing slashes go first: "/a/b/" gives "b", and "/"
    // stays "/".
    QString path = url.isLocalFile() ? filePath(url) : url.path(QUrl::FullyDecoded);
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path == QLatin1String("/"))
        return path;
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString FileManager::pathExtension(const QUrl& url) {
    const QString name = lastPathComponent(url);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot (".profile") or a final one ("clip.") gives no extension; "clip.tar.mp4" gives
    // "mp4".
    if (dot <= 0 || dot + 1 >= name.size())
        return {};
    return name.mid(dot + 1);
}

QString FileManager::downloadsDirectory() {
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

std::optional<FileManager::FileSystemAttributes> FileManager::attributesOfFileSystem(const QString& path) {
    struct statvfs info {};
    if (path.isEmpty() || ::statvfs(fileSystemRepresentation(path).constData(), &info) != 0)
        return std::nullopt;
    FileSystemAttributes attributes;
    attributes.readOnly = (info.f_flag & ST_RDONLY) != 0;
    // Sizes in bytes as doubles: 1000 blocks of 4096 bytes give 4,096,000.
    attributes.size = double(info.f_blocks) * double(info.f_frsize);
    // What the user may still write, as file managers count it: blocks kept for root are not free.
    attributes.free = double(info.f_bavail) * double(info.f_frsize);
    return attributes;
}
