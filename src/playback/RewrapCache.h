#pragma once

// The rewrapped copies of AVI recordings (see aviToMov): MOV files in the
// player's own cache folder, never where the user keeps files. The copies of
// the recording being played are kept, so that the other player (full screen
// and back) and a return to the recording take them instead of rewrapping
// again; they go when another recording is loaded and at quit. Each copy is
// held locked by the process that made it, so that the files a killed player
// left behind can be told from those of a player still running: the next start
// removes them. The tracks read of an MP4 channel file are kept the same way
// (without a copy), so that playing it again reads nothing on the main
// thread. The kept copies are the main thread's; File is for any thread.

#include "playback/FileStamp.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>

class Asset;

class RewrapCache {
public:
    // One copy in the cache folder, named for this process alone; the file (if
    // it was made) is removed with the object.
    class File {
    public:
        explicit File(const QString& folder);
        ~File();
        File(const File&) = delete;
        File& operator=(const File&) = delete;

        QString path() const { return m_path; }
        // Marks the file, once it stands under its name, as this process's own.
        void hold();

    private:
        QString m_path;
        int m_handle = -1;
    };

    // The cache folder, made when missing: "kavrin-player" in the user's cache folder
    // ($XDG_CACHE_HOME).
    static QString folder();
    // Whether `name` is one the cache folder's copies (or their temporary files) are given.
    static bool isOwnName(const QByteArray& name);
    // Removes the copies and temporary files of the folder that no running player holds:
    // those of earlier runs. Files of any other name stay.
    static void removeLeftovers();

    // The stamp of the channel file at `path` as it was when its kept copy was made; empty when
    // none is kept.
    static FileStamp keptStamp(const QString& path);
    // The kept copy of the channel file at `path`, however the file is now.
    static std::shared_ptr<Asset> kept(const QString& path);
    // Keeps `asset`, the copy `file` (none for an MP4 file's own tracks) of the channel file
    // `stamp` names.
    static void keep(const FileStamp& stamp, std::shared_ptr<Asset> asset, std::shared_ptr<File> file);
    // Removes every kept copy but those of the channel files at `paths` (the recording loaded now).
    static void keepOnly(const QStringList& paths);
    // Removes every kept copy.
    static void removeAll();
};
