// The custom controls draw and filter events as the player's screens expect.

#include "controls/AssetColor.h"
#include "controls/BackgroundView.h"
#include "controls/CustomButton.h"
#include "controls/CustomNSView.h"
#include "controls/CustomTableHeaderView.h"
#include "controls/DefaultButtonStyle.h"
#include "controls/DefaultImgBtnCell.h"
#include "controls/LeftBottomBtnCell.h"
#include "controls/OrvoGrayView.h"
#include "controls/OrvoImgBtnCell.h"
#include "controls/OrvoMapView.h"
#include "controls/OrvoPopupBtnCell.h"
#include "controls/OrvoSliderCell.h"
#include "controls/OrvoTableCell.h"
#include "controls/OrvoTableRowView.h"
#include "controls/OrvoVerticalAlignText.h"
#include "controls/OrvoVideoPlayerView.h"
#include "controls/ReadingNotice.h"
#include "controls/RightBottomBtnCell.h"
#include "controls/UpdateProgressView.h"
#include "controls/ViewLayer.h"
#include "platform/system/Localization.h"
#include "platform/system/NotificationCenter.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/Assets.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Renders what the widget paints, plus its children, without DrawWindowBackground, so the palette
// background is skipped. Any pixel still at `fill` (transparent by default, alpha 0) was not drawn
// by the widget's own painting.
QImage renderWidget(QWidget& widget, QColor fill = Qt::transparent) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Compares every channel, alpha included, within `tolerance`, which absorbs rounding from the
// premultiplied format and antialiasing; with the default of 2, 0x61 against 0x63 passes and 0x61
// against 0x64 fails.
bool sameColor(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

// Wraps sameColor so a failure prints both colours as #AARRGGBB; `expected` goes through QColor
// for the message, so a Qt::GlobalColor works there too.
#define EXPECT_COLOR(actual, expected)                                                                       \
    EXPECT_TRUE(sameColor((actual), (expected)))                                                             \
        << "got " << qPrintable((actual).name(QColor::HexArgb)) << " want "                                  \
        << qPrintable(QColor(expected).name(QColor::HexArgb))

// Sends press then release straight to `receiver` (or `target` when none is given), with no hit
// testing. `at` is in `target`'s coordinates even when another object receives the events. The
// release reports no buttons still held, as after a real click.
void click(QWidget* target, QPoint at, QObject* receiver = nullptr) {
    QObject* to = receiver ? receiver : target;
    const QPointF global = target->mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(to, &press);
    QApplication::sendEvent(to, &release);
}

// A click delivered to the top-level window, which finds the widget under the point itself.
void clickWindow(QWidget& window, QPoint at) {
    const QPointF global = window.mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // windowHandle() is non-null only once the window is shown, which every caller does first.
    // Sending to the QWindow lets Qt route the events to the topmost child under `at`, so stacking
    // order and mouse transparency take effect.
    QApplication::sendEvent(window.windowHandle(), &press);
    QApplication::sendEvent(window.windowHandle(), &release);
}

// An 8×8 single-colour pixmap; the cells scale it to their image rectangle, so the tests sample
// only inside that rectangle and the pixmap's own size does not matter.
QPixmap solid(QColor color) {
    QPixmap pixmap(8, 8);
    pixmap.fill(color);
    return pixmap;
}

// Reference colours for the drawing checks: the filled part of a slider, its unfilled grey, and
// the grey background of the cells and header.
const QColor kAccent(0xED, 0x6E, 0x00);
const QColor kSliderGrey(0x61, 0x61, 0x61);
const QColor kGray333(0x33, 0x33, 0x33);

} // namespace

// --- slider cells ------------------------------------------------------------------------------

class SliderBarTest : public ::testing::Test {
protected:
    // Draws only the bar, into the strip y 3 to 6 of a transparent 200×10 image, so row 5 hits the
    // bar and rows above 3 stay empty; the range is reset to 0–100 on every call.
    QImage drawBarAt(int value) {
        slider.setRange(0, 100);
        slider.setValue(value);
        QImage image(200, 10, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        slider.drawBar(painter, QRectF(0, 3, 200, 4));
        return image;
    }
    OrvoSliderCell slider;
};

TEST_F(SliderBarTest, AtMinimumOnlyTheGreyPartIsDrawn) {
    const QImage bar = drawBarAt(0);
    for (int x : {10, 100, 190})
        EXPECT_COLOR(bar.pixelColor(x, 5), kSliderGrey);
}

TEST_F(SliderBarTest, AtMaximumOnlyTheAccentPartIsDrawn) {
    const QImage bar = drawBarAt(100);
    for (int x : {10, 100, 190})
        EXPECT_COLOR(bar.pixelColor(x, 5), kAccent);
}

TEST_F(SliderBarTest, SplitsAtTheValueAndLeavesFivePointsAtEachEnd) {
    // The bar runs from 5 to 195; half of its 190 points is accent.
    const QImage bar = drawBarAt(50);
    // The split falls at 5 + 95 = 100, so x 90 and 110 lie ten points either side of it, while x 2
    // and 197 lie in the empty five-point ends.
    EXPECT_COLOR(bar.pixelColor(90, 5), kAccent);
    EXPECT_COLOR(bar.pixelColor(110, 5), kSliderGrey);
    EXPECT_EQ(bar.pixelColor(2, 5).alpha(), 0);
    EXPECT_EQ(bar.pixelColor(197, 5).alpha(), 0);
    EXPECT_EQ(bar.pixelColor(100, 1).alpha(), 0); // nothing above the bar
}

// With steps 0–10000 mapped onto 0.0–1.0, a value of 0.25 becomes step 0.25 × 10000 = 2500 and
// reads back exactly as 0.25.
TEST_F(SliderBarTest, FractionalScaleMapsOntoTheSteps) {
    slider.setRange(0, 10000);
    slider.setMinValue(0.0);
    slider.setMaxValue(1.0);
    slider.setDoubleValue(0.25);
    EXPECT_EQ(slider.value(), 2500);
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 0.25);
    slider.setDoubleValue(7.0); // out of range: clamped
    EXPECT_DOUBLE_EQ(slider.doubleValue(), 1.0);
}

// At 216 points wide, x 200 lies near the slider's right end; the check asks for at least one
// activation, not exactly one.
TEST_F(SliderBarTest, ActivatedOnlyForTheUsersChanges) {
    slider.setRange(0, 100);
    slider.resize(216, 20);
    int actions = 0;
    QObject::connect(&slider, &BarSliderCell::activated, [&] { ++actions; });
    slider.setValue(40); // a change made in code sends no action
    EXPECT_EQ(actions, 0);
    click(&slider, QPoint(200, 10)); // near the right end
    EXPECT_GE(actions, 1);
    EXPECT_GT(slider.value(), 90);
}

// --- buttons -----------------------------------------------------------------------------------

TEST(CustomButtonTest, IgnoresClicksUntilActivated) {
    // Until setIsActivated(true) the button drops clicks, so the same click first counts 0 and
    // then 1.
    CustomButton button;
    button.resize(64, 28);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    click(&button, QPoint(30, 14));
    EXPECT_EQ(clicks, 0);
    button.setIsActivated(true);
    click(&button, QPoint(30, 14));
    EXPECT_EQ(clicks, 1);
}

TEST(CustomButtonTest, DrawsTheImageOfItsState) {
    // Skipped rather than failed when either catalogue image is absent, because both renders
    // depend on them.
    if (!Assets::hasImage(QStringLiteral("btn_ch_1_s")) || !Assets::hasImage(QStringLiteral("btn_ch_1_d")))
        GTEST_SKIP() << "the asset catalogue is not installed";
    CustomButton button;
    button.resize(64, 28);
    button.setImageName(QStringLiteral("btn_ch_1_s"));
    // Pixel (32, 20) of the 64×28 button lies inside the drawn image; the first image must show
    // the key colour and the second must differ from it.
    const QColor current = renderWidget(button).pixelColor(32, 20);
    button.setImageName(QStringLiteral("btn_ch_1_d"));
    const QColor unavailable = renderWidget(button).pixelColor(32, 20);
    EXPECT_COLOR(current, Assets::color(QStringLiteral("KeyColor_ED6E00")));
    EXPECT_FALSE(sameColor(current, unavailable));
}

TEST(ButtonCellTest, ImageButtonDrawsItsImageInTheCentredHalfSquare) {
    // The image fills the centred square of half the side: 40 / 2 = 20 points, starting (40 − 20)
    // / 2 = 10 in. So 11 and 28 fall inside it, and 8 and 32 fall in the grey around it.
    OrvoImgBtnCell button;
    button.resize(40, 40);
    button.setImage(solid(Qt::red));
    const QImage image = renderWidget(button);
    EXPECT_COLOR(image.pixelColor(11, 11), QColor(Qt::red)); // the square (10, 10, 20, 20)
    EXPECT_COLOR(image.pixelColor(28, 28), QColor(Qt::red));
    EXPECT_COLOR(image.pixelColor(8, 8), kGray333); // the cell's grey around it
    EXPECT_COLOR(image.pixelColor(32, 20), kGray333);
}

TEST(ButtonCellTest, CornerButtonsDrawA25PointImage10PointsIn) {
    // Both corner cells get the same checks through their shared ImageButtonCell base. In a
    // 45-point square the 25-point image spans 10 to 34, so 11 and 34 are inside and 8 and 37 are
    // outside.
    LeftBottomBtnCell left;
    RightBottomBtnCell right;
    for (ImageButtonCell* button :
         {static_cast<ImageButtonCell*>(&left), static_cast<ImageButtonCell*>(&right)}) {
        button->resize(45, 45);
        button->setImage(solid(Qt::green));
        const QImage image = renderWidget(*button);
        EXPECT_COLOR(image.pixelColor(11, 11), QColor(Qt::green));
        EXPECT_COLOR(image.pixelColor(34, 34), QColor(Qt::green));
        EXPECT_COLOR(image.pixelColor(8, 20), kGray333);
        EXPECT_COLOR(image.pixelColor(37, 37), kGray333);
    }
}

TEST(ButtonCellTest, DefaultImageButtonCoversItsFrameWithoutBackground) {
    // Once an image is set it is stretched over all 30 points, corner pixels (0, 0) and (29, 29)
    // included, with no cell grey showing anywhere.
    DefaultImgBtnCell button;
    button.resize(30, 30);
    EXPECT_EQ(renderWidget(button).pixelColor(15, 15).alpha(), 0) << "no image yet: nothing filled";
    button.setImage(solid(Qt::blue));
    const QImage image = renderWidget(button);
    EXPECT_COLOR(image.pixelColor(0, 0), QColor(Qt::blue));
    EXPECT_COLOR(image.pixelColor(29, 29), QColor(Qt::blue));
}

TEST(ButtonCellTest, MissingImageStillDrawsAndKeepsItsName) {
    // A name with no catalogue image is still stored and reported, the image stays null, and
    // painting falls back to the cell grey.
    OrvoImgBtnCell button;
    button.resize(40, 40);
    button.setImageName(QStringLiteral("no_such_image"));
    EXPECT_EQ(button.imageName(), QStringLiteral("no_such_image"));
    EXPECT_TRUE(button.image().isNull());
    EXPECT_COLOR(renderWidget(button).pixelColor(3, 3), kGray333);
}

class DefaultButtonStyleTest : public ::testing::Test {
protected:
    // Turns on the layer first, then applies the style for `side` to a 40×20 button; every call
    // restyles the same fixture button.
    QImage styled(int side) {
        button.resize(40, 20);
        ViewLayer::setWantsLayer(&button, true);
        applyDefaultButtonStyle(&button, side);
        return renderWidget(button);
    }
    CustomButton button;
    const QColor grey{0x76, 0x76, 0x76};
};

// Alpha below 200 marks a cut corner while tolerating antialiased edges. Side 0 cuts the top-left
// and keeps the top-right square; side 2 keeps the top-left and cuts the bottom-right; side 1 cuts
// both the bottom-left and the top-right.
TEST_F(DefaultButtonStyleTest, RoundsTheCornersOfItsSide) {
    QImage image = styled(0);
    EXPECT_LT(image.pixelColor(0, 0).alpha(), 200);
    EXPECT_COLOR(image.pixelColor(39, 0), grey);
    EXPECT_COLOR(image.pixelColor(20, 10), grey);
    image = styled(2);
    EXPECT_COLOR(image.pixelColor(0, 0), grey);
    EXPECT_LT(image.pixelColor(39, 19).alpha(), 200);
    image = styled(1);
    EXPECT_LT(image.pixelColor(0, 19).alpha(), 200);
    EXPECT_LT(image.pixelColor(39, 0).alpha(), 200);
}

TEST_F(DefaultButtonStyleTest, ColoursOnlyALayerBackedButton) {
    // Without a layer the background step leaves no colour. The style call creates the layer, and
    // only a second background call then colours it grey.
    CustomButton plain;
    applyDefaultButtonBackground(&plain);
    EXPECT_FALSE(ViewLayer::backgroundColor(&plain).isValid());
    applyDefaultButtonStyle(&plain, 1); // makes the layer, after the colour step
    EXPECT_TRUE(ViewLayer::wantsLayer(&plain));
    applyDefaultButtonBackground(&plain);
    EXPECT_COLOR(ViewLayer::backgroundColor(&plain), grey);
}

// --- views -------------------------------------------------------------------------------------

TEST(PlainViewsTest, FillWithTheirColours) {
    // CustomNSView starts black and follows setBackgroundColor, while the gray and map views each
    // paint their own fixed colour.
    CustomNSView custom;
    OrvoGrayView gray;
    OrvoMapView map;
    for (QWidget* view :
         {static_cast<QWidget*>(&custom), static_cast<QWidget*>(&gray), static_cast<QWidget*>(&map)})
        view->resize(20, 20);
    EXPECT_COLOR(renderWidget(custom).pixelColor(10, 10), QColor(Qt::black));
    custom.setBackgroundColor(Qt::red);
    EXPECT_COLOR(renderWidget(custom).pixelColor(10, 10), QColor(Qt::red));
    EXPECT_COLOR(renderWidget(gray).pixelColor(10, 10), kGray333);
    EXPECT_COLOR(renderWidget(map).pixelColor(10, 10), QColor(0x1F, 0x1F, 0x1F));
}

TEST(PlainViewsTest, ColourNamesCarryTheirValuesWithoutTheCatalogue) {
    // Names missing from the catalogue are read from their suffix: six hex digits give RGB and
    // eight give RGBA. The two-digit suffix 20 gives alpha 51, which is 20 × 255 / 100. A name
    // without a suffix yields the supplied default.
    EXPECT_COLOR(assetColor(QStringLiteral("NoSuchBG_123456")), QColor(0x12, 0x34, 0x56));
    EXPECT_COLOR(assetColor(QStringLiteral("NoSuchAlpha_11223380")), QColor(0x11, 0x22, 0x33, 0x80));
    EXPECT_EQ(assetColor(QStringLiteral("TransparentBlack_20")).alpha(), 51);
    EXPECT_COLOR(assetColor(QStringLiteral("Nothing"), Qt::white), QColor(Qt::white));
}

TEST(VerticalAlignTextTest, CentresTheTextBodyInAnyHeight) {
    // The heights include an odd one, 71, so half-point rounding is exercised. A fresh label with
    // black 16-pixel text is built for each height.
    for (int height : {24, 40, 71}) {
        OrvoVerticalAlignText text;
        QFont font = text.font();
        font.setPixelSize(16);
        text.setFont(font);
        QPalette palette = text.palette();
        palette.setColor(QPalette::WindowText, Qt::black);
        text.setPalette(palette);
        text.setText(QStringLiteral("xxxx"));
        text.resize(120, height);
        const QImage image = renderWidget(text, Qt::white);
        // `top` and `bottom` are the first and last rows containing a dark pixel (grey below 128)
        // on the white fill.
        int top = -1, bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    if (top < 0)
                        top = y;
                    bottom = y;
                }
        ASSERT_GE(top, 0) << "no text drawn at height " << height;
        // The +1 counts the bottom row itself, so text rows 14 to 25 give a middle of (14 + 25 +
        // 1) / 2 = 20. That middle must lie within 1.5 of height / 2.
        EXPECT_NEAR((top + bottom + 1) / 2.0, height / 2.0, 1.5) << "height " << height;
    }
}

TEST(PopupButtonTest, FalseColourMapsLuminanceOntoGrey) {
    // Uses one opaque accent pixel and one fully transparent pixel. The accent must come out with
    // equal red, green and blue, and the transparent pixel must keep alpha 0.
    QImage image(2, 1, QImage::Format_ARGB32_Premultiplied);
    image.setPixelColor(0, 0, kAccent);
    image.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    OrvoPopupBtnCell::applyFalseColor(image);
    const QColor grey = image.pixelColor(0, 0);
    EXPECT_EQ(grey.red(), grey.green());
    EXPECT_EQ(grey.green(), grey.blue());
    EXPECT_NEAR(grey.red(), 129, 1);
    EXPECT_EQ(image.pixelColor(1, 0).alpha(), 0);
}

// --- table -------------------------------------------------------------------------------------

TEST(TableViewsTest, SelectedRowIsTranslucentGreyUnselectedLeftToThePlatform) {
    // A one-cell model supplies a valid index. In the selected state the row is filled with grey
    // at alpha 128; in the unselected state the transparent image must stay untouched.
    QStandardItemModel model(1, 1);
    OrvoTableRowView rows;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 60, 19);
    option.state = QStyle::State_Enabled | QStyle::State_Selected;
    QImage image(60, 19, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The enclosing scope ends this painter before the image is read or refilled.
        QPainter painter(&image);
        rows.paint(&painter, option, model.index(0, 0));
    }
    EXPECT_COLOR(image.pixelColor(30, 9), QColor(54, 54, 54, 128));

    option.state = QStyle::State_Enabled;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        rows.paint(&painter, option, model.index(0, 0));
    }
    EXPECT_EQ(image.pixelColor(30, 9).alpha(), 0);
}

TEST(TableViewsTest, HeaderFillsItsBackgroundAndIgnoresClicks) {
    // Two fixed 50-point sections without stretching fill half of the 200-point header, and
    // processEvents lets the shown header lay out. Pixel (44, 3) lies inside the first section,
    // near its right edge and top.
    QStandardItemModel model(0, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("Date"), QStringLiteral("Time")});
    CustomTableHeaderView header(Qt::Horizontal);
    header.setModel(&model);
    header.setStretchLastSection(false);
    header.resize(200, 24);
    header.resizeSection(0, 50);
    header.resizeSection(1, 50);
    header.show();
    QApplication::processEvents();
    // Inside a section, beside its title, the background shows through.
    EXPECT_COLOR(renderWidget(header).pixelColor(44, 3), kGray333);

    int presses = 0;
    QObject::connect(&header, &QHeaderView::sectionPressed, [&] { ++presses; });
    QObject::connect(&header, &QHeaderView::sectionClicked, [&] { ++presses; });
    // The click lands inside the first section of the viewport, and neither sectionPressed nor
    // sectionClicked may fire.
    click(header.viewport(), QPoint(25, 12));
    EXPECT_EQ(presses, 0);
}

TEST(TableViewsTest, CellPreparedForReuseLosesTextAndColour) {
    // A new cell carries its default type string. prepareForReuse must clear both the text and the
    // layer background set here, leaving the pixel undrawn.
    OrvoTableCell cell;
    EXPECT_EQ(cell.type, QStringLiteral("기타"));
    cell.tableTxt->setText(QStringLiteral("2024-11-08"));
    ViewLayer::setBackgroundColor(&cell, QColor(255, 128, 0));
    cell.resize(40, 19);
    EXPECT_COLOR(renderWidget(cell).pixelColor(1, 1), QColor(255, 128, 0));
    cell.prepareForReuse();
    EXPECT_TRUE(cell.tableTxt->text().isEmpty());
    EXPECT_EQ(renderWidget(cell).pixelColor(1, 1).alpha(), 0);
}

// --- overlays and mouse ------------------------------------------------------------------------

TEST(UpdateProgressViewTest, SwallowsClicksWhileShownLetsThemThroughWhileHidden) {
    QWidget window;
    // The overlay is created after the button, so as the later sibling with the same geometry it
    // lies above it. Alpha 0 makes it invisible, but it stays shown.
    window.resize(200, 100);
    auto* button = new QPushButton(QStringLiteral("Firmware"), &window);
    button->setGeometry(0, 0, 200, 100);
    auto* overlay = new UpdateProgressView(&window);
    overlay->setGeometry(0, 0, 200, 100);
    overlay->setAlphaValue(0.0);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    QApplication::processEvents();

    // Stdout is captured because the test expects the overlay's hit test to print a line
    // containing "hitTest", showing the click reached the overlay instead of the button.
    testing::internal::CaptureStdout();
    clickWindow(window, QPoint(100, 50));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(clicks, 0);
    EXPECT_NE(printed.find("hitTest"), std::string::npos);

    // Once hidden, the overlay is skipped by hit testing, so the same click now reaches the
    // button.
    overlay->hide();
    clickWindow(window, QPoint(100, 50));
    EXPECT_EQ(clicks, 1);
}

TEST(OrvoVideoPlayerViewTest, LetsClicksThroughToTheViewsBelow) {
    // The software-rendered video view covers the button with the same geometry, yet a click sent
    // to the window must still reach the button.
    QWidget window;
    window.resize(160, 90);
    auto* below = new QPushButton(&window);
    below->setGeometry(0, 0, 160, 90);
    auto* video = new OrvoVideoPlayerView(&window, PlayerView::Renderer::Software);
    video->setGeometry(0, 0, 160, 90);
    int clicks = 0;
    QObject::connect(below, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    QApplication::processEvents();
    clickWindow(window, QPoint(80, 45));
    EXPECT_EQ(clicks, 1);
}

TEST(BackgroundViewTest, PostsMouseMovedForMovementsInItsActiveWindow) {
    // Skipped where the platform cannot make the view the active window, since the movements being
    // tested are those in the active window.
    BackgroundView view;
    view.resize(100, 60);
    view.show();
    view.activateWindow();
    QApplication::processEvents();
    if (!view.isActiveWindow())
        GTEST_SKIP() << "the platform has no active window";
    int posted = 0;
    // The observer accepts any sender (nullptr) and is removed before the checks, so the lambda
    // holding the local counter is never called after the test.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QStringLiteral("mouseMoved"), nullptr, [&](const Notification&) { ++posted; });
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), view.mapToGlobal(QPointF(30, 30)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
    NotificationCenter::defaultCenter().removeObserver(token);
    EXPECT_EQ(posted, 1);
    // After the move, the tracking area must exist and cover exactly the view's rect.
    ASSERT_TRUE(view.trackingArea.has_value());
    EXPECT_EQ(*view.trackingArea, view.rect());
}

// The notice of a card being read counts in the interface language's own way.
TEST(ReadingNoticeTest, SaysHowFarTheCardIsReadInEachLanguage) {
    // Each case gives a language, its text with no count, and its text for 340 of 1,000, with the
    // thousands grouped.
    const struct {
        const char* language;
        const char* listing;
        const char* counted; // 340 of 1,000
    } cases[] = {
        {"en", "Reading the card\u2026", "Reading the card\u2026 340 of 1,000"},
        {"ko", "\uce74\ub4dc\ub97c \uc77d\ub294 \uc911\u2026",
         "\uce74\ub4dc\ub97c \uc77d\ub294 \uc911\u2026 1,000\uac1c \uc911 340\uac1c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        ASSERT_TRUE(setLocalizationLanguage(QString::fromLatin1(c.language)));
        // A total of -1 with 0 read gives the text without any count.
        EXPECT_EQ(ReadingNotice::progressText(0, -1), QString::fromUtf8(c.listing));
        EXPECT_EQ(ReadingNotice::progressText(340, 1000), QString::fromUtf8(c.counted));
    }
    setLocalizationLanguage(QString());
}
