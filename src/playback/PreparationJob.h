#pragma once

#include "metadata/orvoPacketModel.h"
#include "playback/ChannelComposition.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The preparation of a recording beside the window: every look at the card
// (the channel files' stamps, the reading of an MP4 file's tracks or the
// rewrap of an AVI file, the reading of the recording's metadata) goes on a
// thread of its own, so that the window paints and answers meanwhile, even
// when the card stalls for good; the outcome comes back on the main thread.
// A job given up (abandon(), or the job deleted first) has its tool killed
// and its unfinished copy removed, and reports nothing. Main thread, but for
// the work itself.
class PreparationJob : public QObject {
    Q_OBJECT

public:
    // One channel file, and what is kept of it: the stamp of the file its kept
    // rewrap or tracks were made of (an empty stamp when nothing is kept).
    struct Channel {
        QUrl file;
        FileStamp kept;
    };
    // What became of one channel file.
    struct Prepared {
        FileStamp source;              // the file as it was looked at
        bool unchanged = false;        // as it was when its kept rewrap or tracks were made: nothing done
        std::shared_ptr<Asset> tracks; // an MP4 file's asset, its tracks read
        RewrapResult rewrap;           // an AVI file's rewrap
    };

    // The channel files, in channel order. `rewrap`: they are AVI files, rewrapped (see
    // aviToMov), else their tracks are read; `hevcTest`: the first file's video is tested for
    // HEVC (a recording in one file); the others never are. With `metadataPath` the metadata of
    // that file is read too (parseUserData).
    PreparationJob(QList<Channel> channels, bool rewrap, bool hevcTest, QString metadataPath,
                   QObject* parent = nullptr);
    ~PreparationJob() override;

    QList<QUrl> files() const;

    // Starts the work; `done` gets each file's outcome in order, up to the first rewrap that
    // failed (a failed channel stops the others'; a file that is not there is no failed
    // rewrap), and the metadata when it was read and found.
    using Done =
        std::function<void(const QList<Prepared>& results, const std::optional<orvoPacketModel>& metadata)>;
    void start(Done done);
    // Gives the job up: the tool is killed, `done` is not called.
    void abandon();
    // The part of the work done, 0 to 1.
    double progress() const;

    // Waits, at most `timeoutMs`, until the jobs given up have killed their tool and
    // removed their files (at quit, before the process ends).
    static void waitForAbandoned(int timeoutMs);

private:
    struct State;
    QList<Channel> m_channels;
    bool m_rewrap = false;
    bool m_hevcTest = false;
    QString m_metadataPath;
    std::shared_ptr<State> m_state;
};
