#pragma once

#include <QByteArray>

#include <functional>

// Flushes to the disk. A rename reaches the disk before the data it names
// unless that data is flushed first, and a memory card writes back its tables
// just as lazily: what the player calls done is flushed when it says so. A
// flush can take seconds on a slow card, so it never runs on the main thread.
class DiskFlush {
public:
    enum class Kind {
        File,       // the data of one file (fsync)
        Folder,     // the names in one folder: renames, new and removed entries (fsync)
        FileSystem, // everything written to the file system that holds it (syncfs)
    };
    // The flush every durable write calls: the kind, the open handle and its path.
    // Returns 0 or the errno of the failure.
    using Function = std::function<int(Kind kind, int handle, const QByteArray& path)>;

    // Flushes what the open `handle` (at `path`) holds. 0, or the errno of the failure.
    static int flush(Kind kind, int handle, const QByteArray& path);
    // flush() of `path`, opened for it (a folder, or any item of a file system).
    static int flushPath(Kind kind, const QByteArray& path);

    // Replaces every later flush by `function` (tests: record the calls, make one fail or
    // wait); an empty function puts the real flush back. From any thread.
    static void replace(Function function);
};
