/*
 * A thread-local pointer redirects recordingListOfThisThread to a list under construction;
 * otherwise the shared list answers.
 */
#include "metadata/RecordingList.h"

QList<orvoTableModel> recordingList;

namespace {

thread_local QList<orvoTableModel>* t_listInBuild = nullptr;

} // namespace

QList<orvoTableModel>& recordingListOfThisThread() {
    return t_listInBuild ? *t_listInBuild : recordingList;
}

RecordingListInBuild::RecordingListInBuild(QList<orvoTableModel>* list) : m_previous(t_listInBuild) {
    t_listInBuild = list;
}

RecordingListInBuild::~RecordingListInBuild() {
    // Restoring the saved pointer lets guards nest.
    t_listInBuild = m_previous;
}
