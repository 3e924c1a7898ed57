#include "library/RecordingListBuilder.h"

#include "library/RecordingRow.h"
#include "metadata/CParserWrapper.h"
#include "metadata/DistrictTable.h"
#include "metadata/FFmpeg.h"
#include "metadata/PacketCache.h"
#include "metadata/ParserOutput.h"
#include "metadata/RecordingList.h"
#include "metadata/nmeaToDegrees.h"
#include "platform/system/FileManager.h"
#include "platform/system/Localization.h"
#include "platform/system/LogCategories.h"
#include "shared/PlayerState.h"

#include <QHash>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

bool isRecordingFile(const QUrl& url) {
    const QString extension = FileManager::pathExtension(url).toLower();
    return extension == QLatin1String("mp4") || extension == QLatin1String("avi");
}

QString localPath(const QUrl& url) {
    return url.isLocalFile() ? FileManager::filePath(url) : url.path(QUrl::FullyDecoded);
}

// The URL of `name` in the folder that holds `url`.
QUrl urlBeside(const QUrl& url, const QString& name) {
    if (url.isLocalFile()) {
        const QString path = FileManager::filePath(url);
        return FileManager::fileURLWithPath(path.left(path.lastIndexOf(QLatin1Char('/')) + 1) + name);
    }
    QUrl sibling = url.adjusted(QUrl::RemoveFilename);
    sibling.setPath(sibling.path(QUrl::FullyDecoded) + name, QUrl::DecodedMode);
    return sibling;
}

QUrl siblingCandidate(const QUrl& url, const QString& from, const QString& to) {
    QString name = FileManager::lastPathComponent(url);
    name.replace(from, to, Qt::CaseSensitive);
    return urlBeside(url, name);
}

// Whether the row of `url` stands on its own in the list, rather than being
// carried by the entry of its front (or, for an inside file, rear) file.
bool standsAlone(const QUrl& url, const orvoTableRowModel& row, const QSet<QUrl>& files) {
    const QString& channel = row.Channel;
    if (channel == QLatin1String("R"))
        return !siblingFileURL(url, files, QStringLiteral("R"), QStringLiteral("F"));
    if (channel == QLatin1String("I"))
        return !siblingFileURL(url, files, QStringLiteral("I_"), QStringLiteral("F_")) &&
               !siblingFileURL(url, files, QStringLiteral("I_"), QStringLiteral("R_"));
    return true;
}

// addRecordingFile into any list.
void addRecordingFile(QList<orvoTableModel>& list, const QUrl& url, const QSet<QUrl>& files,
                      const VideoStreamCounter& count) {
    std::optional<orvoTableRowModel> row = recordingRowFromFileName(url, count);
    if (row && standsAlone(url, *row, files))
        list.append(orvoTableModel{url, std::move(*row)});
}

// The channel step of the second pass: siblings found among the folder's files
// become merge and merge2, and the channel piece a channel count.
void completeChannels(orvoTableModel& entry, const QSet<QUrl>& files, const VideoStreamCounter& count) {
    orvoTableRowModel& row = entry.row;
    if (row.Channel == QLatin1String("F")) {
        row.merge = siblingFileURL(entry.url, files, QStringLiteral("F"), QStringLiteral("R"));
        row.merge2 = siblingFileURL(entry.url, files, QStringLiteral("F"), QStringLiteral("I"));
        row.Channel = QString::number(1 + int(row.merge.has_value()) + int(row.merge2.has_value())) +
                      QStringLiteral("CH");
    } else if (row.Channel == QLatin1String("R")) {
        row.merge2 = siblingFileURL(entry.url, files, QStringLiteral("R"), QStringLiteral("I"));
        row.Channel = row.merge2 ? QStringLiteral("2CH") : QStringLiteral("1CH");
    } else if (row.Channel == QLatin1String("FR")) {
        row.Channel = QStringLiteral("2CH");
    } else if (!row.Channel.contains(QLatin1String("CH"))) {
        row.Channel = QString::number(count(localPath(entry.url))) + QStringLiteral("CH");
    }
}

// The district of a first fix into the location of list[index] (-1: none);
// a file no parser reads goes to the FFmpeg reader's first packet, which
// writes into the calling thread's list itself.
void applyFirstGps(QList<orvoTableModel>& list, qsizetype index, const QString& path,
                   const std::optional<GpsData>& gps, FFmpeg& reader) {
    if (!gps) {
        printLine(QStringLiteral("not CParserWrapper Format."));
        const RecordingListInBuild inBuild(&list);
        reader.getFirstGPSForFile(path);
        return;
    }
    float lat = gps->getLat();
    float lng = gps->getLng();
    if (lat < -90 || lat > 90)
        lat = nmeaToDegrees(lat);
    if (lng < -180 || lng > 180)
        lng = nmeaToDegrees(lng);
    if (lat == 0 || lng == 0)
        return;
    const std::optional<QString> name = nearestDistrictName(lat, lng);
    if (!name || index < 0)
        return;
    list[index].row.location = *name;
}

// What reading one file gave: its entry (none for a file that is no
// recording or that the entry of another file carries) and what was printed.
struct FileReading {
    std::optional<orvoTableModel> entry;
    ParserOutput::Lines printed;
};

// Reads one file of a folder as the list building does: its row, and for an
// entry of its own the first fix (with `korean`) and the channel count.
// Touches no shared state: any thread.
FileReading readFile(const QUrl& url, const QSet<QUrl>& files, bool korean, const VideoStreamCounter& count) {
    FileReading reading;
    const ParserOutput::ThreadSink sink(&reading.printed);
    std::optional<orvoTableRowModel> row = recordingRowFromFileName(url, count);
    if (!row || !standsAlone(url, *row, files))
        return reading;
    QList<orvoTableModel> entry{orvoTableModel{url, std::move(*row)}};
    if (korean) {
        const QString path = localPath(url);
        FFmpeg reader;
        applyFirstGps(entry, 0, path, CParserWrapper(true).getFirstGPS(path), reader);
    }
    completeChannels(entry[0], files, count);
    reading.entry = std::move(entry[0]);
    return reading;
}

// Reads the files of a folder side by side, ahead of the one who takes their
// readings in order. Going, it stops the workers and waits for the file each
// is in.
class FilePool {
public:
    FilePool(qsizetype count, int threads, std::function<FileReading(qsizetype)> read,
             const std::atomic<bool>* abandoned)
        : m_read(std::move(read)), m_readings(size_t(count)), m_ready(size_t(count), false),
          m_abandoned(abandoned) {
        for (int t = 0; t < threads; ++t)
            m_workers.emplace_back([this] { work(); });
    }
    ~FilePool() {
        m_stop = true;
        m_workers.clear();
    }
    FilePool(const FilePool&) = delete;
    FilePool& operator=(const FilePool&) = delete;

    // The reading of file k once done; none when the reading is abandoned first.
    std::optional<FileReading> take(qsizetype k) {
        std::unique_lock lock(m_mutex);
        while (!m_ready[size_t(k)]) {
            if (isAbandoned())
                return std::nullopt;
            m_done.wait_for(lock, std::chrono::milliseconds(50));
        }
        return std::move(m_readings[size_t(k)]);
    }

private:
    bool isAbandoned() const { return m_abandoned && m_abandoned->load(); }

    void work() {
        const qsizetype count = qsizetype(m_readings.size());
        for (qsizetype k = m_next++; k < count && !m_stop && !isAbandoned(); k = m_next++) {
            FileReading reading = m_read(k);
            const std::lock_guard lock(m_mutex);
            m_readings[size_t(k)] = std::move(reading);
            m_ready[size_t(k)] = true;
            m_done.notify_all();
        }
    }

    const std::function<FileReading(qsizetype)> m_read;
    std::vector<FileReading> m_readings;
    std::vector<bool> m_ready;
    const std::atomic<bool>* m_abandoned;
    std::mutex m_mutex;
    std::condition_variable m_done;
    std::atomic<qsizetype> m_next{0};
    std::atomic<bool> m_stop{false};
    // Last, so that the workers are joined before what they fill goes.
    std::vector<std::jthread> m_workers;
};

} // namespace

void printLine(const QString& text) {
    ParserOutput::print({{&platform::lcLibrary(), text.toStdString()}});
}

std::optional<QUrl> siblingFileURL(const QUrl& url, const QSet<QUrl>& files, const QString& from,
                                   const QString& to) {
    const QUrl candidate = siblingCandidate(url, from, to);
    if (files.contains(candidate))
        return candidate;
    return std::nullopt;
}

RecordingListBuilder::RecordingListBuilder(FFmpeg& reader, RecordingListOutlets outlets)
    : m_reader(reader), m_outlets(std::move(outlets)) {}

std::optional<QUrl> RecordingListBuilder::siblingFileURL(const QUrl& url, const QList<QUrl>& files,
                                                         const QString& from, const QString& to) {
    const QUrl candidate = siblingCandidate(url, from, to);
    if (files.contains(candidate))
        return candidate;
    return std::nullopt;
}

void RecordingListBuilder::stopPlayback() {
    if (m_outlets.stopPlayback)
        m_outlets.stopPlayback();
    playState = PlayState::kStopped;
    currentAsset.reset();
}

void RecordingListBuilder::reloadTable() {
    if (m_outlets.reloadTable)
        m_outlets.reloadTable();
}

void RecordingListBuilder::addRecordingFile(const QUrl& url, const QList<QUrl>& files) {
    ::addRecordingFile(recordingList, url, QSet<QUrl>(files.begin(), files.end()),
                       [this](const QString& path) { return m_reader.getVideoStreamCount(path); });
}

RecordingListBuilder::ReadOptions RecordingListBuilder::readOptions() const {
    ReadOptions options;
    // The interface language does not change while the list is built.
    options.korean = isKoreanInterface();
    options.firstFixThreads = m_firstFixThreads;
    options.videoStreamCount = m_videoStreamCount;
    return options;
}

std::optional<RecordingListBuilder::Reading>
RecordingListBuilder::readRecordings(const QList<QUrl>& files, const ReadOptions& options,
                                     const Progress& progress, const std::atomic<bool>* abandoned) {
    Reading reading;
    QList<QUrl> kept;
    kept.reserve(files.size());
    for (const QUrl& url : files) {
        if (isRecordingFile(url))
            kept.append(url);
    }
    reading.hasRecordingFiles = !kept.isEmpty();

    const VideoStreamCounter count =
        options.videoStreamCount ? options.videoStreamCount
                                 : [](const QString& path) { return FFmpeg().getVideoStreamCount(path); };
    // Sibling tests look only among the folder's files, never on disk.
    const QSet<QUrl> fileSet(kept.begin(), kept.end());
    const auto read = [&](qsizetype k) { return readFile(kept[k], fileSet, options.korean, count); };

    // The first fixes make the reading of a file slow: then files are read side
    // by side, and their readings taken in order, so that the list and what is
    // printed are the same as when they are read one after another.
    std::optional<FilePool> pool;
    if (options.korean && options.firstFixThreads > 1 && kept.size() > 1)
        pool.emplace(kept.size(), int(std::min<qsizetype>(options.firstFixThreads, kept.size())), read,
                     abandoned);

    QList<orvoTableModel>& list = reading.entries;
    for (qsizetype k = 0; k < kept.size(); ++k) {
        if (abandoned && abandoned->load())
            return std::nullopt;
        std::optional<FileReading> file = pool ? pool->take(k) : std::optional<FileReading>(read(k));
        if (!file)
            return std::nullopt;
        ParserOutput::print(file->printed);
        if (file->entry)
            list.append(std::move(*file->entry));
        if (progress)
            progress(k + 1, kept.size());
    }
    sortRecordings(list);
    return reading;
}

void RecordingListBuilder::applyReading(const Reading& reading) {
    stopPlayback();

    if (!reading.hasRecordingFiles) {
        printLine(QStringLiteral("nil"));
        cardModel.reset();
        cardVersion.reset();
        if (m_outlets.setCardTexts)
            m_outlets.setCardTexts(QString(), QString());
        recordingList.clear();
        packetCache.clear();
        currentAsset.reset();
        currentIndex = -1;
        if (displayedRecordingList)
            displayedRecordingList->clear();
        reloadTable();
        return;
    }

    if (m_outlets.selectFirstCategory)
        m_outlets.selectFirstCategory();
    // packetCache keeps the metadata of earlier files.
    recordingList = reading.entries;
    displayedRecordingList = recordingList;
    reloadTable();
    currentIndex = 0;
    if (m_outlets.recordingListBuilt)
        m_outlets.recordingListBuilt();
}

void RecordingListBuilder::buildRecordingList(const QList<QUrl>& files) {
    ReadOptions options = readOptions();
    if (!options.videoStreamCount)
        options.videoStreamCount = [this](const QString& path) { return m_reader.getVideoStreamCount(path); };
    applyReading(*readRecordings(files, options));
}

void RecordingListBuilder::firstGpsOfFile(const QString& path) {
    qsizetype index = -1;
    for (qsizetype i = 0; i < recordingList.size(); ++i) {
        if (localPath(recordingList[i].url) == path) {
            index = i;
            break;
        }
    }
    const CParserWrapper wrapper(true);
    applyFirstGps(recordingList, index, path, wrapper.getFirstGPS(path), m_reader);
}

void sortRecordingList() {
    sortRecordings(recordingList);
}

void sortRecordings(QList<orvoTableModel>& list) {
    struct Keyed {
        QString key;
        qsizetype index;
    };
    std::vector<Keyed> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype i = 0; i < list.size(); ++i)
        keys.push_back({list[i].row.Date + list[i].row.Time, i});
    std::stable_sort(keys.begin(), keys.end(), [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    QList<orvoTableModel> sorted;
    sorted.reserve(list.size());
    for (const Keyed& keyed : keys)
        sorted.append(std::move(list[keyed.index]));
    list = std::move(sorted);
}

QList<orvoTableModel> recordingsWithLocation(const QString& text) {
    if (text.isEmpty())
        return recordingList;
    QList<orvoTableModel> matches;
    for (const orvoTableModel& entry : std::as_const(recordingList)) {
        if (entry.row.location.contains(text, Qt::CaseSensitive))
            matches.append(entry);
    }
    return matches;
}

QList<orvoTableModel> recordingsOfType(const QString& title) {
    if (title == localized("All"))
        return recordingList;
    QList<orvoTableModel> matches;
    for (const orvoTableModel& entry : std::as_const(recordingList)) {
        if (entry.row.type == title)
            matches.append(entry);
    }
    return matches;
}

void RecordingListBuilder::onSearchFieldChanged(const QString& text) {
    displayedRecordingList = recordingsWithLocation(text);
    stopPlayback();
    reloadTable();
}

void RecordingListBuilder::onTableSortMenuTap(const std::optional<QString>& title) {
    if (!title)
        return;
    if (*title != typeFilterTitle) {
        stopPlayback();
        currentIndex = -1;
        selectedRow = -1;
    }
    typeFilterTitle = *title;
    displayedRecordingList = recordingsOfType(*title);
    reloadTable();
}
