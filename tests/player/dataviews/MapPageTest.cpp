// The map page: which page loads, what is sent to it and when, first as the
// texts sent and then in a real browser engine with the bundled pages, driven
// tick by tick with the metadata of a generated recording.

#include "common/SmallRecording.h"
#include "common/WebViewTestSupport.h"

#include "controls/BarSliderCell.h"
#include "controls/DefaultImgBtnCell.h"
#include "player/dataviews/DataPanel.h"
#include "player/dataviews/MapPage.h"
#include "shared/PlayerState.h"

#include "metadata/DistrictTable.h"
#include "metadata/FFmpeg.h"
#include "metadata/PacketCache.h"
#include "platform/system/Bundle.h"
#include "platform/system/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// The user defaults key whose language list decides which map page is loaded.
const QString kLanguages = QStringLiteral("AppleLanguages");

void setLanguages(const QVariant& value) {
    UserDefaults::standard().set(kLanguages, value);
}

// The two numbers of an "addPos(lat, lng)" text.
std::pair<double, double> addPosNumbers(const QString& text) {
    // The pattern needs the exact "addPos(" prefix and a comma followed by one space; a text of
    // any other shape fails the expectation and yields two zeros.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^addPos\\(([^,]+), ([^)]+)\\)$")).match(text);
    EXPECT_TRUE(m.hasMatch()) << text.toStdString();
    return {m.captured(1).toDouble(), m.captured(2).toDouble()};
}

// Runs `body` with the resources folder switched to `dir`.
template <typename Body> void withResources(const QString& dir, Body body) {
    // Both the old value and whether it was set at all are kept, so a variable that was unset is
    // unset again afterwards rather than left empty.
    const QByteArray old = qgetenv("KAVRIN_RESOURCES_DIR");
    const bool had = qEnvironmentVariableIsSet("KAVRIN_RESOURCES_DIR");
    qputenv("KAVRIN_RESOURCES_DIR", dir.toLocal8Bit());
    body();
    if (had)
        qputenv("KAVRIN_RESOURCES_DIR", old);
    else
        qunsetenv("KAVRIN_RESOURCES_DIR");
}

// Truncate replaces the configuration written for the previous case, since the loop below rewrites
// it for each one.
void writeConfig(const QString& dir, const QByteArray& json) {
    QFile file(dir + QStringLiteral("/config.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(json);
}

} // namespace

// In these cases only a list of exactly "ko" gives the Korean page and exactly "ja" the Japanese
// one; a region suffix, two languages in either order, an empty list or no list gives the English
// page.
TEST(MapPageRules, PageIsChosenByTheWholeLanguageList) {
    const struct {
        std::optional<QStringList> languages;
        const char* page;
    } cases[] = {
        {QStringList{"ko"}, "gps.html"},           {QStringList{"en"}, "gps_eng.html"},
        {QStringList{"ja"}, "gps_jpn.html"},       {QStringList{"en", "ko"}, "gps_eng.html"},
        {QStringList{"ko", "en"}, "gps_eng.html"}, {QStringList{"ko-KR"}, "gps_eng.html"},
        {QStringList{}, "gps_eng.html"},           {std::nullopt, "gps_eng.html"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MapPage::mapPageName(c.languages), QString::fromLatin1(c.page))
            << (c.languages ? c.languages->join(',').toStdString() : "none");
}

TEST(MapPageRules, PositionTextsAreShortestFloatsAndNeverNonFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Floats are written as their shortest text, so 126.978f prints as 126.978 rather than the
    // longer double expansion, and zero prints as 0.
    EXPECT_EQ(MapPage::addPosScript(37.5665f, 126.978f), "addPos(37.5665, 126.978)");
    EXPECT_EQ(MapPage::addPosScript(-33.8688f, 151.2093f), "addPos(-33.8688, 151.2093)");
    EXPECT_EQ(MapPage::addPosScript(0.0f, 0.0f), "addPos(0, 0)");
    // A non-finite value in either coordinate gives no script at all.
    EXPECT_EQ(MapPage::addPosScript(nan, 127.0f), std::nullopt);
    EXPECT_EQ(MapPage::addPosScript(37.0f, -inf), std::nullopt);
    // Every text reads back as the same float.
    for (const float v : {0.1f, 1.0f / 3.0f, 37.566498f, 126.97799f, 1e-7f, 3.4e38f})
        EXPECT_EQ(MapPage::floatText(v).toFloat(), v);
    // The single quote in the name is escaped with a backslash so it cannot end the quoted
    // argument.
    EXPECT_EQ(MapPage::districtScript(QStringLiteral("a'b")), "setAdminDistrictName('a\\'b')");
}

TEST(MapPageRules, PositionsAreConvertedAndRepeatsAreNotSentAgain) {
    // The network flag is global, so each test sets it before using a page.
    isNetworkConnected = true;
    MapPage map;
    // NMEA values become degrees.
    map.updateMapPosition(1, 1, 3733.99f, 12658.68f);
    auto [lat, lng] = addPosNumbers(map.lastAddPos);
    EXPECT_NEAR(lat, 37.566, 0.001);
    EXPECT_NEAR(lng, 126.978, 0.001);
    // A direction code other than 1 negates, before the conversion.
    map.updateMapPosition(0, 1, 3733.99f, 12658.68f);
    std::tie(lat, lng) = addPosNumbers(map.lastAddPos);
    EXPECT_NEAR(lat, -37.566, 0.001);
    EXPECT_NEAR(lng, 126.978, 0.001);
    // 37.5 and 127 already lie within degree range and are sent unconverted, with longitude code 2
    // making 127 negative.
    map.updateMapPosition(1, 2, 37.5f, 127.0f);
    EXPECT_EQ(map.lastAddPos, "addPos(37.5, -127)");
    // Degrees on the range's edge stay; beyond it they are NMEA.
    map.updateMapPosition(1, 1, 90.0f, 180.0f);
    EXPECT_EQ(map.lastAddPos, "addPos(90, 180)");
    // A coordinate that is not a number is not sent (the last text stays).
    map.updateMapPosition(1, 1, std::numeric_limits<float>::quiet_NaN(), 127.0f);
    EXPECT_EQ(map.lastAddPos, "addPos(90, 180)");
}

TEST(MapPageRules, PositionsOffTheGlobeAreNotSent) {
    isNetworkConnected = true;
    const QString before = QStringLiteral("addPos(1, 2)");
    const struct {
        const char* what;
        std::uint32_t dirLat, dirLng;
        float lat, lng;
        const char* sent; // empty: nothing sent
    } cases[] = {
        {"a huge longitude", 1, 1, 37.5f, 1e16f, ""},
        {"a huge latitude", 1, 1, 1e16f, 127.0f, ""},
        {"a huge negated latitude", 0, 1, 1e16f, 127.0f, ""},
        {"the largest floats", 1, 1, 3.4e38f, -3.4e38f, ""},
        {"NMEA beyond the pole", 1, 1, 9100.0f, 127.0f, ""},
        {"NMEA beyond the date line", 1, 1, 37.5f, 18100.0f, ""},
        {"NMEA on the pole", 1, 1, 9000.0f, 127.0f, "addPos(90, 127)"},
        {"degrees", 1, 2, 37.5f, 127.0f, "addPos(37.5, -127)"},
    };
    // Each case starts from a fresh page holding a known last text, so an unchanged text means
    // nothing was sent.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MapPage map;
        map.lastAddPos = before;
        map.updateMapPosition(c.dirLat, c.dirLng, c.lat, c.lng);
        EXPECT_EQ(map.lastAddPos, *c.sent ? QString::fromLatin1(c.sent) : before);
    }
    // addPosScript itself rejects latitudes beyond ±90 and longitudes beyond ±180 but keeps the
    // edges.
    EXPECT_EQ(MapPage::addPosScript(90.5f, 0.0f), std::nullopt);
    EXPECT_EQ(MapPage::addPosScript(0.0f, -180.5f), std::nullopt);
    EXPECT_EQ(MapPage::addPosScript(-90.0f, -180.0f), "addPos(-90, -180)");

    // An emptied route or a new page takes its first position whatever the last one was.
    MapPage map;
    map.updateMapPosition(1, 1, 37.5f, 127.0f);
    map.delPos();
    EXPECT_TRUE(map.lastAddPos.isEmpty());
    map.updateMapPosition(1, 1, 37.5f, 127.0f);
    map.loadMapPage(true);
    EXPECT_TRUE(map.lastAddPos.isEmpty());
}

TEST(MapPageRules, MapServerComesFromTheConfiguration) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only an http or https address gives a server URL, with no doubled slash after a trailing
    // one; an empty value, another scheme, a non-address, a number or broken JSON falls back to
    // the bundled page under map/Kavrin.
    const struct {
        QByteArray json;
        const char* url; // empty: the bundled page
    } cases[] = {
        {R"({"mapServer": ""})", ""},
        {R"({"mapServer": "http://127.0.0.1:8123"})", "http://127.0.0.1:8123/Kavrin/gps.html"},
        {R"({"mapServer": "https://maps.example.org/"})", "https://maps.example.org/Kavrin/gps.html"},
        {R"({"mapServer": "ftp://maps.example.org"})", ""},
        {R"({"mapServer": "not an address"})", ""},
        {R"({"mapServer": 5})", ""},
        {"{broken", ""},
    };
    for (const auto& c : cases) {
        writeConfig(dir.path(), c.json);
        withResources(dir.path(), [&] {
            const QUrl url = MapPage::mapPageUrl(QStringLiteral("gps.html"));
            if (*c.url) {
                EXPECT_EQ(url.toString(), QString::fromLatin1(c.url)) << c.json.toStdString();
            } else {
                EXPECT_TRUE(url.isLocalFile()) << c.json.toStdString();
                EXPECT_EQ(url.toLocalFile(),
                          QDir(dir.path()).filePath(QStringLiteral("map/Kavrin/gps.html")));
            }
        });
    }
    // The shipped configuration loads the bundled pages, which exist.
    const QUrl shipped = MapPage::mapPageUrl(QStringLiteral("gps_jpn.html"));
    ASSERT_TRUE(shipped.isLocalFile());
    EXPECT_TRUE(QFile::exists(shipped.toLocalFile()));
}

TEST(MapPageRules, LoadingReportsUnusableLanguageListsAndRespectsTheNetwork) {
    QLabel first, second;
    DefaultImgBtnCell placeholder;
    WebView view;
    // The outlets are the web view, the placeholder shown in its place, and two labels for the
    // messages.
    MapPage map({&view, &placeholder, &first, &second});
    // The view is not loaded in this test: the network is down first.
    isNetworkConnected = false;
    map.loadMapPage(true);
    EXPECT_TRUE(view.url().isEmpty());
    EXPECT_TRUE(view.isHidden());
    EXPECT_FALSE(placeholder.isHidden());
    EXPECT_EQ(first.text(), QString::fromUtf8("지도를 표시할 수 없습니다."));
    EXPECT_EQ(second.text(), QString::fromUtf8("인터넷 연결을 확인해 주세요."));

    // Without a web view the language rules still apply.
    isNetworkConnected = true;
    // A page with a null web view still applies the language rules; a stored value that is not a
    // list prints one error line and is replaced with the list holding only "en".
    MapPage headless({nullptr, &placeholder, &first, &second});
    setLanguages(5);
    testing::internal::CaptureStdout();
    headless.loadMapPage(true);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "nil currentLng err.\n");
    EXPECT_EQ(UserDefaults::standard().stringArray(kLanguages), QStringList{"en"});

    // A list of two languages prints an error line followed by the list itself.
    setLanguages(QStringList{"en", "ko"});
    testing::internal::CaptureStdout();
    headless.loadMapPage(false);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "currentLng err.\n[\"en\", \"ko\"]\n");
    // Connected without GPS: the "no GPS" lines over the placeholder.
    EXPECT_FALSE(first.isHidden());
    EXPECT_FALSE(placeholder.isHidden());
    EXPECT_EQ(first.text(), QString::fromUtf8("해당 영상에 GPS 정보가 없습니다."));
    EXPECT_EQ(second.text(), QString::fromUtf8("외장 GPS의 연결을 확인해 주세요."));
    // Restores the English-only list the other tests expect.
    setLanguages(QStringList{"en"});
}

TEST(MapPageRules, RedrawOutsideThePacketsDoesNothing) {
    packetCache.clear();
    const QString path = QStringLiteral("/recordings/redraw.mp4");
    OrvoVideoPacket p;
    p.gps_latitude = 37.5f;
    p.gps_longitude = 127.0f;
    // Two packets, so the indexes that redraw are 0 to 2, counting the index one past the end.
    packetCache.append(orvoPacketModel{path, {p, p}});
    currentRecording = orvoTableModel{QUrl::fromLocalFile(path), {}};
    MapPage map;
    // A negative index and one beyond one past the end leave the page untouched.
    map.redrawMapTrack(-1);
    map.redrawMapTrack(3);
    EXPECT_TRUE(map.lastAddPos.isEmpty());
    map.redrawMapTrack(2); // one past the last packet: the whole route
    EXPECT_EQ(map.lastAddPos, "addPos(37.5, 127)");
    currentRecording.reset();
    packetCache.clear();
}

namespace {

// A map server for the tests: serves the files of a folder over HTTP on 127.0.0.1.
class MapServer : public QObject {
public:
    // Each accepted socket is parented to the server, so it is deleted with it, and it is served
    // each time more data arrives.
    explicit MapServer(const QString& root) : m_root(root) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
        // Listens on a port the system picks on the loopback address; address() reads that port
        // back.
        m_server.listen(QHostAddress::LocalHost);
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }
    QStringList requests;

private:
    // Data is buffered per socket until the blank line ending the headers arrives, since a request
    // can come in over several reads.
    void serve(QTcpSocket* socket) {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n"))
            return;
        // The path is the second word of the request line with any query string cut off; a request
        // line without one gives an empty path.
        const QList<QByteArray> words = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QString path =
            words.size() > 1 ? QString::fromLatin1(words[1]).section(QLatin1Char('?'), 0, 0) : QString();
        // Every path asked for is recorded, found or not, so tests can check which files the page
        // loaded.
        requests << path;
        QFile file(m_root + path);
        QByteArray reply;
        // Paths containing ".." get a 404, as do files that cannot be opened.
        if (!path.contains(QLatin1String("..")) && file.open(QIODevice::ReadOnly)) {
            const QByteArray body = file.readAll();
            const QByteArray type = path.endsWith(".html")  ? "text/html; charset=utf-8"
                                    : path.endsWith(".js")  ? "application/javascript"
                                    : path.endsWith(".css") ? "text/css"
                                                            : "application/octet-stream";
            // Each reply closes the connection, so a socket serves one request and its buffer is
            // dropped afterwards.
            reply = "HTTP/1.1 200 OK\r\nContent-Type: " + type +
                    "\r\nContent-Length: " + QByteArray::number(body.size()) +
                    "\r\nConnection: close\r\n\r\n" + body;
        } else {
            reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        }
        socket->write(reply);
        socket->disconnectFromHost();
        m_buffers.remove(socket);
    }

    QString m_root;
    QTcpServer m_server;
    QHash<QTcpSocket*, QByteArray> m_buffers;
};

// The map in a real browser engine, fed with a generated recording's metadata.
class MapPageWeb : public ::testing::Test {
protected:
    // The generated recording is written once for the whole suite and its path kept in the static.
    static void SetUpTestSuite() {
        s_path = paneltest::writeSmallRecording("kavrin-map-tests", "20241108-083000_F_N.mp4",
                                                samplegen::Layout::DataTrack, 6);
    }

    void SetUp() override {
        // The packet cache is cleared and refilled from the recording's user data, so
        // packetModelForURL finds exactly this file.
        packetCache.clear();
        FFmpeg reader;
        getUserData(s_path, reader);
        const std::optional<orvoPacketModel> model = packetModelForURL(QUrl::fromLocalFile(s_path));
        ASSERT_TRUE(model);
        ASSERT_GE(model->packet.size(), 10);
        packets = model->packet;
        currentRecording = orvoTableModel{QUrl::fromLocalFile(s_path), {}};
        isNetworkConnected = true;
        // The district table is reloaded for each test because one test replaces its rows.
        districtTable().clear();
        loadAdminDistrictInfo();

        view.setAttribute(Qt::WA_DontShowOnScreen);
        view.resize(380, 276);
        view.show();
        // The slider's double value runs from 0 to 1, so a position is a fraction of the
        // recording.
        slider.setRange(0, 1000000);
        slider.setMinValue(0.0);
        slider.setMaxValue(1.0);
        map.setOutlets({&view, &placeholder, &first, &second});
        DataPanel::Outlets o;
        o.videoSlider = &slider;
        // The panel reads the slider's position and drives the map from it.
        panel = std::make_unique<DataPanel>(o, map);
    }

    void TearDown() override {
        currentRecording.reset();
        packetCache.clear();
        districtTable().clear();
        setLanguages(QStringList{"en"});
    }

    // Two ticks per packet, as the 0.1-second timer gives while playing.
    void play() {
        const double n = static_cast<double>(packets.size());
        for (qsizetype i = 0; i < packets.size(); ++i) {
            for (const double part : {0.25, 0.75}) {
                // Positions at a quarter and three quarters into packet i; for example, packet 3
                // of 10 gives 0.325 and 0.375, both within that packet's share.
                slider.setDoubleValue((static_cast<double>(i) + part) / n);
                panel->updateDataPanel(false);
            }
        }
    }

    // The positions the page should hold after packets 0..last, each sent once.
    QList<QPair<float, float>> positions(qsizetype last) const {
        // Runs of equal positions collapse to one, matching the page receiving a repeated position
        // only once.
        QList<QPair<float, float>> out;
        for (qsizetype i = 0; i <= last; ++i) {
            const QPair<float, float> p(*packets[i].gps_latitude, *packets[i].gps_longitude);
            if (out.isEmpty() || out.last() != p)
                out << p;
        }
        return out;
    }

    QVariantList route() { return webtest::evaluate(view, QStringLiteral("kavrinRoute()")).toList(); }
    QString district() { return webtest::evaluate(view, QStringLiteral("kavrinDistrict()")).toString(); }

    void expectRoute(const QList<QPair<float, float>>& expected) {
        const QVariantList actual = route();
        // The whole route must match: the same number of points and each latitude and longitude
        // equal as floats.
        ASSERT_EQ(actual.size(), expected.size());
        for (qsizetype i = 0; i < actual.size(); ++i) {
            const QVariantList point = actual[i].toList();
            ASSERT_EQ(point.size(), 2);
            EXPECT_FLOAT_EQ(point[0].toFloat(), expected[i].first) << "point " << i;
            EXPECT_FLOAT_EQ(point[1].toFloat(), expected[i].second) << "point " << i;
        }
    }

    static QString s_path;
    QList<OrvoVideoPacket> packets;
    WebView view;
    QLabel first, second;
    DefaultImgBtnCell placeholder;
    BarSliderCell slider;
    MapPage map;
    std::unique_ptr<DataPanel> panel;
};

QString MapPageWeb::s_path;

} // namespace

TEST_F(MapPageWeb, KoreanPageGetsTheRouteOnceEachAndTheDistrict) {
    setLanguages(QStringList{"ko"});
    map.loadMapPage(true);
    EXPECT_TRUE(view.url().toString().endsWith(QLatin1String("/map/Kavrin/gps.html")))
        << view.url().toString().toStdString();
    EXPECT_FALSE(view.isHidden());
    ASSERT_TRUE(webtest::waitForLoad(view));

    play();
    const QList<QPair<float, float>> all = positions(packets.size() - 1);
    ASSERT_GE(all.size(), 5) << "the generated drive moves";
    expectRoute(all);
    // The district shown must be the one nearest the last position sent.
    const std::optional<QString> name = nearestDistrictName(all.last().first, all.last().second);
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->isEmpty());
    EXPECT_EQ(district(), *name);

    // A position that is not a number is not sent: the route stays.
    map.updateMapPosition(1, 1, std::numeric_limits<float>::quiet_NaN(), 127.0f);
    expectRoute(all);

    // A seek with the slider draws the route again up to the new position.
    const qsizetype middle = packets.size() / 2;
    // The seek lands in the middle of the middle packet, and updateDataPanel(true) redraws the
    // route up to that packet only.
    slider.setDoubleValue((static_cast<double>(middle) + 0.5) / static_cast<double>(packets.size()));
    panel->updateDataPanel(true);
    expectRoute(positions(middle));
    EXPECT_EQ(district(),
              *nearestDistrictName(*packets[middle].gps_latitude, *packets[middle].gps_longitude));

    // The same page shows a district name with quotes and backslashes as it is.
    const QString odd = QStringLiteral("O'Hare\\\"_구');window.injected=1;//");
    districtTable().clear();
    districtTable().appendRows({{QStringLiteral("1"), odd, QStringLiteral("127.0"), QStringLiteral("37.5")}});
    map.updateMapPosition(1, 1, 37.4f, 127.1f);
    EXPECT_EQ(district(), odd);
    EXPECT_EQ(webtest::evaluate(view, QStringLiteral("typeof window.injected")).toString(), "undefined");
}

TEST_F(MapPageWeb, OtherLanguagesGetTheRouteButNoDistrict) {
    const struct {
        QStringList languages;
        const char* page;
    } cases[] = {{{"en"}, "gps_eng.html"}, {{"ja"}, "gps_jpn.html"}, {{"en", "ko"}, "gps_eng.html"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        setLanguages(c.languages);
        // The last text is cleared so the first position on each page is sent even when it matches
        // where the previous page ended.
        map.lastAddPos.clear();
        map.loadMapPage(true);
        EXPECT_TRUE(view.url().toString().endsWith(QLatin1String(c.page)));
        ASSERT_TRUE(webtest::waitForLoad(view));
        play();
        expectRoute(positions(packets.size() - 1));
        // Non-Korean pages have no district element at all.
        EXPECT_EQ(district(), QString());
        EXPECT_EQ(
            webtest::evaluate(view, QStringLiteral("document.getElementById('district') === null")).toBool(),
            true);
    }
}

// The map's own buttons speak the page's language.
TEST_F(MapPageWeb, ZoomButtonsAreTitledInThePagesLanguage) {
    const struct {
        const char* language;
        const char* zoomIn;
        const char* zoomOut;
    } cases[] = {{"ko", "확대", "축소"}, {"ja", "拡大", "縮小"}, {"en", "Zoom in", "Zoom out"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        setLanguages(QStringList{QString::fromLatin1(c.language)});
        // Each language loads its own page, and the titles are read from the zoom controls.
        map.loadMapPage(true);
        ASSERT_TRUE(webtest::waitForLoad(view));
        const auto title = [&](const char* button) {
            return webtest::evaluate(
                       view, QStringLiteral("document.querySelector('.leaflet-control-zoom-%1').title")
                                 .arg(QLatin1String(button)))
                .toString();
        };
        EXPECT_EQ(title("in"), QString::fromUtf8(c.zoomIn));
        EXPECT_EQ(title("out"), QString::fromUtf8(c.zoomOut));
    }
}

TEST_F(MapPageWeb, PagesComeFromTheConfiguredMapServer) {
    // The server serves the bundled map folder, so the page and its scripts come over HTTP instead
    // of from disk.
    MapServer server(Bundle::resourcePath() + QStringLiteral("/map"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeConfig(dir.path(), QStringLiteral(R"({"mapServer": "%1"})").arg(server.address()).toUtf8());
    setLanguages(QStringList{"ko"});
    // Only the load runs with the temporary resources folder, since the configuration is read
    // during that call.
    withResources(dir.path(), [&] { map.loadMapPage(true); });
    EXPECT_EQ(view.url().toString(), server.address() + QStringLiteral("/Kavrin/gps.html"));
    ASSERT_TRUE(webtest::waitForLoad(view));
    // The page and its script library were both fetched from the server.
    EXPECT_TRUE(server.requests.contains(QStringLiteral("/Kavrin/gps.html")));
    EXPECT_TRUE(server.requests.contains(QStringLiteral("/Kavrin/leaflet/leaflet.js")));
    play();
    expectRoute(positions(packets.size() - 1));
}

namespace {

// A recording standing still at one place: every packet holds the same position.
orvoPacketModel parkedModel(const QString& path, float lat, float lng, int packets) {
    OrvoVideoPacket p;
    p.gps_dir_lati = 1;
    p.gps_dir_longi = 1;
    p.gps_latitude = lat;
    p.gps_longitude = lng;
    // Fills the list with the same packet the given number of times.
    return orvoPacketModel{path, QList<OrvoVideoPacket>(packets, p)};
}

} // namespace

TEST_F(MapPageWeb, EveryNewRouteStartsWithItsFirstPosition) {
    setLanguages(QStringList{"en"});
    const QPair<float, float> parked(37.5f, 127.0f);
    const QString parkedPath = QStringLiteral("/recordings/20241108-100000_F_P.mp4");
    // The parked recording is put in the cache for the seek step.
    packetCache.append(parkedModel(parkedPath, parked.first, parked.second, 3));
    const struct {
        const char* what;
        std::function<void()> clear; // how the route is emptied before the parked car's position
        std::function<void()> send;
    } steps[] = {
        {"the first page", [&] { map.loadMapPage(true); },
         [&] { map.updateMapPosition(1, 1, parked.first, parked.second); }},
        // The previous recording ended at the same place.
        {"the next recording's page", [&] { map.loadMapPage(true); },
         [&] { map.updateMapPosition(1, 1, parked.first, parked.second); }},
        {"a stop and the same recording again", [&] { map.delPos(); },
         [&] { map.updateMapPosition(1, 1, parked.first, parked.second); }},
        {"a seek in a parked recording", [] {},
         [&] {
             currentRecording = orvoTableModel{QUrl::fromLocalFile(parkedPath), {}};
             map.redrawMapTrack(2);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.clear();
        // Steps that load a page wait for the load to finish before sending.
        if (view.isLoading()) {
            ASSERT_TRUE(webtest::waitForLoad(view));
        }
        step.send();
        // Each step must leave exactly one point, the parked position, even though it equals the
        // last one sent.
        expectRoute({parked});
    }
}

TEST_F(MapPageWeb, OneFailingCallLosesOnlyItself) {
    setLanguages(QStringList{"en"});
    map.loadMapPage(true);
    ASSERT_TRUE(webtest::waitForLoad(view));
    // A page whose map library throws for one position (as a damaged value could make it).
    webtest::evaluate(
        view, QStringLiteral("(function () { var make = L.latLng; L.latLng = function (a, b) {"
                             " if (a === 2) throw new Error('bad position'); return make(a, b); }; })()"));
    const QString path = QStringLiteral("/recordings/20241108-101000_F_N.mp4");
    orvoPacketModel model{path, {}};
    for (const float v : {1.0f, 2.0f, 3.0f, 4.0f}) {
        OrvoVideoPacket p;
        p.gps_dir_lati = 1;
        p.gps_dir_longi = 1;
        p.gps_latitude = v;
        p.gps_longitude = v;
        model.packet.append(p);
    }
    packetCache.append(model);
    currentRecording = orvoTableModel{QUrl::fromLocalFile(path), {}};
    // Redrawing up to index 3 sends all four positions, and the throw for the second loses only
    // that point.
    map.redrawMapTrack(3);
    expectRoute({{1.0f, 1.0f}, {3.0f, 3.0f}, {4.0f, 4.0f}});
}

TEST_F(MapPageWeb, PositionsOffTheGlobeNeverReachThePage) {
    setLanguages(QStringList{"ko"});
    map.loadMapPage(true);
    ASSERT_TRUE(webtest::waitForLoad(view));
    // The page itself drops them (a huge one would never return and grow the page by gigabytes).
    webtest::evaluate(view,
                      QStringLiteral("addPos(95, 10); addPos(0, 200); addPos(-91, 0); addPos(1e16, 127); 1"));
    expectRoute({});
    // A real position first sets a district; the two huge positions after it must change neither
    // the route nor the district.
    map.updateMapPosition(1, 1, 37.5f, 127.0f);
    const QString district = this->district();
    map.updateMapPosition(1, 1, 37.5f, 1e16f);
    map.updateMapPosition(1, 1, -1e16f, 127.0f);
    expectRoute({{37.5f, 127.0f}});
    EXPECT_EQ(this->district(), district);
}

TEST_F(MapPageWeb, SeeksSendOneCallAndLeaveTheRouteOfAStraightRun) {
    setLanguages(QStringList{"en"});
    map.loadMapPage(true);
    ASSERT_TRUE(webtest::waitForLoad(view));
    // Every call of a page function is counted.
    webtest::evaluate(view,
                      QStringLiteral("window.calls = 0; ['addPos', 'delPos', 'addPosList'].forEach("
                                     "function (n) { var f = window[n]; if (f) window[n] = function () {"
                                     " ++window.calls; return f.apply(this, arguments); }; }); 1"));
    const QString path = QStringLiteral("/recordings/20241108-102000_F_N.mp4");
    orvoPacketModel model{path, {}};
    // 3000 packets along a straight diagonal, each one a step of 0.0001 degrees in both
    // coordinates.
    for (int i = 0; i < 3000; ++i) {
        OrvoVideoPacket p;
        p.gps_latitude = 37.0f + static_cast<float>(i) * 1e-4f;
        p.gps_longitude = 127.0f + static_cast<float>(i) * 1e-4f;
        model.packet.append(p);
    }
    packetCache.append(model);
    currentRecording = orvoTableModel{QUrl::fromLocalFile(path), {}};
    // Back, forward, past the end and to the start: each seek one call, and the route that of a
    // straight run to that packet.
    for (const qint64 index : {2000, 500, 2000, 2999, 0, 1500}) {
        SCOPED_TRACE(index);
        webtest::evaluate(view, QStringLiteral("window.calls = 0"));
        // Each seek makes one call, however far it jumps, and the route then holds index + 1
        // points ending at that packet's latitude.
        map.redrawMapTrack(index);
        EXPECT_EQ(webtest::evaluate(view, QStringLiteral("window.calls")).toInt(), 1);
        const QVariantList points = route();
        ASSERT_EQ(points.size(), index + 1);
        EXPECT_FLOAT_EQ(points.last().toList().value(0).toFloat(), *model.packet[index].gps_latitude);
    }
}
