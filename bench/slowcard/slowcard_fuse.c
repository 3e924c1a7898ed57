// slowcard-fuse: a read-only pass-through of a folder whose file reads share one budget of bytes per
// second, as a slow memory card's reader would serve them. Listing and file attributes pass at the
// speed of the folder below; only the bytes read are held back, in order of arrival.
//
// usage: slowcard-fuse [--rate BYTES_PER_S] [--stats FILE] [--opened FILE] SOURCE MOUNTPOINT [fuse options]
// --opened FILE gets a line for each file opened: the wall-clock time (ms since 1970) and its path
// below the mount point. It stays in the foreground; `fusermount3 -u MOUNTPOINT` ends it. On its way
// out it writes to the --stats FILE:
//   first_list_ms  the wall-clock time (ms since 1970) of the first folder listing, 0 for none
//   last_read_ms   the wall-clock time the last read was answered, 0 for none
//   reads, bytes   the reads answered and the bytes they returned
#define FUSE_USE_VERSION 31
#define _GNU_SOURCE

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <limits.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

static char s_source[PATH_MAX];
static double s_rate; // bytes per second; 0: no limit
static char s_statsPath[PATH_MAX];
static FILE* s_opened;

static pthread_mutex_t s_lock = PTHREAD_MUTEX_INITIALIZER;
static double s_nextFree;     // monotonic time at which the reader is free again
static int64_t s_firstListMs; // wall clock
static int64_t s_lastReadMs;
static uint64_t s_reads;
static uint64_t s_bytes;

static double monotonicNow(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

static int64_t wallMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return (int64_t)t.tv_sec * 1000 + t.tv_nsec / 1000000;
}

// The path below SOURCE; -ENAMETOOLONG when it does not fit.
static int sourcePath(const char* path, char* out) {
    const int n = snprintf(out, PATH_MAX, "%s%s", s_source, path);
    return n < 0 || n >= PATH_MAX ? -ENAMETOOLONG : 0;
}

// Holds the caller until `bytes` have passed the shared reader after everything asked before them.
static void throttle(size_t bytes) {
    if (s_rate <= 0)
        return;
    pthread_mutex_lock(&s_lock);
    const double now = monotonicNow();
    const double start = s_nextFree > now ? s_nextFree : now;
    s_nextFree = start + (double)bytes / s_rate;
    const double until = s_nextFree;
    pthread_mutex_unlock(&s_lock);
    for (double left = until - monotonicNow(); left > 0; left = until - monotonicNow()) {
        struct timespec pause = {(time_t)left, (long)((left - (double)(time_t)left) * 1e9)};
        nanosleep(&pause, NULL);
    }
}

static int onGetattr(const char* path, struct stat* st, struct fuse_file_info* fi) {
    (void)fi;
    char real[PATH_MAX];
    const int rc = sourcePath(path, real);
    if (rc)
        return rc;
    return lstat(real, st) == 0 ? 0 : -errno;
}

static int onReadlink(const char* path, char* buffer, size_t size) {
    char real[PATH_MAX];
    const int rc = sourcePath(path, real);
    if (rc)
        return rc;
    const ssize_t n = readlink(real, buffer, size - 1);
    if (n < 0)
        return -errno;
    buffer[n] = '\0';
    return 0;
}

static int onOpendir(const char* path, struct fuse_file_info* fi) {
    char real[PATH_MAX];
    const int rc = sourcePath(path, real);
    if (rc)
        return rc;
    DIR* dir = opendir(real);
    if (!dir)
        return -errno;
    pthread_mutex_lock(&s_lock);
    if (s_firstListMs == 0)
        s_firstListMs = wallMs();
    pthread_mutex_unlock(&s_lock);
    fi->fh = (uint64_t)(uintptr_t)dir;
    return 0;
}

static int onReaddir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t offset,
                     struct fuse_file_info* fi, enum fuse_readdir_flags flags) {
    (void)path;
    (void)flags;
    DIR* dir = (DIR*)(uintptr_t)fi->fh;
    if (offset == 0)
        rewinddir(dir);
    else
        seekdir(dir, offset);
    for (struct dirent* entry = readdir(dir); entry; entry = readdir(dir)) {
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = entry->d_ino;
        st.st_mode = (mode_t)DTTOIF(entry->d_type);
        if (fill(buffer, entry->d_name, &st, telldir(dir), 0))
            break;
    }
    return 0;
}

static int onReleasedir(const char* path, struct fuse_file_info* fi) {
    (void)path;
    closedir((DIR*)(uintptr_t)fi->fh);
    return 0;
}

static int onOpen(const char* path, struct fuse_file_info* fi) {
    if ((fi->flags & O_ACCMODE) != O_RDONLY)
        return -EROFS;
    char real[PATH_MAX];
    const int rc = sourcePath(path, real);
    if (rc)
        return rc;
    const int fd = open(real, O_RDONLY);
    if (fd < 0)
        return -errno;
    fi->fh = (uint64_t)fd;
    if (s_opened) {
        pthread_mutex_lock(&s_lock);
        fprintf(s_opened, "%lld %s\n", (long long)wallMs(), path + 1);
        fflush(s_opened);
        pthread_mutex_unlock(&s_lock);
    }
    // As a kernel file system keeps a card's pages: read once, cached until the caches are dropped.
    fi->keep_cache = 1;
    return 0;
}

static int onRead(const char* path, char* buffer, size_t size, off_t offset, struct fuse_file_info* fi) {
    (void)path;
    const ssize_t n = pread((int)fi->fh, buffer, size, offset);
    if (n < 0)
        return -errno;
    throttle((size_t)n);
    pthread_mutex_lock(&s_lock);
    ++s_reads;
    s_bytes += (uint64_t)n;
    s_lastReadMs = wallMs();
    pthread_mutex_unlock(&s_lock);
    return (int)n;
}

static int onRelease(const char* path, struct fuse_file_info* fi) {
    (void)path;
    close((int)fi->fh);
    return 0;
}

static int onStatfs(const char* path, struct statvfs* st) {
    char real[PATH_MAX];
    const int rc = sourcePath(path, real);
    if (rc)
        return rc;
    return statvfs(real, st) == 0 ? 0 : -errno;
}

static void* onInit(struct fuse_conn_info* conn, struct fuse_config* config) {
    (void)conn;
    config->use_ino = 1;
    return NULL;
}

static void onDestroy(void* data) {
    (void)data;
    if (!s_statsPath[0])
        return;
    FILE* out = fopen(s_statsPath, "w");
    if (!out)
        return;
    fprintf(out, "first_list_ms=%lld\nlast_read_ms=%lld\nreads=%llu\nbytes=%llu\n", (long long)s_firstListMs,
            (long long)s_lastReadMs, (unsigned long long)s_reads, (unsigned long long)s_bytes);
    fclose(out);
}

static const struct fuse_operations s_operations = {
    .getattr = onGetattr,
    .readlink = onReadlink,
    .open = onOpen,
    .read = onRead,
    .statfs = onStatfs,
    .release = onRelease,
    .opendir = onOpendir,
    .readdir = onReaddir,
    .releasedir = onReleasedir,
    .init = onInit,
    .destroy = onDestroy,
};

static int usage(void) {
    fprintf(stderr, "usage: slowcard-fuse [--rate BYTES_PER_S] [--stats FILE] [--opened FILE] SOURCE "
                    "MOUNTPOINT [fuse options]\n");
    return 2;
}

int main(int argc, char** argv) {
    int i = 1;
    for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (strcmp(argv[i], "--rate") == 0) {
            char* end = NULL;
            s_rate = strtod(argv[i + 1], &end);
            if (*end || s_rate < 0)
                return usage();
        } else if (strcmp(argv[i], "--opened") == 0) {
            s_opened = fopen(argv[i + 1], "w");
            if (!s_opened)
                return usage();
        } else if (strcmp(argv[i], "--stats") == 0) {
            // Absolute: fuse_main leaves the working folder.
            char here[PATH_MAX];
            const char* name = argv[i + 1];
            const int n = name[0] == '/' || !getcwd(here, sizeof here)
                              ? snprintf(s_statsPath, sizeof s_statsPath, "%s", name)
                              : snprintf(s_statsPath, sizeof s_statsPath, "%s/%s", here, name);
            if (n < 0 || n >= (int)sizeof s_statsPath)
                return usage();
        } else {
            return usage();
        }
    }
    if (argc - i < 2 || !realpath(argv[i], s_source))
        return usage();
    if (strcmp(s_source, "/") == 0)
        s_source[0] = '\0';
    // fuse_main's own arguments: the mount point, in the foreground, read-only, then the caller's.
    char** args = calloc((size_t)argc + 4, sizeof *args);
    if (!args)
        return 1;
    int n = 0;
    args[n++] = argv[0];
    args[n++] = argv[i + 1];
    args[n++] = "-f";
    args[n++] = "-o";
    args[n++] = "ro,default_permissions,fsname=slowcard";
    for (int k = i + 2; k < argc; ++k)
        args[n++] = argv[k];
    const int rc = fuse_main(n, args, &s_operations, NULL);
    free(args);
    return rc;
}
