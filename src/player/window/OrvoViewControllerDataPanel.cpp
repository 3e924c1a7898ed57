// The window player's data panel, charts and map page: thin entries onto
// DataPanel and MapPage, which hold the logic.

#include "player/window/OrvoViewController.h"

#include "controls/AssetColor.h"
#include "controls/CustomButton.h"
#include "controls/DefaultButtonStyle.h"
#include "controls/DefaultImgBtnCell.h"
#include "controls/ViewLayer.h"
#include "player/dataviews/DataPanel.h"
#include "player/dataviews/MapPage.h"
#include "player/dataviews/OrvoGraphChartView.h"
#include "player/dataviews/OrvoLineChartView.h"
#include "shared/PlayerState.h"
#include "ui_OrvoViewController.h"

#include "platform/system/Localization.h"
#include "platform/ui/Assets.h"

#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/web/WebView.h"

// Created on first use and kept; dataPanel() hands this same page to DataPanel when it builds it.
MapPage& OrvoViewController::mapPage() {
    if (!m_mapPage)
        m_mapPage = std::make_shared<MapPage>();
    // The outlets are read at each use: they exist only once the view has loaded.
    m_mapPage->setOutlets({mapWebView, mapDefaultImg.data(), mapFirstLabel, mapSecondLabel});
    // The reference points into m_mapPage and stays valid while that shared_ptr is not replaced.
    return *m_mapPage;
}

// Each call refreshes the outlets. The DataPanel is built once, with the map page, and afterwards
// only receives new outlets, so every data-panel entry point below goes through here.
DataPanel& OrvoViewController::dataPanel() {
    // The chart marker is placed from the marker view's bounds, also while the
    // view is hidden: keep it laid out over the charts when hidden.
    if (chartIntervalView && !chartIntervalView->sizePolicy().retainSizeWhenHidden()) {
        QSizePolicy policy = chartIntervalView->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        chartIntervalView->setSizePolicy(policy);
    }
    DataPanel::Outlets outlets;
    outlets.chartIntervalView = chartIntervalView;
    // Lambdas let DataPanel ask for the constraints and the current time at the moment of use
    // instead of keeping a snapshot; they capture this.
    outlets.chartIntervalConstraints = [this] { return chartIntervalConstraints(); };
    outlets.videoSlider = videoSlider.data();
    outlets.motionXText = motionXText;
    outlets.motionYText = motionYText;
    outlets.motionZText = motionZText;
    outlets.meterValueText = meterValueText;
    outlets.meterImg = meterImg.data();
    outlets.gpsOnOffImg = gpsOnOffImg.data();
    outlets.gpsOnOffText = gpsOnOffText;
    outlets.currentItemTime = [this] { return orvoPlayerItemTime(); };
    // mapPage() runs before the DataPanel is built, so the page exists and has current outlets
    // when it is passed in.
    MapPage& map = mapPage();
    if (!m_dataPanel)
        m_dataPanel = std::make_shared<DataPanel>(outlets, map);
    else
        m_dataPanel->setOutlets(outlets);
    return *m_dataPanel;
}

// Returns empty when there is no player or no current item, so callers can tell "no time" apart
// from time zero.
std::optional<MediaTime> OrvoViewController::orvoPlayerItemTime() const {
    if (!orvoPlayer)
        return std::nullopt;
    const std::shared_ptr<PlayerItem> item = orvoPlayer->currentItem();
    if (!item)
        return std::nullopt;
    return item->currentTime();
}

QList<LayoutConstraint> OrvoViewController::chartIntervalConstraints() const {
    // The list stays empty until the ui has both the leading constraint and its layout; otherwise
    // it holds one constraint named chartIntervalLeading.
    if (!ui || !ui->chartIntervalLeading || !ui->chartIntervalLayout)
        return {};
    return {LayoutConstraint(QStringLiteral("chartIntervalLeading"), ui->chartIntervalLeading,
                             ui->chartIntervalLayout)};
}

void OrvoViewController::loadMapPage(bool withGps) {
    mapPage().loadMapPage(withGps);
}

void OrvoViewController::showMapMessage(bool hasPosition, bool showMap, bool connected) {
    mapPage().showMapMessage(hasPosition, showMap, connected);
}

void OrvoViewController::updateMapPosition(std::uint32_t dirLat, std::uint32_t dirLng, float lat, float lng) {
    mapPage().updateMapPosition(dirLat, dirLng, lat, lng);
}

void OrvoViewController::redrawMapTrack(qint64 index) {
    mapPage().redrawMapTrack(index);
}

void OrvoViewController::updateDataPanel(bool replay) {
    dataPanel().updateDataPanel(replay);
}

void OrvoViewController::clearDataPanelTexts() {
    dataPanel().showEmpty();
}

void OrvoViewController::updateChartIntervalPosition(LayoutConstraint& constraint) {
    dataPanel().updateChartIntervalPosition(constraint);
}

void OrvoViewController::onMotionBtnTap() {
    // dataPanelIndex is 0 for the motion panel and 1 for the speed panel, and the tapped panel's
    // button is activated.
    dataPanelIndex = 0;
    showDataPanel(false, true);
}

void OrvoViewController::onSpeedBtnTap() {
    dataPanelIndex = 1;
    showDataPanel(true, true);
}

// Both charts get the same packet model; passing nullopt clears both.
void OrvoViewController::setChartPackets(const std::optional<orvoPacketModel>& model) {
    if (motionChartView)
        motionChartView->orvoPacket = model;
    if (speedChartView)
        speedChartView->orvoPacket = model;
}

void OrvoViewController::clearDataPanel() {
    if (motionChartView) {
        motionChartView->orvoPacket.reset();
        // Each chart is redrawn with its own bounds right after its packets are dropped, so the
        // empty chart shows at once.
        motionChartView->drawChart(QRectF(motionChartView->rect()));
        motionChartView->update();
    }
    if (speedChartView) {
        speedChartView->orvoPacket.reset();
        speedChartView->drawChart(QRectF(speedChartView->rect()));
        speedChartView->update();
    }
    // The marker goes back to the left edge.
    for (LayoutConstraint& constraint : chartIntervalConstraints())
        if (constraint.identifier() == QLatin1String("chartIntervalLeading") && chartIntervalView)
            constraint.setConstant(chartIntervalView->rect().x());
    // The texts are emptied through DataPanel, then the map, GPS indicator and meter are set to
    // their empty pictures and text.
    clearDataPanelTexts();
    // Nothing is loaded: no recording lacks GPS, so the map says nothing about it.
    mapPage().showEmptyState();
    if (gpsOnOffImg)
        gpsOnOffImg->setImageName(QStringLiteral("img_gps_off"));
    if (gpsOnOffText)
        gpsOnOffText->setText(localized("GPS Off"));
    if (meterImg)
        meterImg->setImageName(QStringLiteral("speed_graph_0"));
}

// speed chooses which panel is shown. The shown panel's button gets activate and the key colour,
// the other gets the default background, and both titles are localized again on each call.
void OrvoViewController::showDataPanel(bool speed, bool activate) {
    const QColor keyColor = assetColor(QLatin1String(AssetName::kKeyColor));
    if (speed) {
        if (motionView)
            motionView->hide();
        if (speedView)
            speedView->show();
        if (speedBtn) {
            speedBtn->setIsActivated(activate);
            ViewLayer::setBackgroundColor(speedBtn, keyColor);
        }
        applyDefaultButtonBackground(motionBtn);
    } else {
        if (speedView)
            speedView->hide();
        if (motionView)
            motionView->show();
        if (motionBtn) {
            motionBtn->setIsActivated(activate);
            ViewLayer::setBackgroundColor(motionBtn, keyColor);
        }
        applyDefaultButtonBackground(speedBtn);
    }
    if (motionBtn)
        motionBtn->setText(localized("충격센서"));
    if (speedBtn)
        speedBtn->setText(localized("속도"));
}
