#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// A file that appears under its name only when complete. It is written under
// a hidden temporary name in the same folder, held locked by this process, and
// renamed onto its name in one step: a crash, a full disk or a failed writer
// never leaves a half file under the name, and whatever stands under the name
// (an old file, a symbolic link, a FIFO) is replaced as a name, never written
// through. Paths are path strings that keep bytes that are not UTF-8
// (FileSystemRepresentation.h).
class PartialFile {
public:
    // Creates the temporary file beside `path`. On failure isOpen() is false
    // and error() says why (errno).
    explicit PartialFile(const QString& path);
    // Removes the temporary file unless it was committed.
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    // Takes over `other`'s temporary file (to commit it on another thread); `other` is left empty.
    PartialFile(PartialFile&& other) noexcept;

    bool isOpen() const { return m_handle >= 0; }
    int error() const { return m_error; }
    // The temporary file, for another writer (a child process) to fill.
    QString temporaryPath() const;

    // Writes all of `data` to the temporary file. The disk's write-back of
    // each few megabytes written is started at once (commit's flush of a large
    // file then has little left to wait for).
    bool write(const QByteArray& data);
    // Renames the temporary file onto the name. With `durable` its data is
    // flushed to the disk first and the folder after the rename (DiskFlush), so
    // that a power cut or a pulled card leaves the old file or the whole new
    // one under the name, never an empty one or none: that can take seconds,
    // never call it so on the main thread. `cancelled`, when it is set by the
    // time the data is flushed, removes the file instead (ECANCELED). False
    // with error() set when anything fails (a folder under the name: EISDIR);
    // the temporary file is removed, unless only the flush of the folder
    // failed: the file then stands under its name, but is not known to be on
    // the disk.
    bool commit(bool durable = true, const std::atomic<bool>* cancelled = nullptr);
    // Removes the temporary file.
    void discard();

    // Removes the temporary files in `folder` that no live writer holds: those
    // of a writer that was killed or crashed.
    static void removeAbandoned(const QString& folder);
    // Whether a file name has the form of a temporary file's (removeAbandoned
    // takes such a file for the rest of a killed writer).
    static bool isTemporaryName(const QByteArray& name);

private:
    QByteArray m_path;      // the name, as bytes
    QByteArray m_temporary; // empty once committed or discarded
    int m_handle = -1;
    int m_error = 0;
    qint64 m_written = 0;       // bytes written by write()
    qint64 m_writeBackFrom = 0; // where the disk's write-back not yet started begins
};
