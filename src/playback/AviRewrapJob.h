#pragma once

#include "metadata/orvoPacketModel.h"
#include "playback/ChannelComposition.h"

#include <QList>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

// The rewrap of a recording's AVI channel files beside the window: the probes
// of the card's files, the `ffmpeg` runs and the reading of the recording's
// metadata go on a thread of their own, so that the window paints and answers
// meanwhile; the outcome comes back on the main thread. A job given up (abandon(), or the job deleted first)
// has its tool killed and its unfinished copy removed, and reports nothing. Main thread, but for the work
// itself.
class AviRewrapJob : public QObject {
    Q_OBJECT

public:
    // The channel files to rewrap, in channel order. `hevcTest`: the first file's
    // video is tested for HEVC (a recording in one file); the others never are.
    // With `metadataPath` the metadata of that file is read too (parseUserData).
    AviRewrapJob(QList<QUrl> files, bool hevcTest, QString metadataPath, QObject* parent = nullptr);
    ~AviRewrapJob() override;

    QList<QUrl> files() const { return m_files; }

    // Starts the work; `done` gets each file's rewrap in order, up to the first
    // that failed (a failed channel stops the others'; a file that is not there
    // is no failed rewrap).
    using Done = std::function<void(const QList<RewrapResult>& results,
                                    const std::optional<orvoPacketModel>& metadata)>;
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
    QList<QUrl> m_files;
    bool m_hevcTest = false;
    QString m_metadataPath;
    std::shared_ptr<State> m_state;
};
