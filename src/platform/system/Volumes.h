#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The mounted volumes of the machine, as the workspace lists them: the root
// file system first, then every other mounted file system in mount order. The
// system's own pseudo file systems (proc, sysfs, tmpfs, cgroup, ...) are never
// listed; hidden volumes (boot partitions, snaps, container layers and other
// mounts under system folders) are left out on request.
//
// The list comes from the mount table alone (/proc/self/mountinfo): no file
// system is asked anything, so a mount that no longer answers (a hung network
// share, a dying card reader) cannot hold up whoever lists the volumes. Only
// the volumes that can be a memory card are worth asking, off the main thread.
class Volumes {
public:
    // One mounted file system.
    struct Volume {
        QString rootPath;
        QString name;
        QString fileSystemType;
        QString device;
        // The folder of its file system mounted here: "/" for a whole file
        // system, a folder inside it for a bind mount of that folder.
        QString fileSystemRoot = QStringLiteral("/");
        bool isValid = true;
        bool isReady = true;
        // A memory card or USB stick: mounted under /media, /run/media or /mnt
        // with a card file system, or on a block device the kernel calls removable.
        bool isRemovable = false;
    };

    // Every mounted file system, unfiltered, from the mount table.
    static QList<Volume> mountedFileSystems();
    // The volumes of a mountinfo text (proc(5)), in its order; the octal
    // escapes of the paths (\040 for a space) are undone.
    static QList<Volume> parseMountInfo(const QByteArray& text);

    // The volumes of `all` a listing shows: invalid or not ready ones and pseudo
    // file systems dropped, hidden ones too with `skipHiddenVolumes`; the root
    // first, the rest in their order.
    static QList<Volume> listed(const QList<Volume>& all, bool skipHiddenVolumes);

    // The root URLs of the mounted volumes (the listing above).
    static QList<QUrl> mountedVolumeURLs(bool skipHiddenVolumes = true);

    // Whether a listed volume can be a memory card: a whole file system (not
    // the system's root, not a bind mount of a folder) that is removable or of
    // a card's file system type. Network and system file systems never are.
    static bool canBeCard(const Volume& volume);
    // The root URLs of the volumes of `all` that can be a card, in listing order.
    static QList<QUrl> cardCandidateURLs(const QList<Volume>& all);
    // The same for the machine's mount table.
    static QList<QUrl> cardCandidateURLs();

    static bool isPseudoFileSystem(const QString& fileSystemType);
    static bool isHiddenMountPoint(const QString& rootPath);
    // Whether a file system at `rootPath` of `type` on `device` is a removable card.
    static bool isRemovableVolume(const QString& rootPath, const QString& type, const QString& device);
};
