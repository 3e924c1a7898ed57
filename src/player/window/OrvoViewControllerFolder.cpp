// The window player's folder opening, recording list, search and kind filter:
// thin entries onto FolderOpener and RecordingListBuilder, which hold the logic.

#include "player/window/OrvoViewController.h"

#include "playback/RecordingPlayback.h"

#include "controls/OrvoImgBtnCell.h"
#include "controls/OrvoPopupBtnCell.h"
#include "controls/ReadingNotice.h"
#include "library/FolderOpener.h"
#include "library/RecordingListBuilder.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/showAlert.h"
#include "shared/DefaultsKeys.h"
#include "shared/PlayerState.h"

#include "metadata/FFmpeg.h"
#include "metadata/RecordingList.h"
#include "platform/system/Localization.h"
#include "platform/system/UserDefaults.h"
#include "platform/system/Volumes.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <thread>

// The reader, list builder and folder opener of one window player.
struct OrvoViewController::FolderOpening {
    // Members initialize in declaration order: builder takes reader and opener takes builder, so
    // reordering them would hand over unconstructed objects.
    FFmpeg reader;
    RecordingListBuilder builder{reader};
    FolderOpener opener{builder};
};

// Built on the first call, when the outlets and hooks are filled once with lambdas capturing this;
// later calls return the same opener.
FolderOpener& OrvoViewController::folderOpener() {
    if (!m_folderOpening) {
        m_folderOpening = std::make_shared<FolderOpening>();
        // The first fixes of a card are parsed side by side; they are applied in list order.
        m_folderOpening->builder.setFirstFixThreads(
            int(std::max(1u, std::min(8u, std::thread::hardware_concurrency()))));
        RecordingListOutlets& outlets = m_folderOpening->builder.outlets();
        // The outlets are read at each use: they exist only once the view has loaded.
        outlets.stopPlayback = [this] { stopPlayback(); };
        outlets.reloadTable = [this] { reloadTableData(); };
        outlets.selectFirstCategory = [this] {
            // The first category is chosen only when the menu exists and has entries.
            if (tableSortingMenu && tableSortingMenu->count() > 0)
                tableSortingMenu->setCurrentIndex(0);
        };
        outlets.setCardTexts = [this](const QString& model, const QString& version) {
            if (modelText)
                modelText->setText(model);
            if (versionTxt)
                versionTxt->setText(version);
        };
        // While a card is read the table says how far it has got; it stays usable meanwhile.
        outlets.showReadingProgress = [this](qsizetype done, qsizetype total) {
            if (!orvoTableView)
                return;
            // Only direct children of the table are searched, so repeated progress calls reuse one
            // notice instead of adding more.
            auto* notice = orvoTableView->findChild<ReadingNotice*>(QString(), Qt::FindDirectChildrenOnly);
            if (!notice)
                notice = new ReadingNotice(orvoTableView, orvoTableView->viewport());
            notice->showProgress(done, total);
        };
        outlets.readingEnded = [this] {
            if (!orvoTableView)
                return;
            // The notice is hidden, not deleted, so the next card reading reuses it.
            if (auto* notice =
                    orvoTableView->findChild<ReadingNotice*>(QString(), Qt::FindDirectChildrenOnly))
                notice->hide();
        };
        // The hooks let FolderOpener pause, empty and restart playback through this controller's
        // players.
        FolderOpener::Hooks& hooks = m_folderOpening->opener.hooks();
        hooks.showAlert = showAlert;
        hooks.releaseOrvoPlayer = [this] { orvoPlayer = nullptr; };
        hooks.pausePlayers = [this] { m_playback->pause(); };
        // Players are paused before their items are removed.
        hooks.emptyPlayers = [this] {
            m_playback->pause();
            for (Player* player : std::as_const(players))
                player->replaceCurrentItemWithPlayerItem(nullptr);
        };
        // Every player in players is started and playState becomes kPlaying; with no players,
        // playState stays as it was.
        hooks.startPlayers = [this] {
            for (Player* player : std::as_const(players)) {
                player->play();
                playState = PlayState::kPlaying;
            }
        };
    }
    return m_folderOpening->opener;
}

void OrvoViewController::openFileVolume(const QUrl& url) {
    folderOpener().openFileVolume(url);
}

void OrvoViewController::playInBookMark() {
    folderOpener().playInBookMark();
}

void OrvoViewController::didBookMarkChanged() {
    folderOpener().didBookMarkChanged();
}

void OrvoViewController::scanRemovableVolumes() {
    folderOpener().scanRemovableVolumes();
}

void OrvoViewController::validateCardVolumes(const QList<QUrl>& volumes) {
    folderOpener().validateCardVolumes(volumes);
}

void OrvoViewController::buildRecordingList(const QList<QUrl>& files) {
    folderOpener().builder().buildRecordingList(files);
}

void OrvoViewController::onOpenBtnTap() {
    FolderOpener& opener = folderOpener();
    const FolderOpener::Hooks& hooks = opener.hooks();
    // Playback pauses and the button shows the play picture while the panel is open.
    if (hooks.pausePlayers)
        hooks.pausePlayers();
    if (playPauseBtn)
        playPauseBtn->setImageName(QStringLiteral("btn_all_play"));

    QFileDialog panel(this);
    const QList<QUrl> volumes = Volumes::mountedVolumeURLs(true);
    const QVariant stored =
        UserDefaults::standard().object(QString::fromLatin1(DefaultsKey::kSDcardDirectory));
    std::optional<QUrl> lastDirectory;
    // The stored SD card directory is used only when it is valid and not empty; it joins the
    // mounted volumes and card candidates to pick the start directory.
    if (stored.isValid() && !stored.toUrl().isEmpty())
        lastDirectory = stored.toUrl();
    // When openPanelStartDirectory returns nothing, the dialog keeps its own default directory.
    if (const std::optional<QUrl> start =
            openPanelStartDirectory(lastDirectory, volumes, Volumes::cardCandidateURLs()))
        panel.setDirectoryUrl(*start);
    panel.setWindowTitle(localized("Choose video file or directory"));
    panel.setSizeGripEnabled(true);
    // Folders are what the panel is for; the files inside stay visible.
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, false);
    panel.setOption(QFileDialog::ReadOnly, true);
    panel.setFilter(QDir::AllEntries | QDir::NoDotAndDotDot);

    // On accept, the first chosen URL is stored as the new SD card directory before it is opened.
    // The players are then paused and emptied, and the video area is hidden.
    if (OpenPanel::run(panel) == QDialog::Accepted) {
        const QList<QUrl> chosen = panel.selectedUrls();
        // An empty selection or empty first URL only shows an alert; nothing is stored or opened.
        if (chosen.isEmpty() || chosen.first().isEmpty()) {
            showAlert(QStringLiteral("Path Component Error"),
                      QStringLiteral("Please open another directory."));
            return;
        }
        const QUrl url = chosen.first();
        UserDefaults::standard().set(QString::fromLatin1(DefaultsKey::kSDcardDirectory), url);
        openFileVolume(url);
        if (hooks.pausePlayers)
            hooks.pausePlayers();
        if (hooks.emptyPlayers)
            hooks.emptyPlayers();
        if (videoContentView)
            videoContentView->hide();
        return;
    }
    // Cancelled: the players start again, whatever they did before.
    if (hooks.startPlayers)
        hooks.startPlayers();
    if (playPauseBtn)
        playPauseBtn->setImageName(QStringLiteral("btn_all_pause"));
}

void OrvoViewController::onSearchFieldChanged() {
    // A missing search field is passed as an empty string.
    folderOpener().builder().onSearchFieldChanged(orvoSearchField ? orvoSearchField->text() : QString());
}

void OrvoViewController::onTableSortMenuTap() {
    // No title is passed when the menu is missing or has no current entry (index -1).
    std::optional<QString> title;
    if (tableSortingMenu && tableSortingMenu->currentIndex() >= 0)
        title = tableSortingMenu->currentText();
    folderOpener().builder().onTableSortMenuTap(title);
}
