/*
 * Builds the help screen and the rules it shows: loadView sets up the form, binds the outlets and
 * fills in the speed keys, viewDidLayout paints the backgrounds again on each layout pass, and the
 * confirm button dismisses the screen.
 */
#include "player/window/HelpViewController.h"

#include "controls/AssetColor.h"
#include "controls/ViewLayer.h"
#include "shared/PlaySettings.h"
#include "ui_HelpViewController.h"

#include "platform/system/Localization.h"

HelpViewController::HelpViewController(QWidget* parent) : ViewController(parent) {}

HelpViewController::~HelpViewController() = default;

void HelpViewController::loadView() {
    ui = std::make_unique<Ui::HelpViewController>();
    ui->setupUi(this);
    ViewLayer::applyStoryboardLayers(this);
    backgroundView = ui->backgroundView;
    stackView = ui->stackView;
    seperator = ui->seperator;
    leftView = ui->leftView;
    rightView = ui->rightView;
    // The speed-key row takes its text from PlaySettings, so it names the keys the speed settings
    // use.
    ui->keyboardKey4->setText(PlaySettings::speedKeysText());
    // The district search exists only in the Korean interface, the one that names districts.
    const bool search = isKoreanInterface();
    ui->mouseKey4->setVisible(search);
    ui->mouseText4->setVisible(search);
}

void HelpViewController::viewDidLayout() {
    // These colours are set on every layout pass, not once at load.
    ViewLayer::setBackgroundColor(backgroundView, assetColor(QStringLiteral("TransparentBlack_20")));
    ViewLayer::setBackgroundColor(seperator, Qt::black);
}

void HelpViewController::onConfirmBtnTap() {
    dismissViewController(this);
}
