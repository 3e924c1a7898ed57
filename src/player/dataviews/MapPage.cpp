/*
 * Turns GPS positions into script calls on the map's web page and keeps a copy of what the page
 * has been sent. `m_shown` (the route sent so far) and `lastAddPos` (the last single `addPos`
 * call) are that copy. `collectPosition` and `redrawMapTrack` update it and compare against it,
 * and `loadMapPage`, `delPos` and `showEmptyState` clear it. Single positions go through
 * `updateMapPosition`, and whole routes after a seek go through `redrawMapTrack`. Both gather
 * scripts into a list that `run` evaluates one by one. `showMapMessage` decides which of the web
 * view, the default picture and the two labels are visible.
 */
#include "player/dataviews/MapPage.h"

#include "shared/ServiceConfig.h"

#include "metadata/DistrictTable.h"
#include "metadata/PacketCache.h"
#include "metadata/nmeaToDegrees.h"
#include "platform/system/Bundle.h"
#include "platform/system/Localization.h"
#include "platform/system/LogCategories.h"
#include "platform/system/UserDefaults.h"
#include "platform/web/WebView.h"
#include "shared/DefaultsKeys.h"
#include "shared/PlayerState.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <string>

namespace {

// Page file names picked by `mapPageName`; the folder name sits between the server or bundle path
// and the page in `mapPageUrl`.
constexpr char kKoreanPage[] = "gps.html";
constexpr char kEnglishPage[] = "gps_eng.html";
constexpr char kJapanesePage[] = "gps_jpn.html";
constexpr char kPageFolder[] = "Kavrin";
// Passed to the web view's `load` with each page load.
constexpr double kLoadTimeoutSeconds = 60.0;

// The message lines (keys of "Localizable").
constexpr char kNoGpsFirst[] = "해당 영상에 GPS 정보가 없습니다.";
constexpr char kNoGpsSecond[] = "외장 GPS의 연결을 확인해 주세요.";
constexpr char kNoNetworkFirst[] = "지도를 표시할 수 없습니다.";
constexpr char kNoNetworkSecond[] = "인터넷 연결을 확인해 주세요.";

// Player-category log line, used for the language diagnostics in `loadMapPage`.
void printLine(const QString& text) {
    platform::logLine(platform::lcPlayer(), text);
}

// A stored value as the diagnostics show it: a list of texts as ["a", "b"].
QString describe(const QVariant& value) {
    // A string list holding ko and en prints as `["ko", "en"]`; any other kind of value falls back
    // to `QVariant::toString`.
    if (value.typeId() == QMetaType::QStringList || value.typeId() == QMetaType::QVariantList) {
        QStringList items;
        for (const QVariant& item : value.toList())
            items << QLatin1Char('"') + item.toString() + QLatin1Char('"');
        return QLatin1Char('[') + items.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    return value.toString();
}

// Null-tolerant, because every outlet is a `QPointer` that may be unset or already destroyed.
void setShown(QWidget* view, bool shown) {
    if (view)
        view->setVisible(shown);
}

// The sign rule of the direction codes: 1 keeps the sign, any other value negates.
float applyDirection(std::uint32_t code, float value) {
    // A latitude of 37.5 with code 1 stays 37.5; with code 0 or 2 it becomes -37.5.
    return code == 1 ? value : -value;
}

} // namespace

QString MapPage::mapPageName(const std::optional<QStringList>& languages) {
    // Only an exact one-element list matches, so a list holding ko then en, or an absent value,
    // gets the English page.
    if (languages == QStringList{QStringLiteral("ko")})
        return QString::fromLatin1(kKoreanPage);
    if (languages == QStringList{QStringLiteral("ja")})
        return QString::fromLatin1(kJapanesePage);
    return QString::fromLatin1(kEnglishPage);
}

QString MapPage::mapServer() {
    QString server = serviceAddress(QStringLiteral("mapServer"));
    if (server.isEmpty())
        return {};
    // Strict parsing plus the scheme and host checks reject relative paths, bare host names and
    // non-web schemes before any page is built from the value.
    const QUrl url(server, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        qCWarning(platform::lcPlayer,
                  "config.json: mapServer \"%s\" is not an http address; the bundled map pages are used",
                  server.toUtf8().constData());
        return {};
    }
    // All trailing slashes go, so the `'/'` added in `mapPageUrl` never produces a double slash.
    while (server.endsWith(QLatin1Char('/')))
        server.chop(1);
    return server;
}

QUrl MapPage::mapPageUrl(const QString& page) {
    const QString server = mapServer();
    if (!server.isEmpty())
        return QUrl(server + QLatin1Char('/') + QLatin1String(kPageFolder) + QLatin1Char('/') + page);
    const QDir folder(Bundle::resourcePath() + QStringLiteral("/map/") + QLatin1String(kPageFolder));
    return QUrl::fromLocalFile(folder.absoluteFilePath(page));
}

QString MapPage::floatText(float value) {
    char buffer[48];
    // `std::to_chars` with no precision writes the shortest text that reads back as the same
    // float, so 37.5f becomes "37.5" and not a 9-digit expansion.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc())
        return QString::number(static_cast<double>(value), 'g', 9);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

bool MapPage::isOnGlobe(float lat, float lng) {
    // A damaged file can hold a finite but absurd coordinate; the page's map library never
    // returns from one, and grows without bound meanwhile.
    return std::isfinite(lat) && std::isfinite(lng) && std::fabs(lat) <= 90.0f && std::fabs(lng) <= 180.0f;
}

std::optional<QString> MapPage::addPosScript(float lat, float lng) {
    if (!isOnGlobe(lat, lng))
        return std::nullopt;
    // For 37.5f and 127.0f this yields `addPos(37.5, 127)`; off-globe input yields no script at
    // all.
    return QStringLiteral("addPos(") + floatText(lat) + QStringLiteral(", ") + floatText(lng) +
           QLatin1Char(')');
}

bool MapPage::Position::operator==(const Position& other) const {
    // Bit equality means 0.0f and -0.0f differ, matching their different texts ("0" versus "-0"),
    // and a NaN equals an identical NaN.
    return std::bit_cast<std::uint32_t>(lat) == std::bit_cast<std::uint32_t>(other.lat) &&
           std::bit_cast<std::uint32_t>(lng) == std::bit_cast<std::uint32_t>(other.lng);
}

QString MapPage::addPosListScript(qsizetype keep, const Position* begin, const Position* end) {
    // Written straight into one buffer: a whole hour's route is a hundred thousand positions.
    std::string script = "addPosList(" + std::to_string(keep) + ", [";
    // Roughly 24 characters per pair, for example `[37.56654,126.97797],` is 21, so one
    // reservation usually covers the whole route.
    script.reserve(script.size() + static_cast<std::size_t>(end - begin) * 24 + 2);
    char number[48];
    const auto append = [&](float value) {
        const std::to_chars_result written = std::to_chars(number, number + sizeof number, value);
        script.append(number, written.ec == std::errc() ? written.ptr : number);
    };
    for (const Position* p = begin; p != end; ++p) {
        // The first pair has no leading comma; every later one does.
        script += p == begin ? "[" : ",[";
        append(p->lat);
        script += ',';
        append(p->lng);
        script += ']';
    }
    script += "])";
    // The output holds only ASCII digits, signs, dots, brackets and commas, so Latin-1 conversion
    // is exact.
    return QString::fromLatin1(script.data(), static_cast<qsizetype>(script.size()));
}

QString MapPage::districtScript(const QString& name) {
    return QStringLiteral("setAdminDistrictName(") + WebView::javaScriptStringLiteral(name) +
           QLatin1Char(')');
}

bool MapPage::isKoreanInterface() {
    // The global qualifier calls the free function of the same name; without it this member would
    // call itself.
    return ::isKoreanInterface();
}

void MapPage::loadMapPage(bool withGps) {
    // With the network down, only the message shows; `showMapMessage` then also empties the route
    // through `delPos`.
    if (!isNetworkConnected.load()) {
        showMapMessage(false, false, false);
        return;
    }
    UserDefaults& defaults = UserDefaults::standard();
    const QString key = QString::fromLatin1(DefaultsKey::kAppleLanguages);
    // The page of the running interface, not of a language chosen since the start.
    const std::optional<QStringList> languages = interfaceLanguages();
    if (!languages) {
        printLine(QStringLiteral("nil currentLng err."));
        // An absent language list is replaced in the stored defaults by English; this load still
        // uses the English page because `languages` stays empty.
        defaults.set(key, QStringList{QStringLiteral("en")});
    } else if (*languages != QStringList{QStringLiteral("en")} &&
               *languages != QStringList{QStringLiteral("ko")} &&
               *languages != QStringList{QStringLiteral("ja")}) {
        printLine(QStringLiteral("currentLng err."));
        // An unexpected list is only logged, and `mapPageName` falls back to the English page.
        printLine(describe(defaults.object(key)));
    }
    const QUrl url = mapPageUrl(mapPageName(languages));

    // Claims a position, so the web view shows whenever `withGps` holds; otherwise the picture and
    // the no-GPS lines cover the loading page.
    showMapMessage(true, withGps, isNetworkConnected.load());
    if (m_outlets.mapWebView)
        m_outlets.mapWebView->load(url, kLoadTimeoutSeconds);
    // A new page holds no route: its first position is sent even when it repeats the last.
    lastAddPos.clear();
    m_shown.clear();
}

void MapPage::showMapMessage(bool hasPosition, bool showMap, bool connected) {
    QLabel* first = m_outlets.mapFirstLabel;
    QLabel* second = m_outlets.mapSecondLabel;
    if (connected) {
        // For example, a position without `showMap` shows the picture with the no-GPS lines, and a
        // position with `showMap` shows the map with no lines.
        const bool mapShown = hasPosition && showMap;
        setShown(m_outlets.mapWebView, mapShown);
        setShown(m_outlets.mapDefaultImg, !mapShown);
        if (first)
            first->setText(localized(kNoGpsFirst));
        if (second)
            second->setText(localized(kNoGpsSecond));
        setShown(first, !showMap);
        setShown(second, !showMap);
        return;
    }
    setShown(m_outlets.mapWebView, false);
    setShown(m_outlets.mapDefaultImg, true);
    setShown(first, true);
    setShown(second, true);
    if (first)
        first->setText(localized(kNoNetworkFirst));
    if (second)
        second->setText(localized(kNoNetworkSecond));
    // A disconnected page cannot keep a route in step, so the copy is cleared along with the
    // page's route.
    delPos();
}

void MapPage::showEmptyState() {
    setShown(m_outlets.mapWebView, false);
    setShown(m_outlets.mapDefaultImg, true);
    setShown(m_outlets.mapFirstLabel, false);
    setShown(m_outlets.mapSecondLabel, false);
    delPos();
}

void MapPage::delPos() {
    run({QStringLiteral("delPos()")});
    // The route is empty: the next position is sent whatever it is.
    lastAddPos.clear();
    m_shown.clear();
}

void MapPage::updateMapPosition(std::uint32_t dirLat, std::uint32_t dirLng, float lat, float lng) {
    lat = applyDirection(dirLat, lat);
    lng = applyDirection(dirLng, lng);
    // A value still outside degree range after the sign is applied is taken as an NMEA coordinate,
    // such as 3733.99, and converted.
    if (lat < -90.0f || lat > 90.0f)
        lat = nmeaToDegrees(lat);
    if (lng < -180.0f || lng > 180.0f)
        lng = nmeaToDegrees(lng);
    QStringList scripts;
    // The district script is queued before the position, so the page receives the name first; both
    // run in one `run` call.
    collectDistrict(lat, lng, scripts);
    collectPosition(lat, lng, scripts);
    run(scripts);
}

void MapPage::redrawMapTrack(qint64 index) {
    if (!currentRecording)
        return;
    const std::optional<orvoPacketModel> model = packetModelForURL(currentRecording->url);
    // `index` may equal the packet count: the whole route is drawn, but no packet supplies a
    // district.
    if (!model || index < 0 || index > model->packet.size())
        return;

    const auto degrees = [](const OrvoVideoPacket& packet) -> std::optional<Position> {
        if (!packet.gps_latitude || !packet.gps_longitude)
            return std::nullopt;
        float lat = applyDirection(packet.gps_dir_lati, *packet.gps_latitude);
        float lng = applyDirection(packet.gps_dir_longi, *packet.gps_longitude);
        if (!(lat > -90.0f && lat < 90.0f))
            lat = nmeaToDegrees(lat);
        if (!(lng > -180.0f && lng < 180.0f))
            lng = nmeaToDegrees(lng);
        return Position{lat, lng};
    };
    // The route as the page is to hold it: each position once, none off the globe.
    const qsizetype last = std::min<qsizetype>(index, model->packet.size() - 1);
    std::vector<Position> route;
    route.reserve(static_cast<std::size_t>(last + 1));
    for (qsizetype i = 0; i <= last; ++i) {
        const std::optional<Position> p = degrees(model->packet[i]);
        // Consecutive duplicates collapse, so a parked car adds one point, and positions without
        // GPS or off the globe leave gaps.
        if (p && isOnGlobe(p->lat, p->lng) && (route.empty() || !(route.back() == *p)))
            route.push_back(*p);
    }

    // Only what differs from the route the page holds.
    std::size_t keep = 0;
    // `keep` is the length of the common prefix. A shown route of 5 points against a new route
    // whose first 3 match gives `addPosList(3, [])`, which drops the last 2.
    while (keep < m_shown.size() && keep < route.size() && m_shown[keep] == route[keep])
        ++keep;
    QStringList scripts;
    // Identical routes send nothing, so repeating the same seek costs no script.
    if (keep != m_shown.size() || keep != route.size())
        scripts << addPosListScript(static_cast<qsizetype>(keep), route.data() + keep,
                                    route.data() + route.size());
    if (index < model->packet.size())
        if (const std::optional<Position> p = degrees(model->packet[index]))
            collectDistrict(p->lat, p->lng, scripts);
    m_shown = std::move(route);
    // The back of `m_shown` passed `isOnGlobe` when the route was built, so `addPosScript` is
    // certain to return a value here.
    lastAddPos = m_shown.empty() ? QString() : *addPosScript(m_shown.back().lat, m_shown.back().lng);
    run(scripts);
}

void MapPage::collectDistrict(float lat, float lng, QStringList& scripts) const {
    // No place on earth is nearest to a position that is none.
    if (!isOnGlobe(lat, lng))
        return;
    const std::optional<QString> name = nearestDistrictName(lat, lng);
    // The name is looked up for every interface but sent to the page only with the Korean one.
    if (name && isKoreanInterface())
        scripts << districtScript(*name);
}

void MapPage::collectPosition(float lat, float lng, QStringList& scripts) {
    const std::optional<QString> text = addPosScript(lat, lng);
    // Repeats are compared as script text, which is the same test as the bit-exact `Position`
    // equality.
    if (!text || *text == lastAddPos)
        return;
    scripts << *text;
    lastAddPos = *text;
    // Keeps `m_shown` equal to what the page holds, so the next `redrawMapTrack` sends only the
    // difference.
    m_shown.push_back({lat, lng});
}

void MapPage::run(const QStringList& scripts) const {
    // Without a web view the scripts are dropped, while `lastAddPos` and `m_shown` keep whatever
    // the callers already set.
    if (!m_outlets.mapWebView)
        return;
    // One evaluation per call: a call that fails in the page loses only itself.
    for (const QString& script : scripts)
        m_outlets.mapWebView->evaluateJavaScript(script);
}
