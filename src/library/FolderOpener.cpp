/*
 * Opens a card folder by reading its recordings on a detached thread and handing each result back
 * to the main queue. It remembers opened folders as bookmarks in user defaults and scans removable
 * volumes for cards whose root holds a ver.txt. Each reading is a shared Reading: startReading
 * abandons the previous one, and post runs a step only while its reading is still the opener's
 * current one, so late results are dropped. Lines printed on the worker are gathered and printed
 * on the main thread with the step they belong to. The builder's outlets show progress and card
 * texts, and the builder applies what was found.
 */
#include "library/FolderOpener.h"

#include "library/RecordingListBuilder.h"
#include "metadata/PacketCache.h"
#include "metadata/ParserOutput.h"
#include "metadata/RecordingList.h"
#include "platform/system/Bookmark.h"
#include "platform/system/Bundle.h"
#include "platform/system/DetachedWork.h"
#include "platform/system/FileManager.h"
#include "platform/system/MainQueue.h"
#include "platform/system/NotificationCenter.h"
#include "platform/system/UserDefaults.h"
#include "platform/system/Volumes.h"
#include "shared/DefaultsKeys.h"
#include "shared/NotificationNames.h"
#include "shared/PlayerState.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <utility>

namespace {

// Alert title and message shown when an opened folder cannot be listed.
const QString kPathComponentError = QStringLiteral("Path Component Error");
const QString kOpenAnotherDirectory = QStringLiteral("Please open another directory.");
// The card's version file, matched by its exact, case-sensitive name.
const QString kVerTxt = QStringLiteral("ver.txt");

void printVerTxt(const QString& text) {
    printLine(QStringLiteral("ver.txt : ") + text);
}

using FolderLister =
    std::function<std::optional<QList<QUrl>>(const QUrl& folder, QString* error, QList<bool>* regularFiles)>;

// The extension is what follows the last dot, compared case-insensitively. No dot, or a dot at
// index 0, gives false: "clip" and ".mp4" are not recordings, while "A.MP4" is.
bool hasRecordingExtension(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return false;
    const QStringView extension = QStringView(name).mid(dot + 1);
    return extension.compare(QLatin1String("mp4"), Qt::CaseInsensitive) == 0 ||
           extension.compare(QLatin1String("avi"), Qt::CaseInsensitive) == 0;
}

// Files a camera never wrote are not recordings: hidden ones (a Mac's "._"
// twins, its ".Trashes") and anything that is not a regular file.
bool isHidden(const QString& name) {
    return name.startsWith(QLatin1Char('.'));
}

// Sorts one entry of the opened folder (readVerTxtModel): the model and version
// of "ver.txt" go to `card`.
void sortEntry(const QUrl& entry, bool isRegularFile, QList<QUrl>& files, QList<QUrl>& folders,
               std::optional<VerTxtModel>& card) {
    const QString name = FileManager::lastPathComponent(entry);
    if (isHidden(name))
        return;
    // ver.txt is consumed here whether or not it parses. A failed read or parse is printed and
    // leaves `card` unchanged.
    if (name == kVerTxt) {
        QString error;
        const std::optional<QString> text = FileManager::stringWithContentsOfUtf8File(entry, &error);
        if (!text) {
            printLine(error);
            return;
        }
        printVerTxt(*text);
        if (const std::optional<VerTxtModel> parsed = parseVerTxt(*text))
            card = parsed;
        else
            printLine(QStringLiteral("verTxt parsing Err."));
        return;
    }
    // Every other entry, including regular files without a recording extension, goes to folders.
    // listFolder then tries to list each of them; those whose listing fails are printed and
    // skipped.
    if (isRegularFile && hasRecordingExtension(name))
        files.append(entry);
    else
        folders.append(entry);
}

// What listing an opened folder found: its recording files and those of its
// direct subfolders, and the card's "ver.txt".
struct FolderListing {
    // False when the opened folder itself could not be listed; `error` then holds the lister's
    // reason.
    bool listed = false;
    QString error;
    QList<QUrl> files;
    std::optional<VerTxtModel> card;
};

// Only one level of subfolders is searched. Inside a subfolder, only regular, non-hidden recording
// files count; deeper folders and any ver.txt there are ignored.
FolderListing listFolder(const QUrl& url, const FolderLister& list) {
    FolderListing listing;
    QList<bool> regular;
    const std::optional<QList<QUrl>> entries = list(url, &listing.error, &regular);
    if (!entries)
        return listing;
    listing.listed = true;
    QList<QUrl> folders;
    for (qsizetype i = 0; i < entries->size(); ++i)
        sortEntry(entries->at(i), regular.value(i), listing.files, folders, listing.card);
    for (const QUrl& folder : std::as_const(folders)) {
        QString error;
        // The same `regular` list is passed to each subfolder listing and is read by the index
        // into that listing.
        const std::optional<QList<QUrl>> inside = list(folder, &error, &regular);
        if (!inside) {
            printLine(error);
            continue;
        }
        for (qsizetype i = 0; i < inside->size(); ++i) {
            const QString name = FileManager::lastPathComponent(inside->at(i));
            if (regular.value(i) && !isHidden(name) && hasRecordingExtension(name))
                listing.files.append(inside->at(i));
        }
    }
    return listing;
}

// Whether the root of `volume` holds a "ver.txt" with a model and a version.
bool holdsCardVerTxt(const QUrl& volume, const FolderLister& list) {
    QString error;
    // No regular-file flags are asked for, since only the name matters here.
    const std::optional<QList<QUrl>> entries = list(volume, &error, nullptr);
    if (!entries) {
        printLine(error);
        return false;
    }
    for (const QUrl& entry : *entries) {
        if (FileManager::lastPathComponent(entry) != kVerTxt)
            continue;
        const std::optional<QString> text = FileManager::stringWithContentsOfUtf8File(entry, &error);
        if (!text) {
            printLine(error);
            continue;
        }
        printVerTxt(*text);
        // This only checks that both markers occur, in any order. parseVerTxt is stricter and also
        // needs Version to come after the Model value.
        if (text->contains(QLatin1String("Model=")) && text->contains(QLatin1String("\nVersion=")))
            return true;
        printLine(QStringLiteral("verTxt parsing Err."));
    }
    return false;
}

void storeBookmarkData(const QByteArray& data, const QString& key) {
    UserDefaults& defaults = UserDefaults::standard();
    defaults.removeObject(key);
    defaults.set(key, data);
    printLine(QStringLiteral("set bookmark."));
}

// The steps of resolveBookmark after the bookmark was resolved (and, when
// stale, made again as `fresh`, or not with `freshError`).
std::optional<QUrl> reportResolution(const std::optional<Bookmark::Resolution>& resolved,
                                     const QString& error, const std::optional<QByteArray>& fresh,
                                     const QString& freshError, const QString& key) {
    // An unresolved bookmark prints a fixed tag and the error and yields no URL.
    if (!resolved) {
        printLine(QStringLiteral("BookMark"));
        printLine(error);
        return std::nullopt;
    }
    // A stale bookmark still yields its URL. It is stored again only when a fresh one could be
    // made; otherwise the reason is printed.
    if (resolved->isStale) {
        printLine(QStringLiteral("bookmark is stale."));
        if (fresh)
            storeBookmarkData(*fresh, key);
        else
            printLine(freshError);
    }
    printLine(QStringLiteral("bookmark url : ") + resolved->url.toString());
    return resolved->url;
}

// How often a reading reports how far it has got.
constexpr qint64 kProgressIntervalMs = 100;

} // namespace

// One reading of a card on its thread. Only `abandoned` is shared with that
// thread; everything else is the main thread's.
struct FolderOpener::Reading {
    // Set on the main thread when the reading is replaced or the opener is destroyed, and read on
    // the worker thread between steps.
    std::atomic<bool> abandoned{false};
    // The opener it reports to; none once it was abandoned or the opener went.
    FolderOpener* owner = nullptr;
};

// The step is queued to the main thread. It runs only if the reading still has an owner whose
// current reading it is, so a step from a replaced or ended reading, or from a destroyed opener,
// is dropped. The lambda holds the shared_ptr, which keeps the Reading alive until then.
void FolderOpener::post(const std::shared_ptr<Reading>& reading, std::function<void(FolderOpener&)> step) {
    mainQueueAsync([reading, step = std::move(step)] {
        if (reading->owner && reading->owner->m_reading == reading)
            step(*reading->owner);
    });
}

// Any reading under way is flagged abandoned and cut from the opener before the new one becomes
// current, so at most one reading is current.
std::shared_ptr<FolderOpener::Reading> FolderOpener::startReading() {
    if (m_reading) {
        m_reading->abandoned = true;
        m_reading->owner = nullptr;
    }
    m_reading = std::make_shared<Reading>();
    m_reading->owner = this;
    return m_reading;
}

// Cuts the reading off so its later steps are dropped, then notifies readingEnded. A call with no
// reading does nothing, so readingEnded fires once per reading.
void FolderOpener::endReading() {
    if (!m_reading)
        return;
    m_reading->owner = nullptr;
    m_reading.reset();
    if (RecordingListOutlets& outlets = m_builder.outlets(); outlets.readingEnded)
        outlets.readingEnded();
}

void FolderOpener::showProgress(qsizetype done, qsizetype total) {
    if (RecordingListOutlets& outlets = m_builder.outlets(); outlets.showReadingProgress)
        outlets.showReadingProgress(done, total);
}

// The destructor does not wait for the worker: steps already queued find no owner and do nothing.
FolderOpener::~FolderOpener() {
    if (m_reading) {
        m_reading->abandoned = true;
        m_reading->owner = nullptr;
    }
}

// Only the first occurrence of each marker is used. For example, "Model=X1\nVersion=2.0\n" gives
// modelAt 0 and versionAt 8, so model = mid(6, 2) = "X1" and version = mid(17) = "2.0\n", which
// becomes "2.0" once its newlines are removed. A Version marker before the end of "Model=" is
// rejected.
std::optional<VerTxtModel> parseVerTxt(const QString& text) {
    static const QString model = QStringLiteral("Model=");
    static const QString version = QStringLiteral("\nVersion=");
    const qsizetype modelAt = text.indexOf(model);
    const qsizetype versionAt = text.indexOf(version);
    if (modelAt < 0 || versionAt < 0 || versionAt < modelAt + model.size())
        return std::nullopt;
    VerTxtModel parsed;
    parsed.model = text.mid(modelAt + model.size(), versionAt - modelAt - model.size());
    parsed.version = text.mid(versionAt + version.size());
    parsed.version.remove(QLatin1Char('\n'));
    return parsed;
}

// A bookmark that cannot be created is printed, and the stored one is left untouched.
void storeFolderBookmark(const QUrl& url, const QString& key) {
    QString error;
    const std::optional<QByteArray> data = Bookmark::create(url, &error);
    if (!data) {
        printLine(error);
        return;
    }
    storeBookmarkData(*data, key);
}

void storeFolderBookmark(const QUrl& url) {
    storeFolderBookmark(url, QString::fromLatin1(DefaultsKey::kOrvoBookMark));
}

// Resolves on the calling thread. When the bookmark is stale, a fresh one is made from the
// resolved URL so that reportResolution can store it under `key`.
std::optional<QUrl> resolveBookmark(const QByteArray& data, const QString& key) {
    QString error;
    const std::optional<Bookmark::Resolution> resolved = Bookmark::resolve(data, &error);
    std::optional<QByteArray> fresh;
    QString freshError;
    if (resolved && resolved->isStale)
        fresh = Bookmark::create(resolved->url, &freshError);
    return reportResolution(resolved, error, fresh, freshError, key);
}

// The choice goes in order. First comes the last directory, when it is a local path that still
// exists. Next, with three or more mounted volumes, the second of them: for [/, /a, /b] that is
// /a. Then the first card candidate, and finally the home folder.
std::optional<QUrl> openPanelStartDirectory(const std::optional<QUrl>& lastDirectory,
                                            const QList<QUrl>& mountedVolumes,
                                            const QList<QUrl>& cardCandidates) {
    if (lastDirectory) {
        printLine(QStringLiteral("lastDirectory : ") + lastDirectory->toString());
        if (lastDirectory->isLocalFile() && QFileInfo::exists(lastDirectory->toLocalFile()))
            return lastDirectory;
    }
    if (mountedVolumes.size() >= 3) {
        QStringList names;
        for (const QUrl& mounted : mountedVolumes)
            names.append(mounted.toString());
        printLine(QStringLiteral("first Mounted Volume except local HDD : [") +
                  names.join(QStringLiteral(", ")) + QLatin1Char(']'));
        return mountedVolumes.at(1);
    }
    // A card mounted beside the system disk alone.
    if (!cardCandidates.isEmpty())
        return cardCandidates.first();
    // Not the folder the program happens to run in (often "/" from a desktop menu).
    return QUrl::fromLocalFile(QDir::homePath());
}

FolderOpener::FolderOpener(RecordingListBuilder& builder, Hooks hooks)
    : m_builder(builder), m_hooks(std::move(hooks)) {}

void FolderOpener::openFileVolume(const QUrl& url) {
    openFileVolume(url, false);
}

// Starts a new reading, which abandons any earlier one, and shows indeterminate progress (total
// -1). The lister and read options are taken now on the main thread and copied into the work,
// where all file access happens.
void FolderOpener::openFileVolume(const QUrl& url, bool fromScan) {
    printLine(QStringLiteral("openFileVolume()"));
    const std::shared_ptr<Reading> reading = startReading();
    const FolderLister list = m_hooks.contentsOfDirectory ? m_hooks.contentsOfDirectory
                                                          : FolderLister(&FileManager::contentsOfDirectory);
    const RecordingListBuilder::ReadOptions options = m_builder.readOptions();
    showProgress(0, -1);

    DetachedWork::start([reading, url, list, options, fromScan] {
        // Printed on the main thread with each step, in the order printed here.
        ParserOutput::Lines lines;
        const ParserOutput::ThreadSink sink(&lines);

        // The folder is remembered before it is read, so that the folder opened
        // last is the one reopened at the next start even when it cannot be listed.
        QString bookmarkError;
        const std::optional<QByteArray> bookmark = Bookmark::create(url, &bookmarkError);
        // The bookmark is stored through post, so a reading that was replaced meanwhile stores
        // nothing.
        post(reading, [bookmark, bookmarkError](FolderOpener&) {
            if (bookmark)
                storeBookmarkData(*bookmark, QString::fromLatin1(DefaultsKey::kOrvoBookMark));
            else
                printLine(bookmarkError);
        });

        const FolderListing listing = listFolder(url, list);
        // On a listing failure, the card globals are cleared and the reading ends before the alert
        // is shown. For a folder not opened by the scan, a removable-volume scan starts first;
        // this is also its own new reading.
        if (!listing.listed) {
            post(reading,
                 [printed = std::exchange(lines, {}), error = listing.error, fromScan](FolderOpener& opener) {
                     ParserOutput::print(printed);
                     cardModel.reset();
                     cardVersion.reset();
                     opener.endReading();
                     printLine(error);
                     // A card opened by the scan itself does not start another scan.
                     if (!fromScan)
                         opener.scanRemovableVolumes();
                     if (opener.m_hooks.showAlert)
                         opener.m_hooks.showAlert(kPathComponentError, kOpenAnotherDirectory);
                 });
            return;
        }

        QElapsedTimer sinceReport;
        sinceReport.start();
        // Runs on the worker thread and captures the timer and `lines` by reference.
        const auto report = [&](qsizetype done, qsizetype total) {
            // The first and the last always, the others at most every interval.
            if (done > 0 && done < total && sinceReport.elapsed() < kProgressIntervalMs)
                return;
            // The timer restarts only when a report is posted. With 1,000 files, the reports for 0
            // and 1,000 always go out, while one in between is dropped unless 100 ms have passed
            // since the last one posted.
            sinceReport.restart();
            post(reading, [printed = std::exchange(lines, {}), done, total](FolderOpener& opener) {
                ParserOutput::print(printed);
                opener.showProgress(done, total);
            });
        };
        report(0, listing.files.size());
        // readRecordings gets the abandoned flag. When it returns nothing, no step is posted and
        // the reading is not ended here.
        std::optional<RecordingListBuilder::Reading> found =
            RecordingListBuilder::readRecordings(listing.files, options, report, &reading->abandoned);
        if (!found)
            return;
        // The card globals and texts are set before endReading and applyReading. Without a ver.txt
        // they become empty optionals and empty texts.
        post(reading, [printed = std::exchange(lines, {}), card = listing.card,
                       found = std::move(*found)](FolderOpener& opener) {
            ParserOutput::print(printed);
            cardModel = card ? std::optional<QString>(card->model) : std::nullopt;
            cardVersion = card ? std::optional<QString>(card->version) : std::nullopt;
            if (RecordingListOutlets& outlets = opener.m_builder.outlets(); outlets.setCardTexts)
                outlets.setCardTexts(card ? card->model : QString(), card ? card->version : QString());
            opener.endReading();
            opener.m_builder.applyReading(found);
        });
    });
}

// Sorts one entry on the calling thread, checking whether it is a regular file through its path. A
// parsed ver.txt overwrites the card globals; one that does not parse leaves them as they were.
void FolderOpener::readVerTxtModel(const QUrl& entry, QList<QUrl>& files, QList<QUrl>& folders) {
    std::optional<VerTxtModel> card;
    sortEntry(entry, FileManager::isRegularFile(FileManager::filePath(entry)), files, folders, card);
    if (card) {
        cardModel = card->model;
        cardVersion = card->version;
    }
}

// Without stored bookmark data, nothing happens and no reading starts.
void FolderOpener::playInBookMark() {
    printLine(QStringLiteral("playInBookMark"));
    const QString key = QString::fromLatin1(DefaultsKey::kOrvoBookMark);
    const std::optional<QByteArray> data = UserDefaults::standard().data(key);
    if (!data)
        return;
    // Resolving looks at the folder, which may be on a card that does not answer.
    const std::shared_ptr<Reading> reading = startReading();
    showProgress(0, -1);
    DetachedWork::start([reading, data = *data, key] {
        QString error;
        const std::optional<Bookmark::Resolution> resolved = Bookmark::resolve(data, &error);
        std::optional<QByteArray> fresh;
        QString freshError;
        if (resolved && resolved->isStale)
            fresh = Bookmark::create(resolved->url, &freshError);
        // The reading ends before openFileVolume, so the opening starts a fresh reading of its
        // own. A bookmark that does not resolve is only printed.
        post(reading, [resolved, error, fresh, freshError, key](FolderOpener& opener) {
            opener.endReading();
            // A folder that resolves but cannot be listed (a card taken out, a folder
            // whose permissions changed) is told to the user like any other opening.
            if (const std::optional<QUrl> url = reportResolution(resolved, error, fresh, freshError, key))
                opener.openFileVolume(*url);
        });
    });
}

// Hooks can replace the identifier, the permission reset and the volume list. An empty identifier,
// or any error output from the reset, stops the scan before volumes are listed.
void FolderOpener::scanRemovableVolumes() {
    const QString identifier =
        m_hooks.bundleIdentifier ? m_hooks.bundleIdentifier() : Bundle::bundleIdentifier();
    if (identifier.isEmpty())
        return;
    const PermissionReset::Result reset = m_hooks.resetPermission
                                              ? m_hooks.resetPermission(identifier)
                                              : PermissionReset::resetRemovableVolumes(identifier);
    if (!reset.standardError.isEmpty()) {
        printLine(QStringLiteral("permission Err. ") + reset.standardError);
        return;
    }
    // From the mount table: only the volumes that can be a card, none of them asked yet.
    const QList<QUrl> volumes =
        m_hooks.mountedVolumeURLs ? m_hooks.mountedVolumeURLs() : Volumes::cardCandidateURLs();
    validateCardVolumes(volumes);
}

// Checks each volume on a worker thread and returns without posting if the reading is abandoned
// between volumes.
void FolderOpener::validateCardVolumes(const QList<QUrl>& volumes) {
    const std::shared_ptr<Reading> reading = startReading();
    const FolderLister list = m_hooks.contentsOfDirectory ? m_hooks.contentsOfDirectory
                                                          : FolderLister(&FileManager::contentsOfDirectory);
    DetachedWork::start([reading, volumes, list] {
        ParserOutput::Lines lines;
        const ParserOutput::ThreadSink sink(&lines);
        QList<QUrl> cards;
        for (const QUrl& candidate : volumes) {
            if (reading->abandoned)
                return;
            if (holdsCardVerTxt(candidate, list))
                cards.append(candidate);
            else
                printLine(candidate.toString() + QStringLiteral(" is not validated orvo volume"));
        }
        post(reading, [printed = std::exchange(lines, {}), cards](FolderOpener& opener) {
            ParserOutput::print(printed);
            // The scan's reading ends before the cards are opened. Each opening then abandons the
            // one before it, so only the last card's reading can finish.
            opener.endReading();
            // Each card is opened in turn; the last one stays open.
            for (const QUrl& card : cards)
                opener.openFileVolume(card, true);
        });
    });
}

// Runs synchronously on the calling thread. A missing bookmark, or one that fails to resolve,
// leaves all state in place.
void FolderOpener::didBookMarkChanged() {
    // Whatever a reading under way would find is no longer wanted.
    endReading();
    const QString key = QString::fromLatin1(DefaultsKey::kOrvoBookMark);
    const std::optional<QByteArray> data = UserDefaults::standard().data(key);
    const std::optional<QUrl> url = data ? resolveBookmark(*data, key) : std::nullopt;
    if (!url) {
        printLine(QStringLiteral("no bookMark"));
        return;
    }
    cardModel.reset();
    cardVersion.reset();
    if (RecordingListOutlets& outlets = m_builder.outlets(); outlets.setCardTexts)
        outlets.setCardTexts(QString(), QString());

    // Every list and the player are cleared before the new directory is stored and the table
    // reloaded, so the table reloads from empty lists.
    recordingList.clear();
    packetCache.clear();
    if (displayedRecordingList)
        displayedRecordingList->clear();
    currentAsset.reset();
    // Index -1 goes with the cleared asset: no recording is current.
    currentIndex = -1;
    if (m_hooks.releaseOrvoPlayer)
        m_hooks.releaseOrvoPlayer();

    UserDefaults::standard().set(QString::fromLatin1(DefaultsKey::kSDcardDirectory), *url);
    if (RecordingListOutlets& outlets = m_builder.outlets(); outlets.reloadTable)
        outlets.reloadTable();
    // Posted last, once the new directory is stored and the table reload has been asked for.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::kBookmarkChangeComplete));
}
