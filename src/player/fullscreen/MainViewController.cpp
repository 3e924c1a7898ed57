// The full-screen player: its start, the hand-over from the window player,
// its keys, its folder opening and the backup and settings screens. Playback
// is in MainViewControllerPlayback.cpp, the control bar in
// MainViewControllerControlBar.cpp.

#include "player/fullscreen/MainViewController.h"

#include "capture/BackupDataReceiver.h"
#include "capture/backupData.h"
#include "controls/DefaultImgBtnCell.h"
#include "controls/OrvoImgBtnCell.h"
#include "controls/OrvoPopupBtnCell.h"
#include "controls/OrvoSliderCell.h"
#include "controls/OrvoVerticalAlignText.h"
#include "controls/PlayerControls.h"
#include "controls/ReadingNotice.h"
#include "controls/ViewLayer.h"
#include "controls/VolumeHotKey.h"
#include "controls/VolumeSliderCell.h"
#include "library/FolderOpener.h"
#include "library/RecordingListBuilder.h"
#include "platform/system/LogCategories.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/showAlert.h"
#include "playback/RecordingPlayback.h"
#include "player/fullscreen/FullScreenPlayer.h"
#include "shared/DefaultsKeys.h"
#include "shared/NotificationNames.h"
#include "shared/PlayerState.h"
#include "shared/SegueIdentifiers.h"
#include "shared/ServiceConfig.h"
#include "ui_MainViewController.h"

#include "metadata/FFmpeg.h"
#include "platform/media/Player.h"
#include "platform/media/ScrollView.h"
#include "platform/system/Localization.h"
#include "platform/system/MainQueue.h"
#include "platform/system/UserDefaults.h"
#include "platform/system/Volumes.h"
#include "platform/ui/Assets.h"
#include "platform/ui/KeyMonitor.h"
#include "platform/ui/ToolTips.h"
#include "platform/ui/WindowController.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

#include <cmath>

namespace {

void showVolume(VolumeSliderCell* slider, QLabel* text) {
    if (!slider)
        return;
    const QString number = QString::number(slider->value());
    slider->setToolTip(number);
    if (text)
        text->setText(number);
}

} // namespace

MainViewController::MainViewController(QWidget* parent)
    : ViewController(parent), m_playback(std::make_unique<RecordingPlayback>()) {
    m_playback->hooks().didPlayToEnd = [this] { playerDidFinishPlaying(); };
    // A recording being prepared says how far it has got on the picture shown meanwhile.
    m_playback->hooks().preparing = [this](const QString& text) {
        if (defaultImgBtn)
            defaultImgBtn->showPreparing(text);
    };
    m_playback->hooks().alert = showAlert;
}

MainViewController::~MainViewController() {
    // The player goes first and takes its picture back from the view as it goes.
    m_playback->releasePlayers();
    removeKeyMonitor();
    platform::logLine(platform::lcPlayer(), "MainViewController::deinit");
}

void MainViewController::loadView() {
    ui = std::make_unique<Ui::MainViewController>();
    ui->setupUi(this);
    ViewLayer::applyStoryboardLayers(this);
    // The scroll view and the picture in its place keep their frames while hidden.
    for (QWidget* view :
         {static_cast<QWidget*>(ui->videoScrollView), static_cast<QWidget*>(ui->defaultImgBtn)}) {
        QSizePolicy policy = view->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        view->setSizePolicy(policy);
    }
    // The player view is the scroll view's document view.
    ui->videoScrollView->setDocumentView(ui->singlePlayerView);
    // The bar's tips show over the video, never over the next click's target.
    ToolTips::showAbove(ui->menuView, {ui->menuView});

    backgroundView = ui->backgroundView;
    videoScrollView = ui->videoScrollView;
    scrollClipView = ui->videoScrollView;
    singlePlayerView = ui->singlePlayerView;
    defaultImgBtn = ui->defaultImgBtn;
    menuView = ui->menuView;
    videoSlider = ui->videoSlider;
    sliderView = ui->sliderView;
    toolsView = ui->toolsView;
    playPauseBtn = ui->playPauseBtn;
    volumeBtn = ui->volumeBtn;
    volumeSlider = ui->volumeSlider;
    volumeText = ui->volumeText;
    seperator = ui->seperator;
    seperatorShadow = ui->seperatorShadow;
    zoomMenu = ui->zoomMenu;
    speedMenu = ui->speedMenu;
    monoMenu = ui->monoMenu;
    playModeBtn = ui->playModeBtn;
    repeatBtn = ui->repeatBtn;
    videoCurrentText = ui->videoCurrentText;
    videoTotalText = ui->videoTotalText;
    saveBtn = ui->saveBtn;

    // The time display waits while the slider is dragged, until the button is let go.
    connect(ui->videoSlider, &QSlider::sliderReleased, this, [this] { sliderIsSelected = false; });
    // The one player, shown in the one view.
    ui->singlePlayerView->setPlayer(m_playback->addPlayer());
}

void MainViewController::viewDidLoad() {
    UserDefaults& defaults = UserDefaults::standard();
    if (const std::optional<double> stored = defaults.number(QLatin1String(DefaultsKey::kVolume));
        stored && std::isfinite(*stored))
        volume = static_cast<float>(std::clamp(*stored, 0.0, 1.0));
    if (volumeSlider) {
        volumeSlider->setValue(static_cast<int>(volume * 100));
        volumeSlider->setEnabled(!isMuted);
    }
    showVolume(volumeSlider, volumeText);
    if (volumeBtn)
        volumeBtn->setImageName(QLatin1String(isMuted ? AssetName::kVolumeMute : AssetName::kVolume));

    fillPlaySettingMenus(zoomMenu, speedMenu, monoMenu);

    NotificationCenter& center = NotificationCenter::defaultCenter();
    center.addObserver(this, QLatin1String(NotificationName::kMouseMoved), nullptr,
                       [this](const Notification&) { onMouseMoved(); });
    auto* timer = new QTimer(this);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &MainViewController::mouseTimerInterval);
    timer->start();
    mouseTimer = timer;

    switch (playMode) {
    case mode::ch2:
    case mode::ch3:
    case mode::ch4:
        setPlayModeButton(playMode);
        break;
    default:
        setPlayModeButton(mode::ch1);
        break;
    }
    if (videoCurrentText)
        videoCurrentText->setText(timeString(0));
    if (videoTotalText)
        videoTotalText->setText(timeString(0));
    installKeyMonitor();
    startPlayTimer();
    center.addObserver(this, QLatin1String(NotificationName::kRequestPlay), nullptr,
                       [this](const Notification&) { onRequestPlay(); });
}

void MainViewController::viewDidAppear() {
    // The window covers its screen (also where no window manager resizes it).
    if (QWidget* shownWindow = window(); shownWindow && shownWindow != this) {
        if (QScreen* screen = shownWindow->screen();
            screen && shownWindow->geometry() != screen->geometry()) {
            if (WindowController* controller = windowController())
                controller->setFrame(screen->geometry(), false);
            else
                shownWindow->setGeometry(screen->geometry());
        }
    }
    resumeFromWindowPlayer();
}

void MainViewController::resumeFromWindowPlayer() {
    if (currentIndex == -1)
        currentIndex = 0;
    if (playState != PlayState::kPlaying && playState != PlayState::kPaused)
        return;
    if (!displayedRecordingList || currentIndex < 0 || currentIndex >= displayedRecordingList->size())
        return;
    const orvoTableModel entry = displayedRecordingList->at(currentIndex);
    setWindowTitle(QFileInfo(entry.url.path()).fileName());
    // The window player's rewrap of an AVI recording is kept for this one.
    m_playback->prepareAsset(entry, true, false, [this, entry](const std::shared_ptr<Asset>& asset) {
        if (asset && displayedRecordingList && currentIndex >= 0 &&
            currentIndex < displayedRecordingList->size() &&
            displayedRecordingList->at(currentIndex).url == entry.url)
            resumeWithAsset(entry, asset);
    });
}

void MainViewController::resumeWithAsset(const orvoTableModel& entry, const std::shared_ptr<Asset>& asset) {
    if (defaultImgBtn)
        defaultImgBtn->hide();
    currentRecording = entry;
    setMonoFilter(isMono);
    selectSpeedMenuItem(speedIndex);
    setZoom(zoomIndex);
    if (playState == PlayState::kPaused) {
        // Paused: the picture at the handed-over position shows, still.
        if (videoScrollView)
            videoScrollView->show();
        ready(asset, currentIndex, true);
    } else
        play(asset, currentIndex, true);
}

void MainViewController::viewWillDisappear() {
    // The next window player resumes where the picture is now.
    m_playback->storePosition();
    if (currentTrackTimer) {
        currentTrackTimer->stop();
        currentTrackTimer->deleteLater();
    }
    if (mouseTimer) {
        mouseTimer->stop();
        mouseTimer->deleteLater();
    }
    // Emptied now; deleted with the screen, after the next one has started.
    m_playback->unload();
    NotificationCenter::defaultCenter().removeObserver(this);
    player = nullptr;
    removeKeyMonitor();
    if (singlePlayerView)
        singlePlayerView->setMono(false);
    // The shared state stays as it is: the next window player resumes from it.
}

void MainViewController::viewDidLayout() {
    if (repeatBtn)
        repeatBtn->setImageName(QLatin1String(isRepeatOne ? AssetName::kRepeatOne : AssetName::kRepeatAll));
    if (singlePlayerView && singlePlayerView->isMono() != isMono)
        setMonoFilter(isMono);
}

void MainViewController::setWindowTitle(const QString& title) {
    if (QWidget* shownWindow = window(); shownWindow && shownWindow != this)
        shownWindow->setWindowTitle(title);
}

// --- Keys ---

void MainViewController::installKeyMonitor() {
    removeKeyMonitor();
    QPointer<MainViewController> self(this);
    hotKeyMonitor = KeyMonitor::addLocalMonitorForKeyDown(
        [self](const KeyEvent& event) { return self && self->handleHotKey(event); });
}

void MainViewController::removeKeyMonitor() {
    if (hotKeyMonitor == 0)
        return;
    KeyMonitor::removeMonitor(hotKeyMonitor);
    hotKeyMonitor = 0;
}

bool MainViewController::handleHotKey(const KeyEvent& event) {
    QWidget* ownWindow = window();
    if (!ownWindow || ownWindow != QApplication::activeWindow())
        return false;
    // The window player's keys without the delete key: there is no table here.
    return handlePlayerHotKey(
        event.keyCode, {[this](int index) { setPlaySpeed(index); }, [this](int index) { setZoom(index); },
                        [this](std::uint16_t keyCode) { seekWithHotKey(keyCode); },
                        [this] { onPlayPauseBtnTap(); }, [this](bool up) { changeVolumeWithHotKey(up); }});
}

void MainViewController::seekWithHotKey(std::uint16_t keyCode) {
    if (!player || !player->currentItem())
        return;
    ::seekWithHotKey(keyCode, {[this] { playPrev(); }, [this] { playNext(); },
                               [this](double seconds) { seekBySeconds(seconds); }});
}

void MainViewController::changeVolumeWithHotKey(bool up) {
    ::changeVolumeWithHotKey(player, volumeSlider, volumeText, up);
}

// --- Folder ---

FolderOpener& MainViewController::folderOpener() {
    if (!m_folderOpener) {
        RecordingListOutlets outlets;
        // The list building here begins with this screen's reset and has no table or texts to
        // update; nothing is loaded afterwards, so the title names no recording.
        outlets.stopPlayback = [this] {
            resetPlayer();
            setWindowTitle(QStringLiteral("Kavrin Player"));
        };
        // With recordings, the list is current from its first entry and the player goes.
        outlets.recordingListBuilt = [this] { player = nullptr; };
        // While a card is read the screen says how far it has got.
        outlets.showReadingProgress = [this](qsizetype done, qsizetype total) {
            auto* notice = findChild<ReadingNotice*>(QString(), Qt::FindDirectChildrenOnly);
            if (!notice)
                notice = new ReadingNotice(this);
            notice->showProgress(done, total);
        };
        outlets.readingEnded = [this] {
            if (auto* notice = findChild<ReadingNotice*>(QString(), Qt::FindDirectChildrenOnly))
                notice->hide();
        };
        m_listBuilder = std::make_unique<RecordingListBuilder>(m_playback->reader(), outlets);
        FolderOpener::Hooks hooks;
        // A folder that cannot be listed is only reported: no volume scan from full screen.
        hooks.mountedVolumeURLs = [] { return QList<QUrl>{}; };
        hooks.resetPermission = [](const QString&) { return PermissionReset::Result{}; };
        hooks.showAlert = showAlert;
        m_folderOpener = std::make_unique<FolderOpener>(*m_listBuilder, hooks);
    }
    return *m_folderOpener;
}

void MainViewController::onOpenBtnTap() {
    if (player) {
        m_playback->pause();
        setPlayState(PlayState::kPaused, playPauseBtn);
    }
    QFileDialog panel(this);
    const QVariant stored = UserDefaults::standard().object(QLatin1String(DefaultsKey::kSDcardDirectory));
    std::optional<QUrl> lastDirectory;
    if (stored.isValid() && !stored.toUrl().isEmpty())
        lastDirectory = stored.toUrl();
    if (const std::optional<QUrl> start = openPanelStartDirectory(
            lastDirectory, Volumes::mountedVolumeURLs(true), Volumes::cardCandidateURLs()))
        panel.setDirectoryUrl(*start);
    panel.setWindowTitle(localized("Choose video file or directory"));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, false);
    panel.setOption(QFileDialog::ReadOnly, true);
    QPointer<MainViewController> self(this);
    const bool accepted = OpenPanel::run(panel) == QDialog::Accepted;
    // The screen may have gone while the panel was open (full screen left meanwhile).
    if (!self || !accepted)
        return;
    const QList<QUrl> chosen = panel.selectedUrls();
    if (chosen.isEmpty() || chosen.first().isEmpty()) {
        showAlert(QStringLiteral("Path Component Error"), QStringLiteral("Please open another directory."));
        return;
    }
    UserDefaults::standard().set(QLatin1String(DefaultsKey::kSDcardDirectory), chosen.first());
    cardModel.reset();
    cardVersion.reset();
    folderOpener().openFileVolume(chosen.first());
}

// --- Other screens ---

void MainViewController::onSaveBtnTap() {
    if (!displayedRecordingList || currentIndex < 0 || currentIndex >= displayedRecordingList->size() ||
        !currentAsset || !player)
        return;
    // The play state stays, so that "requestPlay" resumes a recording that was playing.
    m_playback->pause();
    if (playPauseBtn)
        playPauseBtn->setImageName(QLatin1String(AssetName::kPlay));
    const backupData payload{currentAsset, displayedRecordingList->at(currentIndex).url};
    performSegue(QLatin1String(SegueIdentifier::kMainToBackup), QVariant::fromValue(payload));
}

void MainViewController::prepareForSegue(const StoryboardSegue& segue, const QVariant& sender) {
    if (segue.identifier() != QLatin1String(SegueIdentifier::kMainToBackup))
        return;
    prepareBackupDestination(segue.destinationController(), sender);
}

void MainViewController::onSettingBtnTap() {
    performSegue(QLatin1String(SegueIdentifier::kFullScreenToSetting));
}

void MainViewController::onDefaultImgBtnTap() {
    QDesktopServices::openUrl(makerWebPageUrl());
}

void MainViewController::onRequestPlay() {
    if (!player || playState != PlayState::kPlaying)
        return;
    m_playback->resume(currentPlayRate(), false, 0);
    if (playPauseBtn)
        playPauseBtn->setImageName(QLatin1String(AssetName::kPause));
}
