#pragma once

#include "platform/system/PermissionReset.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class RecordingListBuilder;

// The model and firmware version a camera writes into the card's "ver.txt".
struct VerTxtModel {
    QString model;
    QString version;
};

// Model and version of a "ver.txt" text: the model stands between the first
// "Model=" and the first "\nVersion=", the version is everything after that
// with every line feed removed. None when either marker is missing, or when
// the version marker stands before the end of the model marker.
std::optional<VerTxtModel> parseVerTxt(const QString& text);

// Resolves folder bookmark data read from the user default `key`; none (with
// "BookMark" and the reason printed) when it cannot be resolved. A stale
// bookmark is stored again under `key`. Also used for the capture and backup
// folders ("captureBookMark", "backupBookMark").
std::optional<QUrl> resolveBookmark(const QByteArray& data, const QString& key);
// Stores the bookmark of `url` under "orvoBookMark": the key removed, then set.
// When no bookmark can be made the reason is printed and the key kept.
void storeFolderBookmark(const QUrl& url);
// The same steps under any key.
void storeFolderBookmark(const QUrl& url, const QString& key);

// The folder the open panel starts in: the stored "SDcardDirectory" when it
// still exists, else the second of the mounted volumes when three or more are
// mounted, else the first volume that can be a card, else the user's home folder.
std::optional<QUrl> openPanelStartDirectory(const std::optional<QUrl>& lastDirectory,
                                            const QList<QUrl>& mountedVolumes,
                                            const QList<QUrl>& cardCandidates = {});

// Opening a folder (or a memory card) as the window player's recording source:
// reading the card's "ver.txt", collecting the recordings of the folder and of
// its direct subfolders, reopening the bookmarked folder at start-up, and
// finding a card among the mounted volumes when a folder cannot be listed.
//
// Main thread; the card itself is read on a thread of its own, so that a slow
// or hung card never holds up the window. What a reading prints is printed on
// the main thread in the order it was printed, and its results are put in
// place there as they come. Starting another reading (or the opener going)
// abandons the one under way: whatever it finds later is dropped, and a
// reading stuck in a read() of a dead card is left to itself.
class FolderOpener {
public:
    struct Hooks {
        // The screen's alert of a folder that cannot be listed (none: the reason is only printed).
        std::function<void(const QString& title, const QString& message)> showAlert;
        // The mounted volumes (default: Volumes::mountedVolumeURLs, hidden ones skipped).
        std::function<QList<QUrl>()> mountedVolumeURLs;
        // The removable-volume permission reset (default: PermissionReset).
        std::function<PermissionReset::Result(const QString& bundleIdentifier)> resetPermission;
        // The application's identifier (default: Bundle::bundleIdentifier).
        std::function<QString()> bundleIdentifier;
        // A bookmark change drops the window player's orvoPlayer.
        std::function<void()> releaseOrvoPlayer;
        // The open panel's steps on the channel players: pause every one; pause
        // and empty every one (a folder was chosen); start every one, the play
        // state becoming 1 as each starts (the panel was cancelled).
        std::function<void()> pausePlayers;
        std::function<void()> emptyPlayers;
        std::function<void()> startPlayers;
        // Lists a folder for a reading, with whether each entry is a regular
        // file when asked (default: FileManager::contentsOfDirectory); called
        // on the reading thread.
        std::function<std::optional<QList<QUrl>>(const QUrl& folder, QString* error,
                                                 QList<bool>* regularFiles)>
            contentsOfDirectory;
    };

    explicit FolderOpener(RecordingListBuilder& builder, Hooks hooks = {});
    ~FolderOpener();
    FolderOpener(const FolderOpener&) = delete;
    FolderOpener& operator=(const FolderOpener&) = delete;

    Hooks& hooks() { return m_hooks; }
    RecordingListBuilder& builder() { return m_builder; }

    // Opens the folder the user chose: remembers it, reads it and builds the
    // recording list without playing. A folder that cannot be listed starts a
    // scan of the mounted volumes and shows "Path Component Error". Returns
    // at once; the list is built when the reading is done.
    void openFileVolume(const QUrl& url);
    // Sorts one entry of the opened folder: "ver.txt" fills the card's model
    // and version, a recording file (a regular file, links followed) goes to
    // `files`, a hidden entry (a name that begins with ".") nowhere, anything
    // else to `folders`. Reads the entry on the calling thread.
    void readVerTxtModel(const QUrl& entry, QList<QUrl>& files, QList<QUrl>& folders);
    // Reopens the folder kept in "orvoBookMark". A bookmark that no longer
    // resolves is only printed; a folder that resolves but cannot be listed
    // shows "Path Component Error" as openFileVolume does.
    void playInBookMark();
    // Resets the removable-volume permission and opens every card among the
    // mounted volumes.
    void scanRemovableVolumes();
    // Opens each volume whose root holds a valid "ver.txt", in turn: the last
    // one stays open.
    void validateCardVolumes(const QList<QUrl>& volumes);
    // The "bookmarkChanged" handler: empties the list and switches to the
    // bookmarked folder without listing it.
    void didBookMarkChanged();

    // Whether a folder, a bookmark or the volumes are being read.
    bool isReading() const { return m_reading != nullptr; }

private:
    struct Reading;
    // A card opened by a volume scan does not start another scan when it cannot be listed.
    void openFileVolume(const QUrl& url, bool fromScan);
    std::shared_ptr<Reading> startReading();
    void endReading();
    void showProgress(qsizetype done, qsizetype total);
    static void post(const std::shared_ptr<Reading>& reading, std::function<void(FolderOpener&)> step);

    RecordingListBuilder& m_builder;
    Hooks m_hooks;
    std::shared_ptr<Reading> m_reading;
};
