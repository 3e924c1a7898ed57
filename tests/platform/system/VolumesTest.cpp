// The mounted volumes: the root first, pseudo and hidden file systems left
// out, memory cards under the media folders recognised as removable.

#include "platform/system/Volumes.h"

#include <gtest/gtest.h>

namespace {

Volumes::Volume mount(const char* root, const char* type, const char* device = "/dev/sda1") {
    Volumes::Volume volume;
    volume.rootPath = QString::fromLatin1(root);
    volume.fileSystemType = QString::fromLatin1(type);
    volume.device = QString::fromLatin1(device);
    volume.isRemovable = Volumes::isRemovableVolume(volume.rootPath, volume.fileSystemType, volume.device);
    return volume;
}

QStringList roots(const QList<Volumes::Volume>& volumes) {
    QStringList list;
    for (const Volumes::Volume& volume : volumes)
        list.append(volume.rootPath);
    return list;
}

} // namespace

// The table mixes pseudo file systems, tmpfs, a loop-mounted squashfs, an EFI partition, a card
// that is not ready and /data twice. The expected lists show four rules: "/" comes first although
// it is fourth in the table; proc, cgroup2, tmpfs and squashfs are dropped; the not-ready card is
// dropped; the duplicate /data appears once.
TEST(VolumesTest, ListsRealFileSystemsRootFirst) {
    // The volume is built through mount() so its removable flag is computed as usual; only isReady
    // is turned off afterwards, and both listings leave it out.
    Volumes::Volume notReady = mount("/media/u/EMPTY", "vfat", "/dev/sdc1");
    notReady.isReady = false;
    const QList<Volumes::Volume> table{
        mount("/proc", "proc", "proc"),
        mount("/sys/fs/cgroup", "cgroup2", "cgroup2"),
        mount("/home", "ext4", "/dev/nvme0n1p3"),
        mount("/", "overlay", "overlay"),
        mount("/dev/shm", "tmpfs", "tmpfs"),
        mount("/boot/efi", "vfat", "/dev/nvme0n1p1"),
        mount("/snap/core/1", "squashfs", "/dev/loop0"),
        mount("/run/user/1000", "tmpfs", "tmpfs"),
        mount("/media/u/CARD", "exfat", "/dev/sdb1"),
        mount("/run/media/u/STICK", "vfat", "/dev/sdc1"),
        notReady,
        mount("/data", "xfs", "/dev/sdd1"),
        mount("/data", "xfs", "/dev/sdd1"),
    };
    // With the second argument true, /boot/efi is left out. The cards under /media and /run/media
    // stay, in table order after "/" and /home.
    EXPECT_EQ(roots(Volumes::listed(table, true)),
              (QStringList{"/", "/home", "/media/u/CARD", "/run/media/u/STICK", "/data"}));
    // With false, /boot/efi is kept in its table position, between /home and the cards; everything
    // else matches the call above.
    EXPECT_EQ(roots(Volumes::listed(table, false)),
              (QStringList{"/", "/home", "/boot/efi", "/media/u/CARD", "/run/media/u/STICK", "/data"}));
}

// The cases pin down the rule from path and type alone. FAT-family and fuseblk volumes under
// /media, /run/media or /mnt count as removable. An ext4 volume under /media does not, and neither
// does a vfat root or /boot/efi. "/media" itself matches but "/mediafiles" does not, so the folder
// must match as a whole path component, not as a text prefix.
TEST(VolumesTest, CardsUnderTheMediaFoldersAreRemovable) {
    const struct {
        const char* root;
        const char* type;
        bool removable;
    } cases[] = {{"/media/u/CARD", "vfat", true},    {"/run/media/u/CARD", "exfat", true},
                 {"/mnt/sd", "msdos", true},         {"/media/u/DISK", "fuseblk", true},
                 {"/media/u/BACKUP", "ext4", false}, {"/", "vfat", false},
                 {"/boot/efi", "vfat", false},       {"/home", "ext4", false},
                 {"/media", "vfat", true},           {"/mediafiles", "vfat", false}};
    for (const auto& test : cases) {
        // Labels any failure inside the loop with the case's root, because the table has ten
        // cases.
        SCOPED_TRACE(test.root);
        // A device the kernel knows nothing of, so that only the rule decides.
        EXPECT_EQ(Volumes::isRemovableVolume(test.root, test.type, "/dev/kavrin-test0"), test.removable);
    }
}

// Reads the real machine's mounts, so only properties every Linux host shares are checked: at
// least one URL, "/" first, and nothing under /proc or /sys.
TEST(VolumesTest, TheMachinesVolumesStartWithTheRoot) {
    const QList<QUrl> urls = Volumes::mountedVolumeURLs();
    ASSERT_FALSE(urls.isEmpty());
    EXPECT_EQ(urls.first(), QUrl::fromLocalFile("/"));
    for (const QUrl& url : urls) {
        EXPECT_FALSE(url.toLocalFile().startsWith("/proc")) << url.toString().toStdString();
        EXPECT_FALSE(url.toLocalFile().startsWith("/sys")) << url.toString().toStdString();
    }
}

// The list comes from the mount table alone; only the volumes that can be a
// card are worth asking anything, and neither a network share nor the system's
// root is one of them.
TEST(VolumesTest, TheMountTableGivesTheVolumesAndTheCardCandidates) {
    // Lines follow the kernel's mountinfo layout: the fourth field is the root inside the file
    // system, the fifth is the mount point with spaces escaped as \040, and after the "-"
    // separator come the type and the source. Twelve lines go in; the last has no such shape.
    const QByteArray table =
        "22 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "23 22 0:21 / /proc rw,nosuid - proc proc rw\n"
        "24 22 0:5 / /dev/shm rw - tmpfs tmpfs rw\n"
        "30 22 0:40 / /mnt/share rw,relatime shared:9 - nfs4 nas:/export rw\n"
        "31 22 0:41 / /home/u/remote rw - fuse.sshfs u@host:/ rw\n"
        "40 22 8:17 / /media/u/MY\\040CARD rw,relatime shared:20 - exfat /dev/sdb1 rw\n"
        "41 22 0:50 / /media/u/FUSE\\040CARD rw,nosuid shared:21 - fuseblk /dev/loop3 rw\n"
        "42 22 8:33 / /run/media/u/STICK rw - vfat /dev/sdc1 rw\n"
        "43 22 8:17 /DCIM /home/u/dcim rw - exfat /dev/sdb1 rw\n"
        "44 22 7:4 / /home/u/image rw - fuse.exfat /dev/loop4 rw\n"
        "45 22 254:0 /srv /srv/bound rw - ext4 /dev/vda rw\n"
        "broken line\n";
    const QList<Volumes::Volume> volumes = Volumes::parseMountInfo(table);
    // Eleven volumes come out of twelve lines, so the malformed line is skipped rather than
    // failing the parse. proc and tmpfs are still parsed here; dropping them is left to listed().
    ASSERT_EQ(volumes.size(), 11);
    // Index 5 is the mount-point line "40": the \040 escape is decoded to a space.
    EXPECT_EQ(volumes[5].rootPath, QStringLiteral("/media/u/MY CARD"));
    EXPECT_EQ(volumes[5].fileSystemType, QStringLiteral("exfat"));
    EXPECT_EQ(volumes[5].device, QStringLiteral("/dev/sdb1"));
    // Index 8 is line "43", a bind mount of a subfolder of /dev/sdb1. Its fourth field is kept as
    // fileSystemRoot.
    EXPECT_EQ(volumes[8].fileSystemRoot, QStringLiteral("/DCIM"));
    // Network shares (nfs4, fuse.sshfs) and bind mounts (/home/u/dcim, /srv/bound) are listed.
    // Only proc and tmpfs go.
    EXPECT_EQ(roots(Volumes::listed(volumes, true)),
              (QStringList{"/", "/mnt/share", "/home/u/remote", "/media/u/MY CARD", "/media/u/FUSE CARD",
                           "/run/media/u/STICK", "/home/u/dcim", "/home/u/image", "/srv/bound"}));
    QStringList candidates;
    for (const QUrl& url : Volumes::cardCandidateURLs(volumes))
        candidates.append(url.toLocalFile());
    // The candidates are the exfat, fuseblk and vfat mounts plus the fuse.exfat image under /home,
    // so being a candidate is not the same as being under a media folder. The ext4 root, the
    // network shares, ext4 /srv/bound and the /DCIM bind of the card are not candidates.
    EXPECT_EQ(candidates,
              (QStringList{"/media/u/MY CARD", "/media/u/FUSE CARD", "/run/media/u/STICK", "/home/u/image"}));
}
