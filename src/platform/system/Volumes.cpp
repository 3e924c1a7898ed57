/*
 * Builds the volume list from the kernel's mount table alone. mountedFileSystems reads
 * /proc/self/mountinfo. parseMountInfo turns each line into a Volume, undoing path escapes and
 * deciding removability. listed then filters and orders those volumes. The URL functions run that
 * chain and turn root paths into file URLs, and cardCandidateURLs also filters with canBeCard. The
 * only reads outside the table are the one-byte sysfs removable flags.
 */
#include "platform/system/Volumes.h"

#include "platform/system/FileManager.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Matches the folder itself or a path below it, never a sibling that only shares the prefix: with
// folder "/var", both "/var" and "/var/lib" match but "/variant" does not.
bool isUnder(const QString& path, QLatin1String folder) {
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// "/dev/sdb1" -> "sdb", "/dev/mmcblk0p1" -> "mmcblk0": the disk whose
// /sys/class/block entry says whether it is removable.
QString diskOf(const QString& device) {
    QString name = QFileInfo(device).fileName();
    // mmcblk and nvme names end in a digit even for the whole disk, so only a "p" followed by a
    // digit marks a partition: "nvme0n1p2" becomes "nvme0n1", while "nvme0n1" has no such "p" and
    // stays as it is.
    if (name.startsWith(QLatin1String("mmcblk")) || name.startsWith(QLatin1String("nvme"))) {
        const qsizetype partition = name.lastIndexOf(QLatin1Char('p'));
        if (partition > 0 && partition + 1 < name.size() && name.at(partition + 1).isDigit())
            name.truncate(partition);
        return name;
    }
    // Other names lose all their trailing digits: "sdb1" and "sdb12" both give "sdb".
    while (!name.isEmpty() && name.back().isDigit())
        name.chop(1);
    return name;
}

// The file systems a camera formats its card with, also as FUSE mounts them.
const QStringList& cardFileSystems() {
    static const QStringList types{
        "vfat",       "exfat",        "msdos",     "fuseblk",         "ntfs3",       "ntfs",
        "fuse.exfat", "fuse.fusefat", "fuse.vfat", "fuse.exfat-fuse", "fuse.ntfs-3g"};
    return types;
}

// A mountinfo path field: "\040" and the like are the octal escapes of a space,
// a tab, a line feed and a backslash.
QString unescapedPath(const QByteArray& field) {
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // A backslash followed by three octal digits stands for one byte: "My\040Card" gives "My
        // Card". Anything else, including a value over 255, is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int code = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3 && code < 256) {
                bytes.append(char(code));
                i += 3;
                continue;
            }
        }
        bytes.append(field[i]);
    }
    return FileManager::stringWithFileSystemRepresentation(bytes);
}

bool kernelSaysRemovable(const QString& device) {
    if (!device.startsWith(QLatin1String("/dev/")))
        return false;
    QFile flag(QStringLiteral("/sys/class/block/%1/removable").arg(diskOf(device)));
    // Sources that are not /dev paths, such as a network share, never count as removable and read
    // nothing from sysfs. A /dev source counts only when its disk's flag file opens and its first
    // byte is "1".
    return flag.open(QIODevice::ReadOnly) && flag.read(1) == "1";
}

} // namespace

bool Volumes::isPseudoFileSystem(const QString& type) {
    static const QStringList pseudo{
        "proc",    "sysfs",      "devtmpfs", "devpts",          "tmpfs",       "ramfs",    "cgroup",
        "cgroup2", "securityfs", "pstore",   "debugfs",         "tracefs",     "configfs", "fusectl",
        "mqueue",  "hugetlbfs",  "bpf",      "autofs",          "binfmt_misc", "efivarfs", "rpc_pipefs",
        "nsfs",    "selinuxfs",  "rootfs",   "fuse.gvfsd-fuse", "fuse.portal", "overlay",  "squashfs",
        "nfsd",    "none",       "shm"};
    return pseudo.contains(type);
}

bool Volumes::isHiddenMountPoint(const QString& rootPath) {
    static const QLatin1String systemFolders[] = {
        QLatin1String("/boot"), QLatin1String("/snap"), QLatin1String("/var"), QLatin1String("/proc"),
        QLatin1String("/sys"),  QLatin1String("/dev"),  QLatin1String("/etc"), QLatin1String("/usr"),
        QLatin1String("/opt"),  QLatin1String("/tmp")};
    for (const QLatin1String& folder : systemFolders) {
        if (isUnder(rootPath, folder))
            return true;
    }
    // /run holds the system's own mounts, except the removable media below /run/media.
    return isUnder(rootPath, QLatin1String("/run")) && !isUnder(rootPath, QLatin1String("/run/media"));
}

bool Volumes::isRemovableVolume(const QString& rootPath, const QString& type, const QString& device) {
    // The root file system is never removable, whatever the kernel says of its disk.
    if (rootPath == QLatin1String("/"))
        return false;
    const bool mediaFolder = isUnder(rootPath, QLatin1String("/media")) ||
                             isUnder(rootPath, QLatin1String("/run/media")) ||
                             isUnder(rootPath, QLatin1String("/mnt"));
    // Either test is enough: a card file system in a media folder, such as "/mnt/usb" on exfat, or
    // any file system on a disk the kernel flags as removable.
    return (mediaFolder && cardFileSystems().contains(type)) || kernelSaysRemovable(device);
}

QList<Volumes::Volume> Volumes::parseMountInfo(const QByteArray& text) {
    QList<Volume> volumes;
    for (const QByteArray& line : text.split('\n')) {
        // id parent major:minor root mount-point options [optional fields...] - type source super-options
        const QList<QByteArray> fields = line.split(' ');
        // Optional fields start at index 6 and vary in number, so the type and source follow the
        // first "-" from there. In "25 1 8:17 / /media/cam rw shared:5 - vfat /dev/sdb1 rw" the
        // separator is field 7, the type is "vfat" and the source is "/dev/sdb1".
        const qsizetype separator = fields.indexOf(QByteArray("-"), 6);
        // Skips lines with too few fields, no separator, or no source after the type, including
        // the empty piece after the last newline.
        if (fields.size() < 6 || separator < 0 || separator + 2 >= fields.size())
            continue;
        Volume volume;
        volume.fileSystemRoot = unescapedPath(fields[3]);
        volume.rootPath = unescapedPath(fields[4]);
        volume.fileSystemType = QString::fromLatin1(fields[separator + 1]);
        volume.device = unescapedPath(fields[separator + 2]);
        volume.name =
            volume.rootPath == QLatin1String("/") ? volume.rootPath : QFileInfo(volume.rootPath).fileName();
        volume.isRemovable = isRemovableVolume(volume.rootPath, volume.fileSystemType, volume.device);
        volumes.append(volume);
    }
    return volumes;
}

QList<Volumes::Volume> Volumes::mountedFileSystems() {
    // The kernel writes the table itself: reading it asks no file system.
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(table.readAll());
}

QList<Volumes::Volume> Volumes::listed(const QList<Volume>& all, bool skipHiddenVolumes) {
    QList<Volume> root;
    QList<Volume> others;
    // Records mount points already kept. Only kept volumes are added here, so a dropped pseudo or
    // hidden entry does not block a later listable mount at the same path. Among listable entries,
    // the first one wins.
    QStringList seen;
    for (const Volume& volume : all) {
        if (!volume.isValid || !volume.isReady || seen.contains(volume.rootPath))
            continue;
        if (volume.rootPath == QLatin1String("/")) {
            // The root stays whatever it is made of (an overlay in a container).
            root.append(volume);
        } else {
            if (isPseudoFileSystem(volume.fileSystemType))
                continue;
            // Removable volumes stay even under a system folder, so a card mounted at "/tmp/card"
            // is still listed.
            if (skipHiddenVolumes && !volume.isRemovable && isHiddenMountPoint(volume.rootPath))
                continue;
            others.append(volume);
        }
        seen.append(volume.rootPath);
    }
    return root + others;
}

QList<QUrl> Volumes::mountedVolumeURLs(bool skipHiddenVolumes) {
    QList<QUrl> urls;
    for (const Volume& volume : listed(mountedFileSystems(), skipHiddenVolumes))
        urls.append(FileManager::fileURLWithPath(volume.rootPath));
    return urls;
}

bool Volumes::canBeCard(const Volume& volume) {
    // A fileSystemRoot other than "/" means a bind mount of a folder, which is never a whole card.
    if (volume.rootPath == QLatin1String("/") || volume.fileSystemRoot != QLatin1String("/") ||
        isPseudoFileSystem(volume.fileSystemType))
        return false;
    // Either sign is enough: a removable disk of any file system type, or a card file system type
    // on a disk that is not flagged.
    return volume.isRemovable || cardFileSystems().contains(volume.fileSystemType);
}

QList<QUrl> Volumes::cardCandidateURLs(const QList<Volume>& all) {
    QList<QUrl> urls;
    for (const Volume& volume : listed(all, true)) {
        if (canBeCard(volume))
            urls.append(FileManager::fileURLWithPath(volume.rootPath));
    }
    return urls;
}

QList<QUrl> Volumes::cardCandidateURLs() {
    return cardCandidateURLs(mountedFileSystems());
}
