/*
 * Runs the settings screen: it fills the language menu, version text, update switch and card
 * capacity when the view loads, keeps the menu's choice until Confirm stores it, and shows or
 * hides the overlay used by the card downloads. The widget pointers copied in loadView are the
 * ones every later step reads, each checked for null before use. The card's capacity is read on a
 * separate thread and applied on the main thread only while the screen still exists. Closing, by
 * Escape or the Close button, cancels any running card work before the screen goes.
 */
#include "settings/SettingViewController.h"

#include "controls/AssetColor.h"
#include "controls/OrvoPopupBtnCell.h"
#include "controls/UpdateProgressView.h"
#include "controls/ViewLayer.h"
#include "platform/system/LogCategories.h"
#include "ui_SettingViewController.h"

#include "settings/CardPackages.h"
#include "settings/PackageUnpack.h"

#include "platform/system/Bookmark.h"
#include "platform/system/Bundle.h"
#include "platform/system/DetachedWork.h"
#include "platform/system/FileManager.h"
#include "platform/system/Http.h"
#include "platform/system/Localization.h"
#include "platform/system/MainQueue.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/Assets.h"
#include "platform/ui/showAlert.h"
#include "shared/DefaultsKeys.h"
#include "shared/PlayerState.h"

#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegion>

namespace {

void print(const QString& text) {
    platform::logLine(platform::lcSettings(), text);
}

QString key(const char* name) {
    return QString::fromLatin1(name);
}

// The language table: menu position, title, stored value.
struct LanguageRow {
    const char* title;
    const char* code;
};
// The array index is the menu position: viewDidLoad adds the titles in this order, so row i is
// menu item i.
constexpr LanguageRow kLanguages[] = {{"English", "en"}, {"한글", "ko"}, {"日本語", "ja"}};

// Quotes each entry and joins them, e.g. {"en", "ko"} gives ["en", "ko"]; used only for logging.
QString listText(const QStringList& list) {
    QStringList quoted;
    for (const QString& text : list)
        quoted.append(QLatin1Char('"') + text + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Sets the color only when it differs, so repeated layouts do not set the same color again; a null
// view is ignored.
void setLayerColor(QWidget* view, const QColor& color) {
    if (view && ViewLayer::backgroundColor(view) != color)
        ViewLayer::setBackgroundColor(view, color);
}

// Whether the address a download button goes to in the running interface is
// configured: the English download page outside Korean; in Korean the
// firmware version page (a card with model and version) or the firmware
// board, and the speed-camera package or, for the board's models, the board.
bool downloadServiceConfigured(bool firmware) {
    using namespace CardPackages;
    switch (routeForLanguages(interfaceLanguages())) {
    case Route::EnglishPage:
    case Route::MissingLanguage:
        return englishDownloadPageURL().has_value();
    case Route::Korean:
        break;
    case Route::Unsupported:
        return true; // the button only says why it does nothing
    }
    // A card counts only when both the model and the version are present and non-empty.
    const bool card = cardModel && !cardModel->isEmpty() && cardVersion && !cardVersion->isEmpty();
    if (firmware)
        return (card ? firmwareVersionPageURL() : koreanFirmwareBoardURL()).has_value();
    // With no card, or a model served by the board, the speed-camera button goes to the board
    // instead of the package.
    if (!card || speedCamBoardModels().contains(*cardModel))
        return koreanFirmwareBoardURL().has_value();
    return speedCamPackageURL().has_value();
}

// A download button whose service is not configured cannot be pressed, and says why.
void offerDownload(QWidget* button, bool configured) {
    if (!button)
        return;
    button->setEnabled(configured);
    button->setToolTip(configured ? QString() : localized("This service is not configured."));
}

} // namespace

SettingViewController::SettingViewController(QWidget* parent) : ViewController(parent) {}

// A card download still running when the screen goes is cancelled with it.
SettingViewController::~SettingViewController() = default;

// Builds the widgets and copies them into the public pointers; viewDidLoad and everything after it
// rely on these copies.
void SettingViewController::loadView() {
    ui = std::make_unique<Ui::SettingViewController>();
    ui->setupUi(this);
    ViewLayer::applyStoryboardLayers(this);
    volumeView = ui->volumeView;
    volumeTxt = ui->volumeTxt;
    volumeProgress = ui->volumeProgress;
    updateView = ui->updateView;
    languageMenu = ui->languageMenu;
    versionTxt = ui->versionTxt;
    autoView = ui->autoView;
    autoUpdateBox = ui->autoUpdateBox;
    updateProgress = ui->updateProgress;
    updateProgressView = ui->updateProgressView;
}

void SettingViewController::viewDidLoad() {
    if (languageMenu) {
        languageMenu->clear();
        for (const LanguageRow& row : kLanguages)
            languageMenu->addItem(QString::fromUtf8(row.title));
        languageMenu->setCurrentIndex(1);
        languageMenu->setProperty("contentTintColor", assetColor(QLatin1String(AssetName::kMenuTint)));
    }

    UserDefaults& defaults = UserDefaults::standard();
    const QString languagesKey = key(DefaultsKey::kAppleLanguages);
    const std::optional<QStringList> languages = defaults.stringArray(languagesKey);
    int selected = -1;
    // A match needs the stored list to be exactly one code, so ["ko", "en"] or an absent value
    // leaves selected at -1.
    for (int i = 0; languages && i < int(std::size(kLanguages)); ++i) {
        if (*languages == QStringList{QLatin1String(kLanguages[i].code)})
            selected = i;
    }
    if (selected < 0) {
        // Anything but one of the three single languages becomes English.
        print(QStringLiteral("nil currentLng err."));
        // The fallback is written to the defaults at once, so the next read sees ["en"].
        defaults.set(languagesKey, QStringList{QStringLiteral("en")});
        selected = 0;
        // Logs the written value only when a stored value existed and did not match.
        if (languages)
            print(listText(defaults.stringArray(languagesKey).value_or(QStringList())));
    }
    if (languageMenu)
        languageMenu->setCurrentIndex(selected);

    if (versionTxt)
        versionTxt->setText(
            localized("Player Version") + QLatin1Char(' ') +
            Bundle::objectForInfoDictionaryKey(QStringLiteral("CFBundleShortVersionString")).toString());

    showCardCapacity();

    if (const std::optional<bool> autoUpdate = defaults.boolean(key(DefaultsKey::kAutoUpdate));
        autoUpdate && autoUpdateBox)
        autoUpdateBox->setChecked(*autoUpdate);

    offerDownload(ui->firmUpdateBtn, downloadServiceConfigured(true));
    offerDownload(ui->speedUpdateBtn, downloadServiceConfigured(false));

    // The overlay starts hidden and fully transparent; the event filter keeps its mask in step
    // with its size.
    if (updateProgressView) {
        updateProgressView->hide();
        updateProgressView->setAlphaValue(0.0);
        ViewLayer::setBackgroundColor(updateProgressView, Qt::black);
        updateProgressView->installEventFilter(this);
    }
    if (updateProgress)
        updateProgress->hide();
}

void SettingViewController::viewDidLayout() {
    const QColor panel = assetColor(QLatin1String(AssetName::kTransparentBlack20));
    setLayerColor(volumeView, panel);
    setLayerColor(autoView, panel);
}

// Returning true marks Escape as handled once the screen has closed.
bool SettingViewController::cancelOperation() {
    // Also while a card download runs: it is cancelled and the card left clean.
    onCloseBtnTap();
    return true;
}

bool SettingViewController::eventFilter(QObject* watched, QEvent* event) {
    // The mask depends on the overlay's geometry, so it is rebuilt whenever the overlay is resized
    // or shown.
    if (watched == updateProgressView && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        updateOverlayMask();
    return ViewController::eventFilter(watched, event);
}

void SettingViewController::onLanguageMenuTap() {
    selectLanguage(languageMenu);
}

void SettingViewController::onConfirmBtnTap() {
    confirmSettings();
}

void SettingViewController::onFirmUpdateBtnTap() {
    updateFirmware();
}

void SettingViewController::onSpeedUpdateBtnTap() {
    updateSpeedCamData();
}

void SettingViewController::onCloseBtnTap() {
    // Leaves the stored language and update switch as they were.
    cancelCardWork();
    dismissViewController(this);
}

// Menu text matching no table title leaves the earlier choice, or none, unchanged.
void SettingViewController::selectLanguage(OrvoPopupBtnCell* menu) {
    if (!menu)
        return;
    const QString title = menu->currentText();
    for (const LanguageRow& row : kLanguages) {
        if (title == QString::fromUtf8(row.title)) {
            langunage = QStringList{QLatin1String(row.code)};
            return;
        }
    }
}

void SettingViewController::confirmSettings() {
    UserDefaults& defaults = UserDefaults::standard();
    // The switch is stored as 1 or 0 on every Confirm, even when the language stays the same; a
    // missing box stores 0.
    defaults.set(key(DefaultsKey::kAutoUpdate),
                 QVariant(int(autoUpdateBox && autoUpdateBox->isChecked() ? 1 : 0)));
    if (!langunage) {
        dismissViewController(this);
        return;
    }
    const QString languagesKey = key(DefaultsKey::kAppleLanguages);
    // Choosing the stored language again closes the screen without the restart notice.
    if (defaults.stringArray(languagesKey) == langunage) {
        dismissViewController(this);
        return;
    }
    defaults.set(languagesKey, *langunage);
    // Flushed before the notice, because the new language takes effect only at the next start.
    defaults.synchronize();
    // Nothing failed: the change is told as information.
    showNotice(QStringLiteral("The Language has changed."), QStringLiteral("Please restart Kavrin Player"));
    dismissViewController(this);
}

std::optional<QUrl> SettingViewController::resolveCardBookmark(const QByteArray& bookmark) {
    QString error;
    const std::optional<Bookmark::Resolution> resolved = Bookmark::resolve(bookmark, &error);
    if (!resolved) {
        print(error);
        return std::nullopt;
    }
    // A stale bookmark is remade and stored; if that fails, the stale one still resolves and is
    // used here.
    if (resolved->isStale) {
        print(QStringLiteral("bookmark is stable."));
        QString createError;
        if (const std::optional<QByteArray> fresh = Bookmark::create(resolved->url, &createError))
            UserDefaults::standard().set(key(DefaultsKey::kOrvoBookMark), *fresh);
        else
            print(createError);
    }
    // Only a folder whose last component equals cardModel is accepted, e.g. ".../X100" when
    // cardModel is "X100".
    if (!cardModel || FileManager::lastPathComponent(resolved->url) != *cardModel)
        return std::nullopt;
    return resolved->url;
}

void SettingViewController::showCardCapacity() {
    const std::optional<QByteArray> bookmark = UserDefaults::standard().data(key(DefaultsKey::kOrvoBookMark));
    // Without a stored bookmark the capacity text and bar keep their defaults.
    if (!bookmark)
        return;
    // The card is looked at on a thread of its own: one that no longer answers
    // leaves the screen usable, its capacity unknown. Only the main thread
    // touches `screen`; the thread only carries it.
    auto screen = std::make_shared<QPointer<SettingViewController>>(this);
    // The card may not answer, so resolving and asking the file system happen off the main thread;
    // only their results are sent back.
    DetachedWork::start([screen, data = *bookmark]() mutable {
        QString error;
        const std::optional<Bookmark::Resolution> resolved = Bookmark::resolve(data, &error);
        std::optional<QByteArray> fresh;
        QString freshError;
        if (resolved && resolved->isStale)
            fresh = Bookmark::create(resolved->url, &freshError);
        std::optional<FileManager::FileSystemAttributes> attributes;
        if (resolved)
            attributes = FileManager::attributesOfFileSystem(resolved->url.toLocalFile());
        // Handed on, not copied: the pointer is let go on the main thread.
        mainQueueAsync([screen = std::move(screen), resolved, error, fresh, freshError, attributes] {
            // A screen closed meanwhile has cleared the QPointer, and the results are dropped.
            if (*screen)
                (*screen)->showCardCapacity(resolved, error, fresh, freshError, attributes);
        });
    });
}

void SettingViewController::showCardCapacity(
    const std::optional<Bookmark::Resolution>& resolved, const QString& error,
    const std::optional<QByteArray>& fresh, const QString& freshError,
    const std::optional<FileManager::FileSystemAttributes>& attributes) {
    if (!resolved) {
        print(error);
        return;
    }
    if (resolved->isStale) {
        print(QStringLiteral("bookmark is stable."));
        if (fresh)
            UserDefaults::standard().set(key(DefaultsKey::kOrvoBookMark), *fresh);
        else
            print(freshError);
    }
    // Same folder check as resolveCardBookmark: another folder's capacity is not shown.
    if (!cardModel || FileManager::lastPathComponent(resolved->url) != *cardModel)
        return;
    // A size of zero or less would make the used fraction meaningless, so nothing is shown.
    if (!attributes || attributes->size <= 0)
        return;
    if (volumeTxt)
        volumeTxt->setText(CardPackages::capacityText(attributes->size, attributes->free));
    if (volumeProgress) {
        // Used space over total, e.g. size 32 and free 8 give 0.75; on a 0 to 100 bar that sets
        // 75.
        const double fraction =
            std::clamp((attributes->size - attributes->free) / attributes->size, 0.0, 1.0);
        volumeProgress->setValue(
            volumeProgress->minimum() +
            int(std::lround(fraction * (volumeProgress->maximum() - volumeProgress->minimum()))));
    }
}

void SettingViewController::showDownloadOverlay() {
    if (updateProgressView) {
        updateProgressView->show();
        updateProgressView->raise();
        // Partly transparent, so the screen stays visible under it.
        updateProgressView->setAlphaValue(0.3);
    }
    if (updateProgress) {
        // A range of 0 to 0 makes the bar a busy indicator until real progress arrives.
        updateProgress->setRange(0, 0);
        updateProgress->show();
    }
    // Leaves the Close button uncovered so a download can still be cancelled.
    updateOverlayMask();
}

void SettingViewController::showOverlayProgress(qint64 done, qint64 total) {
    if (!updateProgress)
        return;
    // An unknown or zero total switches back to the busy indicator and avoids dividing by zero.
    if (total <= 0) {
        updateProgress->setRange(0, 0);
        return;
    }
    constexpr int kSteps = 1000;
    updateProgress->setRange(0, kSteps);
    // Multiplying before dividing keeps the precision, e.g. done 3,000,000 of 12,000,000 gives 250
    // of 1000 steps.
    updateProgress->setValue(int(std::clamp<qint64>(done * kSteps / total, 0, kSteps)));
}

void SettingViewController::updateOverlayMask() {
    QWidget* close = ui ? ui->closeBtn : nullptr;
    // A hidden or missing Close button leaves nothing to cut out, so the overlay covers the whole
    // area.
    if (!updateProgressView || !close || !close->isVisible()) {
        if (updateProgressView)
            updateProgressView->clearMask();
        return;
    }
    // Both widgets are mapped to this screen and subtracted, which gives the button's rectangle in
    // the overlay's coordinates.
    const QRect button(close->mapTo(this, QPoint(0, 0)) - updateProgressView->mapTo(this, QPoint(0, 0)),
                       close->size());
    updateProgressView->setMask(QRegion(updateProgressView->rect()).subtracted(QRegion(button)));
}

bool SettingViewController::isCardWorkRunning() const {
    // The QPointers become null once their objects are deleted, so finished and deleted work both
    // count as not running.
    return (m_cardDownload && !m_cardDownload->isFinished()) || (m_cardUnpack && !m_cardUnpack->isFinished());
}

void SettingViewController::cancelCardWork() {
    // With nothing running, nothing is logged or hidden.
    if (!isCardWorkRunning())
        return;
    print(QStringLiteral("card download cancelled"));
    // A download removes its partial file at once; the unpacking is waited for.
    if (m_cardDownload)
        m_cardDownload->cancel();
    // A cancelled unpacking never calls its completion, so the overlay is hidden here rather than
    // in cardUnpackFinished.
    if (m_cardUnpack)
        m_cardUnpack->cancel();
    hideDownloadOverlay();
}

void SettingViewController::hideDownloadOverlay() {
    if (updateProgress) {
        // A range of 0 to 1 ends the busy indicator before the bar is hidden.
        updateProgress->setRange(0, 1);
        updateProgress->hide();
    }
    if (updateProgressView)
        updateProgressView->hide();
}
