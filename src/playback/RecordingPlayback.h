#pragma once

#include "metadata/orvoTableModel.h"
#include "platform/media/MediaTime.h"
#include "platform/system/NotificationCenter.h"
#include "playback/ChannelComposition.h"
#include "playback/PreparationJob.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class Asset;
class ChannelSync;
class FFmpeg;
class Player;
class QTimer;

// The media side of playing one recording, shared by the window player (four
// channel players) and the full-screen player (one): the players, their items
// built from the recording's asset, the channel synchronisation, the end of
// an item, and the transport steps that only touch the players. It holds no
// widgets; the screens show the players' pictures and keep their own controls
// and the shared player state in step. Main thread.
class RecordingPlayback : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        // The end of orvoPlayer's item (delivered for that item only).
        std::function<void()> didPlayToEnd;
        // The screen's modal alert (an entry without a playable asset, a failed rewrap), title
        // and message being "Localizable" keys; ChannelCompositionEnvironment::alert replaces it.
        // Without either the alert is only logged.
        std::function<void(const QString& title, const QString& message)> alert;
        // How far the preparation of a recording has got, once it has taken a second
        // ("Preparing the recording… 40%"); empty when it has ended. The screen shows the busy
        // cursor meanwhile (the window still answers).
        std::function<void(const QString& text)> preparing;
    };

    explicit RecordingPlayback(QObject* parent = nullptr);
    ~RecordingPlayback() override;

    Hooks& hooks() { return m_hooks; }

    // The channel players, by channel index; owned here.
    QList<Player*> players;
    // The player whose item's end ends the recording and whose position is the
    // recording's: the shown channel's, or the sound channel's when all show.
    QPointer<Player> orvoPlayer;

    // A new player (or one kept from an earlier screen) appended to `players`.
    Player* addPlayer();
    // Empties and pauses every player, takes it from the view showing it and gives it back
    // to the pool of players (see PlayerPool).
    void releasePlayers();

    // --- Assets and metadata ---
    // The asset of an entry: its channel composition (unless `composition` is
    // false), the rewrap of an .avi file, or the file itself; null when none
    // could be made. Sets currentAsset. It is made of what prepareAsset kept of
    // the channel files, reading none of them: an .avi recording gives the asset
    // of its kept rewraps only (null before prepareAsset has made them); an MP4
    // file whose tracks are not kept is read here, on the calling thread.
    std::shared_ptr<Asset> assetForEntry(const orvoTableModel& entry, bool composition = true);
    using AssetReady = std::function<void(const std::shared_ptr<Asset>& asset)>;
    // The asset of an entry (as assetForEntry) handed to `ready` once the
    // recording has been prepared beside the window (PreparationJob): its
    // channel files looked at, the tracks of MP4 files read and AVI files
    // rewrapped unless those kept are of the files as they are, its metadata
    // read unless cached. That takes an event-loop turn for a recording already
    // prepared; the players are emptied meanwhile; the progress shows after a
    // second. Leaving a recording removes what was kept of it. Sets
    // currentAsset. Without an asset `ready` gets null after the one alert that
    // says why (the "Can't Play File" of an unplayable entry only with
    // `alertWhenUnplayable`). A preparation under way is given up by a
    // request for another recording, by unload and abandonPreparation, and with
    // this object: `ready` is then never called.
    void prepareAsset(const orvoTableModel& entry, bool composition, bool alertWhenUnplayable,
                      AssetReady ready);
    // Gives up the preparation under way, unless the same recording is asked for
    // again before the event loop turns (a double click on the row being prepared).
    void abandonPreparation();
    // Whether a preparation is under way for a request still waiting for it.
    bool isPreparing() const;
    // The metadata reader (stream counts, HEVC test, first fixes).
    FFmpeg& reader();
    // Parses the file's metadata once into the metadata cache (on the calling thread, unless
    // the preparation of its recording read it).
    void getUserData(const QString& path);
    // The "Can't Play File" alert for the file of `url`.
    void alertCannotPlay(const QUrl& url);

    // --- Loading ---
    enum class SoundTrack { Last, First };
    // A player plays video track `trackIndex` of `asset` with its sound track,
    // every other player is emptied, and it becomes orvoPlayer: player
    // `trackIndex` (one player per channel), or player `playerIndex` when one
    // is given (one player showing any channel). `continuously` resumes at
    // lastPlayTime. False (nothing changed) when the asset has no such video
    // track or there is no such player.
    bool loadChannel(int trackIndex, const std::shared_ptr<Asset>& asset, SoundTrack sound, float level,
                     bool continuously, bool start, bool printErrors, int playerIndex = -1);
    // Every player plays one video track of `asset`; the sound goes to player
    // `soundChannel`, which becomes orvoPlayer. All start together at
    // `startRate` from the same frame (0: they stay paused there).
    void loadAllChannels(const std::shared_ptr<Asset>& asset, int soundChannel, float level,
                         bool continuously, double startRate);
    // Pauses and empties every player; orvoPlayer goes, and a recording being
    // prepared is given up (see abandonPreparation).
    void unload();

    // --- Transport ---
    // Pauses every player, also a coordinated start or seek still under way.
    void pause();
    // Starts the shown players at `rate`: every one together when `allChannels`,
    // else player `channel` alone.
    void resume(double rate, bool allChannels, int channel);
    // Every player to `time`, each going on as it was (playing or paused).
    void seek(const MediaTime& time);
    // Stores orvoPlayer's position as it shows now in lastPlayTime (a hand-over to
    // the other player starts there rather than at the last tick's).
    void storePosition();
    // orvoPlayer's position and its item's duration in seconds; false without an item.
    bool position(double& current, double& total) const;
    // Every player's rate.
    void setRate(double rate);
    // Every player's volume; only `soundChannel`'s player is heard, and only when not `muted`.
    void setVolume(float volume, int soundChannel, bool muted);
    void setMuted(bool muted);

    ChannelSync& channelSync();

    // --- What both screens do alike ---
    // One tick of a screen's play timer: stores orvoPlayer's position in lastPlayTime and gives
    // it and its item's duration in whole seconds; false without an item, or while either has
    // no timescale.
    bool tickPosition(qint64& current, qint64& total);
    // The screen's play timer `timer` started again: ten ticks a second on `screen`, which keep
    // coming while a menu is open or the window is resized.
    static void restartPlayTimer(QPointer<QTimer>& timer, QObject* screen, const std::function<void()>& tick);
    // The end of a recording: with isRepeatOne the same one again (`replay`; only a line in the
    // log without currentAsset), else `playNext`.
    static void endOfRecording(const std::function<void()>& replay, const std::function<void()>& playNext);

private:
    void observeEndOfItem();
    // Hands the asset of a prepared entry over (see prepareAsset).
    void deliverAsset(std::shared_ptr<Asset> asset, const QUrl& url, bool alertWhenUnplayable,
                      const AssetReady& ready);
    // The preparation has ended: its outcome to the request.
    void preparationDone(const QList<PreparationJob::Prepared>& results);
    // Ends the preparation (killed when still running) and its progress.
    void endPreparation();
    void showPreparationProgress();
    // An alert through the environment or the hooks.
    void alert(const QString& title, const QString& message);

    // The request a preparation works for.
    struct Preparation {
        orvoTableModel entry;
        bool composition = true;
        bool alertWhenUnplayable = true;
        AssetReady ready;
    };

    Hooks m_hooks;
    QPointer<PreparationJob> m_job;
    Preparation m_preparation;
    bool m_preparationWanted = false;
    // The last recording whose preparation found no metadata in it.
    QString m_withoutMetadata;
    // The progress of the preparation under way is shown.
    bool m_progressShown = false;
    QPointer<QTimer> m_progressTimer;
    std::unique_ptr<FFmpeg> m_reader;
    QPointer<ChannelSync> m_channelSync;
    NotificationCenter::ObserverToken m_endObserver = 0;
};
