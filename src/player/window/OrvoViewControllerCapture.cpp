// Still capture from the window player: the frame of one channel or of all channels at
// the play position, the application window and the map page; the capture screen or a
// file written at once; and the context menu of the video area.

#include "player/window/OrvoViewController.h"

#include "playback/RecordingPlayback.h"

#include "capture/CaptureImageSaver.h"
#include "capture/CaptureViewController.h"
#include "controls/OrvoImgBtnCell.h"
#include "controls/OrvoVerticalAlignText.h"
#include "library/FolderOpener.h"
#include "platform/system/LogCategories.h"
#include "platform/ui/showAlert.h"
#include "shared/DefaultsKeys.h"
#include "shared/PlayerState.h"
#include "shared/SegueIdentifiers.h"

#include "platform/media/AssetImageGenerator.h"
#include "platform/media/PlayerItem.h"
#include "platform/system/FileManager.h"
#include "platform/system/Localization.h"
#include "platform/system/MainQueue.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/Assets.h"
#include "platform/ui/WindowList.h"
#include "platform/web/WebView.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>

#include <future>
#include <vector>

namespace {

// The size of one channel's band in the image of all channels.
constexpr int kBandWidth = 640;
constexpr int kBandHeight = 360;
// The title the window player gives its window; the window grab looks for it.
constexpr char kPlayerWindowTitle[] = "Kavrin Player";

// Texts of the context menu and of the capture alerts: keys of "Localizable".
constexpr char kCaptureMenuTitle[] = "Save a still image";
constexpr char kBackupMenuTitle[] = "Back up with sound";
constexpr char kBackupVideoOnlyMenuTitle[] = "Back up video only";
constexpr char kCaptureFailed[] = "Capture Failed";
constexpr char kFrameNotRead[] = "The video frame could not be read.";
constexpr char kWindowNotGrabbed[] = "The player window could not be captured.";

void print(const QString& text) {
    platform::logLine(platform::lcCapture(), text);
}

void alertCaptureFailure(const char* what, const QString& detail) {
    QString message = localized(what);
    if (!detail.isEmpty())
        message += QLatin1Char('\n') + detail;
    showAlert(QString::fromLatin1(kCaptureFailed), message);
}

// One channel's picture source: its asset and where its player counts from.
struct FrameSource {
    std::shared_ptr<Asset> asset;
    double start = 0.0;
};

} // namespace

struct OrvoViewController::StillSource {
    orvoTableModel recording;
    mode channelMode = mode::none_ch;
    MediaTime time;
    QString name;
    // The channel of the mode, or every loaded channel in channel order for all channels.
    std::vector<FrameSource> channels;
    // The window as it showed; none: grabbed when the capture runs.
    std::optional<QImage> window;
};

struct OrvoViewController::ContextMenuTarget {
    orvoTableModel recording;
    std::optional<StillSource> still;
};

namespace {

// Every source's frame at `time`, stretched into 640 x 360 bands, the first on top; a null
// image (with the reason in `error`) when a frame cannot be read.
QImage framesInBands(const std::vector<FrameSource>& channels, const MediaTime& time, QString* error) {
    if (channels.empty()) {
        if (error)
            *error = QStringLiteral("no channel is loaded");
        return {};
    }
    // Each channel decodes from its own key frame; side by side they take the time of one.
    std::vector<std::future<std::pair<QImage, QString>>> grabs;
    for (const FrameSource& channel : channels) {
        grabs.push_back(std::async(std::launch::async, [channel, time] {
            QString why;
            QImage image = OrvoViewController::captureAssetFrame(channel.asset, time, channel.start, &why);
            return std::make_pair(std::move(image), why);
        }));
    }
    QList<QImage> frames;
    QString firstError;
    for (auto& grab : grabs) {
        auto [image, why] = grab.get();
        if (image.isNull() && firstError.isEmpty())
            firstError = why.isEmpty() ? QStringLiteral("a channel gave no frame") : why;
        frames.append(std::move(image));
    }
    if (!firstError.isEmpty()) {
        if (error)
            *error = firstError;
        return {};
    }
    const int count = static_cast<int>(frames.size());
    return OrvoViewController::combineImagesInBands(frames, QRect(0, 0, kBandWidth, kBandHeight * count));
}

// The loaded channels of `players` in channel order, at most four.
std::vector<FrameSource> loadedChannels(const QList<Player*>& players) {
    std::vector<FrameSource> channels;
    for (qsizetype i = 0; i < std::min<qsizetype>(4, players.size()); ++i) {
        const std::shared_ptr<PlayerItem> item = players[i]->currentItem();
        // The track is looked up here, on the main thread: a file's tracks are read on first use.
        if (item && item->asset() && item->asset()->playbackVideoTrack())
            channels.push_back({item->asset(), players[i]->demuxerStartTime()});
    }
    return channels;
}

} // namespace

void OrvoViewController::setUpPlayerContextMenu() {
    if (playerContextMenu)
        return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("playerContextMenu"));
    menu->addAction(localized(kCaptureMenuTitle), this, &OrvoViewController::captureVideo);
    menu->addAction(localized(kBackupMenuTitle), this, &OrvoViewController::contextBackupVideo);
    menu->addAction(localized(kBackupVideoOnlyMenuTitle), this, &OrvoViewController::contextBackupVideoOnly);
    // A chosen command runs before this (the menu closes first, then the command): the target
    // is dropped once the menu has gone either way, unless the menu was opened again meanwhile.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        mainQueueAsync(this, [this, shown = m_contextTarget] {
            if (m_contextTarget == shown)
                m_contextTarget.reset();
        });
    });
    playerContextMenu = menu;
}

void OrvoViewController::onCaptureBtnTap() {
    if (!orvoPlayer)
        return;
    if (playState == PlayState::kPlaying) {
        // Paused for the screen; playState stays 1 so that its closing resumes playback.
        m_playback->pause();
        if (playPauseBtn)
            playPauseBtn->setImageName(QLatin1String(AssetName::kPlay));
    }
    showCaptureDialog(playMode);
}

void OrvoViewController::captureVideo() {
    const std::shared_ptr<ContextMenuTarget> target = contextMenuTarget();
    if (!target || !target->still)
        return;
    writeStill(target->still);
}

std::shared_ptr<OrvoViewController::ContextMenuTarget> OrvoViewController::contextMenuTarget() const {
    return m_contextTarget ? m_contextTarget : makeContextMenuTarget(false);
}

std::shared_ptr<OrvoViewController::ContextMenuTarget>
OrvoViewController::makeContextMenuTarget(bool grabWindow) const {
    if (!currentRecording)
        return nullptr;
    auto target = std::make_shared<ContextMenuTarget>();
    target->recording = *currentRecording;
    if (orvoPlayer) {
        target->still = stillSource(playMode);
        if (target->still && grabWindow)
            target->still->window = captureAppWindowImage();
    }
    return target;
}

std::optional<orvoTableModel> OrvoViewController::contextMenuRecording() const {
    const std::shared_ptr<ContextMenuTarget> target = contextMenuTarget();
    return target ? std::optional<orvoTableModel>(target->recording) : std::nullopt;
}

void OrvoViewController::showCaptureDialog(mode channelMode) {
    // The capture under way brings its own screen up.
    if (m_capturing)
        return;
    QPointer<OrvoViewController> self(this);
    const bool started = collectCapture(stillSource(channelMode), true, [self](const captureData& capture) {
        if (!self)
            return;
        if (!self->performSegue(QLatin1String(SegueIdentifier::kOrvoToCapture), QVariant::fromValue(capture)))
            self->onRequestPlay(); // no screen came up: nothing will close and resume
    });
    // Without a screen to close, playback paused for it resumes now.
    if (!started)
        onRequestPlay();
}

void OrvoViewController::captureToFile(mode channelMode) {
    writeStill(stillSource(channelMode));
}

void OrvoViewController::writeStill(std::optional<StillSource> source) {
    QPointer<OrvoViewController> self(this);
    // Only the window's image is written: the map's picture would be left unused.
    collectCapture(std::move(source), false, [self](const captureData& capture) {
        if (!self || capture.imgs.isEmpty())
            return;
        // Named as the capture screen names the window's image: by recording and position.
        const std::optional<QString> name = CaptureViewController::captureFileName(capture, 0);
        if (!name)
            return;
        const QImage& window = capture.imgs.first();
        self->saveCaptureImage(window, *name, window.width(), window.height());
    });
}

std::optional<OrvoViewController::StillSource> OrvoViewController::stillSource(mode channelMode) const {
    if (!currentRecording || !orvoPlayer)
        return std::nullopt;
    const std::shared_ptr<PlayerItem> item = orvoPlayer->currentItem();
    if (!item || channelMode == mode::none_ch)
        return std::nullopt;
    StillSource source;
    source.recording = *currentRecording;
    source.channelMode = channelMode;
    // The picture shown now: asked of the engine, as a just-paused player may have moved
    // on by a frame since its last report.
    source.time = orvoPlayer->presentedTime();
    source.name = videoNameText ? videoNameText->text() : QString();
    if (source.name.isEmpty())
        source.name = FileManager::lastPathComponent(currentRecording->url);
    if (channelMode == mode::multiple_ch) {
        source.channels = loadedChannels(players);
    } else {
        const int index = modeIndex(channelMode);
        if (index >= players.size())
            return std::nullopt;
        Player* player = players[index];
        const std::shared_ptr<PlayerItem> channelItem = player->currentItem();
        if (!channelItem || !channelItem->asset())
            return std::nullopt;
        source.channels.push_back({channelItem->asset(), player->demuxerStartTime()});
    }
    return source;
}

bool OrvoViewController::collectCapture(std::optional<StillSource> source, bool withMap,
                                        std::function<void(captureData)> continuation) {
    if (m_capturing || !source)
        return false;
    const MediaTime& time = source->time;
    captureData capture;
    capture.playMode = source->channelMode;
    capture.isMultipleVideo = source->recording.row.merge.has_value();
    capture.name = source->name;
    // The position captured, as the time display writes it: the display itself may still
    // show an earlier position (it waits for the first hundredth of a recording).
    capture.time = captureTimeText(timeString(time.timescale() > 0 ? time.value() / time.timescale() : 0));

    QString error;
    const QImage frame =
        source->channelMode == mode::multiple_ch
            ? framesInBands(source->channels, time, &error)
            : captureAssetFrame(source->channels.front().asset, time, source->channels.front().start, &error);
    if (frame.isNull()) {
        print(QStringLiteral("capture: no frame at %1: %2").arg(time.seconds()).arg(error));
        alertCaptureFailure(kFrameNotRead, error);
        return false;
    }

    const std::optional<QImage> window = source->window ? source->window : captureAppWindowImage();
    if (!window) {
        print(QStringLiteral("capture: no window titled \"%1\" to grab")
                  .arg(QLatin1String(kPlayerWindowTitle)));
        alertCaptureFailure(kWindowNotGrabbed, QString());
        return false;
    }
    capture.imgs = {*window, frame};

    if (withMap && hasGps && mapWebView) {
        m_capturing = true;
        QPointer<OrvoViewController> self(this);
        snapshotMapView(mapWebView, std::move(capture), [self, continuation](captureData complete) {
            if (self)
                self->m_capturing = false;
            continuation(std::move(complete));
        });
    } else {
        continuation(std::move(capture));
    }
    return true;
}

QImage OrvoViewController::captureChannelFrames(const MediaTime& time, QString* error) {
    return framesInBands(loadedChannels(players), time, error);
}

QImage OrvoViewController::combineImagesInBands(const QList<QImage>& images, const QRect& rect) {
    if (images.isEmpty() || rect.width() <= 0 || rect.height() <= 0)
        return {};
    QImage canvas(rect.size(), QImage::Format_RGB32);
    if (canvas.isNull())
        return {};
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const qreal band = static_cast<qreal>(rect.height()) / static_cast<qreal>(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        // Stretched to its band whatever its own shape, the first image on top.
        painter.drawImage(QRectF(0, band * static_cast<qreal>(i), rect.width(), band), images[i]);
    }
    painter.end();
    return canvas;
}

QImage OrvoViewController::captureAssetFrame(const std::shared_ptr<Asset>& asset, const MediaTime& time,
                                             double sourceStartTime, QString* error) {
    AssetImageGenerator generator(asset);
    generator.appliesPreferredTrackTransform = true;
    generator.sourceStartTime = sourceStartTime;
    return generator.copyCGImageAtTime(time, nullptr, error);
}

std::optional<QImage> OrvoViewController::captureAppWindowImage() {
    const QList<QWidget*> windows = WindowList::windowsNamed(QLatin1String(kPlayerWindowTitle));
    if (windows.isEmpty())
        return std::nullopt;
    return WindowList::createImage(windows.first());
}

void OrvoViewController::snapshotMapView(WebView* webView, captureData capture,
                                         std::function<void(captureData)> continuation) {
    if (!webView) {
        continuation(std::move(capture));
        return;
    }
    webView->takeSnapshot([capture, continuation](const QImage& image, const QString& error) mutable {
        if (!image.isNull())
            capture.imgs.append(image);
        else
            print(QStringLiteral("WKWebView 스냅샷을 캡처할 수 없습니다: ") + error);
        continuation(std::move(capture));
    });
}

QString OrvoViewController::captureTimeText(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return text;
    return pieces[0] + QLatin1Char('h') + pieces[1] + QLatin1Char('m') + pieces[2] + QLatin1Char('s');
}

void OrvoViewController::saveCaptureImage(const QImage& image, const QString& name, int width, int height) {
    // The folder is read again at every write; a bookmark that no longer resolves
    // leaves the desktop folder.
    QString folder;
    const QString key = QString::fromLatin1(DefaultsKey::kCaptureBookMark);
    if (const std::optional<QByteArray> bookmark = UserDefaults::standard().data(key)) {
        if (const std::optional<QUrl> url = resolveBookmark(*bookmark, key))
            folder = url->toLocalFile();
    }
    // Written and flushed off the main thread; a failure is told even when this player has gone.
    CaptureImageSaver::saveInBackground(image, name, width, height, isMono, folder, nullptr,
                                        [](const CaptureImageSaver::Result& result) {
                                            if (!result.ok)
                                                CaptureImageSaver::alertFailure(result);
                                        });
}

void OrvoViewController::rightMouseDown(const QPointF& windowPos) {
    if (!currentRecording || !videoContentView)
        return;
    QWidget* host = window();
    const QPointF origin = videoContentView->mapTo(host, QPointF(0, 0));
    const QRectF area(origin, QSizeF(videoContentView->size()));
    // Strictly inside: a click on the border opens nothing.
    if (!(area.left() < windowPos.x() && windowPos.x() < area.right() && area.top() < windowPos.y() &&
          windowPos.y() < area.bottom()))
        return;
    setUpPlayerContextMenu();
    // The commands act on what the menu is opened on, also when the recording ends meanwhile.
    m_contextTarget = makeContextMenuTarget(true);
    const QList<QAction*> actions = playerContextMenu->actions();
    playerContextMenu->popup(host->mapToGlobal(windowPos.toPoint()), actions.value(0));
}

void OrvoViewController::contextMenuEvent(QContextMenuEvent* event) {
    rightMouseDown(mapTo(window(), QPointF(event->pos())));
    event->accept();
}
