/*
 * Runs the still-capture screen: it fills the destination field from the stored capture bookmark
 * or the desktop location, keeps the three capture-kind radios exclusive, and on Save picks the
 * image for the chosen kind, builds its file name and hands the write to CaptureImageSaver on a
 * worker thread. While a save runs, m_saving and the disabled Save button block a second one until
 * the result comes back on the main thread. The folder button runs a directory panel and stores
 * the choice under the capture bookmark key. viewDidLoad and saveCapture both read that key again.
 */
#include "capture/CaptureViewController.h"
#include "library/FolderOpener.h"
#include "platform/system/LogCategories.h"

#include "controls/ViewLayer.h"
#include "ui_CaptureViewController.h"

#include "capture/CaptureImageSaver.h"
#include "platform/system/Bookmark.h"
#include "platform/system/Localization.h"
#include "platform/system/NotificationCenter.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/showAlert.h"
#include "shared/DefaultsKeys.h"
#include "shared/NotificationNames.h"
#include "shared/PlayerState.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Keys of "Localizable".
constexpr char kPanelMessage[] = "Choose directory to save";
constexpr char kPanelPrompt[] = "Set";
constexpr char kPathComponentError[] = "Path Component Error";
constexpr char kChooseAnotherDirectory[] = "Please choose another directory..";

// Logs under the capture category.
void print(const QString& text) {
    platform::logLine(platform::lcCapture(), text);
}

QString bookmarkKey() {
    return QString::fromLatin1(DefaultsKey::kCaptureBookMark);
}

} // namespace

CaptureViewController::CaptureViewController(QWidget* parent) : ViewController(parent) {}

CaptureViewController::~CaptureViewController() = default;

// Copies the generated widgets into the public QPointer fields; the tap handlers dereference the
// radios, so this must run before any of them.
void CaptureViewController::loadView() {
    ui = std::make_unique<Ui::CaptureViewController>();
    ui->setupUi(this);
    ViewLayer::applyStoryboardLayers(this);
    urlTextField = ui->urlTextField;
    capturePlayerRadio = ui->capturePlayerRadio;
    captureVideoRadio = ui->captureVideoRadio;
    captureVideoAndMapRadio = ui->captureVideoAndMapRadio;
}

void CaptureViewController::viewDidLoad() {
    // A bookmark that exists but does not resolve only logs, leaving directoryURL and the field as
    // they were.
    if (const std::optional<QByteArray> bookmark = UserDefaults::standard().data(bookmarkKey())) {
        if (const std::optional<QUrl> url = resolveDestinationBookmark(*bookmark)) {
            directoryURL = *url;
            if (urlTextField)
                urlTextField->setText(url->toLocalFile());
        } else {
            print(QStringLiteral("nil bookMark url"));
        }
    } else {
        print(QStringLiteral("no bookmark"));
        // Made when the first capture is written into it.
        const QString desktop = CaptureImageSaver::desktopLocation();
        // An empty desktop location leaves directoryURL unset and the field empty.
        if (!desktop.isEmpty()) {
            directoryURL = QUrl::fromLocalFile(desktop);
            if (urlTextField)
                urlTextField->setText(desktop);
        }
    }
}

// Posted on every close, whether the capture was saved or cancelled.
void CaptureViewController::viewWillDisappear() {
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::kRequestPlay));
}

// Unchecking the window radio checks the video radio, so one kind stays checked.
void CaptureViewController::onCapturePlayerRadioTap() {
    if (capturePlayerRadio->isChecked()) {
        captureVideoRadio->setChecked(false);
        captureVideoAndMapRadio->setChecked(false);
    } else {
        captureVideoRadio->setChecked(true);
    }
}

void CaptureViewController::onCaptureVideoRadioTap() {
    if (captureVideoRadio->isChecked()) {
        capturePlayerRadio->setChecked(false);
        captureVideoAndMapRadio->setChecked(false);
    } else {
        capturePlayerRadio->setChecked(true);
    }
}

// Unlike the other two handlers, unchecking this radio checks it again rather than checking
// another one.
void CaptureViewController::onCaptureVideoAndMap() {
    if (captureVideoAndMapRadio->isChecked()) {
        capturePlayerRadio->setChecked(false);
        captureVideoRadio->setChecked(false);
    } else {
        captureVideoAndMapRadio->setChecked(true);
    }
}

void CaptureViewController::onCancelBtnTap() {
    dismissViewController(this);
}

void CaptureViewController::onSaveBtnTap() {
    // Map and frame wins over video frame, which wins over window; it is read before captureData
    // is checked, but nothing is saved without captureData.
    const int kind = captureVideoAndMapRadio->isChecked() ? 2 : captureVideoRadio->isChecked() ? 1 : 0;
    if (!captureData)
        return;
    // Closed once the file is on the disk; a failed write keeps it open, so another folder can be chosen.
    saveCapture(*captureData, kind, [this] { dismissViewController(this); });
}

void CaptureViewController::onURLBtnTap() {
    chooseDestinationFolder();
}

CaptureViewController::SaveResult CaptureViewController::saveCapture(const ::captureData& capture, int kind,
                                                                     std::function<void()> saved) {
    // A second tap while a write is under way returns here, as does an empty image list.
    if (capture.imgs.isEmpty() || m_saving)
        return SaveResult::Nothing;
    QImage image;
    if (kind == 0 || kind == 1) {
        // value() gives a null image when the list is shorter than kind + 1, which ends in Nothing
        // below.
        image = capture.imgs.value(kind);
    } else if (kind == 2) {
        // With exactly three images, the frame (1) is stacked above the map (2); otherwise the
        // frame alone is saved, and a stack that fails gives a null image and so Nothing.
        if (capture.imgs.size() == 3)
            image = stackImagesVertically({capture.imgs[1], capture.imgs[2]}).value_or(QImage());
        else
            image = capture.imgs.value(1);
    }
    const std::optional<QString> name = captureFileName(capture, kind);
    if (!name || name->isEmpty() || image.isNull())
        return SaveResult::Nothing;

    // The folder is read again from the bookmark (or is the desktop), not taken from the field.
    QString folder;
    // With no bookmark, or one that does not resolve, folder stays empty and the saver writes to
    // the desktop folder.
    if (const std::optional<QByteArray> bookmark = UserDefaults::standard().data(bookmarkKey())) {
        if (const std::optional<QUrl> url = resolveDestinationBookmark(*bookmark))
            folder = url->toLocalFile();
    }
    // Written and flushed off the main thread: the window stays painted while a slow card takes it.
    m_saving = true;
    ui->saveBtn->setEnabled(false);
    // No context is given to the saver, so the callback always runs; the QPointer is what keeps it
    // from touching a closed screen.
    QPointer<CaptureViewController> self(this);
    CaptureImageSaver::saveInBackground(image, *name, image.width(), image.height(), isMono, folder, nullptr,
                                        [self, saved](const CaptureImageSaver::Result& result) {
                                            // Told even when the screen was closed meanwhile.
                                            if (!result.ok)
                                                CaptureImageSaver::alertFailure(result);
                                            if (!self)
                                                return;
                                            // Reset on failure too, so the user can pick another
                                            // folder and save again; `saved` runs only on success.
                                            self->m_saving = false;
                                            self->ui->saveBtn->setEnabled(true);
                                            if (result.ok && saved)
                                                saved();
                                        });
    return SaveResult::Started;
}

std::optional<QString> CaptureViewController::captureFileName(const ::captureData& capture, int kind) {
    // Returns none only for none_ch or a kind outside 0 to 2; an empty name is still returned and
    // is rejected by saveCapture.
    if (capture.playMode == mode::none_ch || kind < 0 || kind > 2)
        return std::nullopt;
    static const char* const words[] = {"_player_", "_video_", "_map_"};
    static const char* const allWords[] = {"_player_ALL_", "_video_ALL_", "_map_ALL_"};
    const QString word = QLatin1String(words[kind]);
    const bool all = capture.playMode == mode::multiple_ch;
    // For multiple-video recordings in multiple_ch mode, every "F_", "R_" and "I_" in the name
    // becomes "A_", e.g. "REC_F_1" with kind 1 and time "T" gives "REC_A_1_video_T".
    if (capture.isMultipleVideo) {
        if (!all)
            return capture.name + word + capture.time;
        QString name = capture.name;
        name.replace(QLatin1String("F_"), QLatin1String("A_"));
        name.replace(QLatin1String("R_"), QLatin1String("A_"));
        name.replace(QLatin1String("I_"), QLatin1String("A_"));
        return name + word + capture.time;
    }
    if (all)
        return capture.name + QLatin1String(allWords[kind]) + capture.time;
    // One channel: the 1-based channel number and "CH_", e.g. a modeIndex of 0 with kind 0 gives
    // name + "_player_1CH_" + time.
    return capture.name + word + QString::number(modeIndex(capture.playMode) + 1) + QLatin1String("CH_") +
           capture.time;
}

std::optional<QImage> CaptureViewController::stackImagesVertically(const QList<QImage>& images) {
    if (images.isEmpty())
        return std::nullopt;
    const QImage& first = images.first();
    const int width = first.width();
    if (width <= 0)
        return std::nullopt;
    // Each height keeps the image's aspect ratio at the first image's width, truncated; e.g. a
    // first image 1920 wide and a second of 960x540 gives 540 / 960 * 1920 = 1080. An image of
    // zero width gets height 0 and is drawn into an empty rectangle.
    QList<int> heights;
    qint64 total = 0;
    for (const QImage& image : images) {
        const int h = image.width() > 0 ? static_cast<int>(static_cast<double>(image.height()) /
                                                           static_cast<double>(image.width()) * width)
                                        : 0;
        heights.append(h);
        total += h;
    }
    // A zero total or one over 65535 rows gives none rather than a huge canvas.
    if (total <= 0 || total > 65535)
        return std::nullopt;
    // The first image's pixel format, where one can be painted on.
    QImage::Format format = first.format();
    // These formats cannot be painted on, so RGB32 is used for them.
    if (format == QImage::Format_Invalid || format == QImage::Format_Mono ||
        format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8 ||
        format == QImage::Format_Alpha8)
        format = QImage::Format_RGB32;
    QImage canvas(width, static_cast<int>(total), format);
    if (canvas.isNull())
        return std::nullopt;
    // A new QImage holds uninitialised pixels; filling it makes transparent parts of the images
    // show black.
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    int y = 0;
    for (qsizetype i = 0; i < images.size(); ++i) {
        painter.drawImage(QRect(0, y, width, heights[i]), images[i]);
        y += heights[i];
    }
    // Ends the painting before the canvas is returned by value.
    painter.end();
    return canvas;
}

void CaptureViewController::chooseDestinationFolder() {
    // Opens at the desktop location, not at the folder currently shown.
    QFileDialog panel(this, localized(kPanelMessage), CaptureImageSaver::desktopLocation());
    panel.setObjectName(QStringLiteral("captureFolderPanel"));
    // Only a folder can hold the captures; the panel makes no new ones.
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setOption(QFileDialog::ReadOnly);
    panel.setLabelText(QFileDialog::Accept, localized(kPanelPrompt));
    if (OpenPanel::run(panel) != QDialog::Accepted)
        return;
    const QList<QUrl> urls = panel.selectedUrls();
    // Only the first selection is used; a URL that is not a local file is refused with an alert
    // and nothing is stored.
    if (urls.isEmpty() || !urls.first().isLocalFile()) {
        showAlert(QString::fromLatin1(kPathComponentError), QString::fromLatin1(kChooseAnotherDirectory));
        return;
    }
    storeDestinationBookmark(urls.first());
}

// Stored first, then shown, so saveCapture, which reads the bookmark rather than the field, writes
// where the field says.
void CaptureViewController::storeDestinationBookmark(const QUrl& url) {
    storeFolderBookmark(url, bookmarkKey());
    directoryURL = url;
    if (urlTextField)
        urlTextField->setText(url.toLocalFile());
}

std::optional<QUrl> CaptureViewController::resolveDestinationBookmark(const QByteArray& bookmark) {
    return resolveBookmark(bookmark, bookmarkKey());
}
