#pragma once

#include "metadata/orvoTableModel.h"

#include <QList>

// The recording list shared by both players: one entry per recording of the
// opened folder. Main thread only.
extern QList<orvoTableModel> recordingList;

// The list that the calling thread fills: recordingList, or on a thread that
// reads a card the list that thread is building, while a
// RecordingListInBuild of it lives there. The first-packet location writes
// into it, so that a card read off the main thread never touches the shared list.
QList<orvoTableModel>& recordingListOfThisThread();

class RecordingListInBuild {
public:
    explicit RecordingListInBuild(QList<orvoTableModel>* list);
    ~RecordingListInBuild();
    RecordingListInBuild(const RecordingListInBuild&) = delete;
    RecordingListInBuild& operator=(const RecordingListInBuild&) = delete;

private:
    QList<orvoTableModel>* m_previous;
};
