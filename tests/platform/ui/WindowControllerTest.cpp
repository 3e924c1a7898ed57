/*
 * Tests drive WindowController through a subclass that appends the name of each window hook it
 * receives to a string list, and Content view controllers that append their appearance hooks to
 * the same list. Each test then compares the list with the order it expects. Covered: content
 * replacement, full screen entered through the controller or the window, live-resize settling
 * against kLiveResizeSettleMs, minimising and restoring, close vetoed through windowShouldClose,
 * and calls made after the window is deleted. First-show placement is checked on the real screen
 * and through the static placement() function. Some checks spin the event loop or wait, because
 * hooks arrive only as it runs.
 */
#include "platform/ui/WindowController.h"
#include "platform/ui/ViewController.h"

#include "common/EventLoopWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

using namespace looptest;

namespace {

// Records three appearance hooks into a list it does not own; the caller keeps the list alive.
// Layout passes are only counted.
class Content : public ViewController {
public:
    explicit Content(QStringList* journal) : m_journal(journal) {}

protected:
    void viewDidLoad() override { m_journal->append("content viewDidLoad"); }
    void viewWillAppear() override { m_journal->append("content viewWillAppear"); }
    void viewWillDisappear() override { m_journal->append("content viewWillDisappear"); }
    void viewDidLayout() override { ++layouts; }

public:
    int layouts = 0;

private:
    QStringList* m_journal;
};

// Every overridden hook appends its own name, so a test reads hook order straight from the
// journal. windowShouldClose answers with allowClose.
class RecordingWindowController : public WindowController {
public:
    // Declared before the controller: the content reports into it while the window goes.
    explicit RecordingWindowController(QStringList& lines) : journal(lines) {}
    // Content objects are handed &controller.journal, so controller and content write into this
    // one list in the order the hooks fire.
    QStringList& journal;
    bool allowClose = true;

protected:
    void windowDidLoad() override { journal.append("windowDidLoad"); }
    // Records the question before answering, so CloseAsksTheController can count both the refused
    // close and the accepted one.
    bool windowShouldClose() override {
        journal.append("windowShouldClose");
        return allowClose;
    }
    void windowWillEnterFullScreen() override { journal.append("windowWillEnterFullScreen"); }
    void windowDidEnterFullScreen() override { journal.append("windowDidEnterFullScreen"); }
    void windowWillExitFullScreen() override { journal.append("windowWillExitFullScreen"); }
    void windowDidExitFullScreen() override { journal.append("windowDidExitFullScreen"); }
    void windowDidEndLiveResize() override { journal.append("windowDidEndLiveResize"); }
    void windowDidMiniaturize() override { journal.append("windowDidMiniaturize"); }
    void windowDidDeminiaturize() override { journal.append("windowDidDeminiaturize"); }
};

} // namespace

TEST(WindowController, ContentAppearsAndIsReplaced) {
    QStringList journal;
    RecordingWindowController controller(journal);
    auto* first = new Content(&controller.journal);
    // The view is loaded at the moment it is set, before the window is shown.
    controller.setContentViewController(first);
    EXPECT_TRUE(first->isViewLoaded());
    controller.showWindow();
    // The content's view becomes the window's central widget.
    EXPECT_EQ(controller.window()->centralWidget(), first);

    EXPECT_EQ(first->windowController(), &controller);
    // controllerOf() maps a window back to its controller. It gives nullptr for a widget no
    // controller owns and for nullptr itself.
    EXPECT_EQ(WindowController::controllerOf(controller.window()), &controller);
    QWidget loose;
    EXPECT_EQ(WindowController::controllerOf(&loose), nullptr);
    EXPECT_EQ(WindowController::controllerOf(nullptr), nullptr);
    // A QPointer becomes null when its object is destroyed, which makes the old content's deletion
    // observable.
    QPointer<Content> old = first;
    auto* second = new Content(&controller.journal);
    // Cleared so the journal holds only the hooks of the replacement.
    controller.journal.clear();
    controller.setContentViewController(second);
    EXPECT_EQ(controller.contentViewController(), second);
    EXPECT_EQ(controller.window()->centralWidget(), second);
    // The old content disappears before the new one loads and appears, all within the
    // setContentViewController call.
    EXPECT_EQ(controller.journal,
              (QStringList{"content viewWillDisappear", "content viewDidLoad", "content viewWillAppear"}));
    // The replaced content goes through deferred deletion. Flushing only the posted DeferredDelete
    // events destroys it without running the full loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
}

TEST(WindowController, FullScreenToggleCallsTheHooksAroundTheChange) {
    QStringList journal;
    RecordingWindowController controller(journal);
    controller.showWindow();
    controller.journal.clear();
    // Each toggle calls its will-hook before the change and its did-hook after it, as the journal
    // order shows.
    controller.toggleFullScreen();
    EXPECT_TRUE(controller.isFullScreen());
    controller.toggleFullScreen();
    EXPECT_FALSE(controller.isFullScreen());
    EXPECT_EQ(controller.journal, (QStringList{"windowWillEnterFullScreen", "windowDidEnterFullScreen",
                                               "windowWillExitFullScreen", "windowDidExitFullScreen"}));

    // The desktop's own full-screen button goes through the same hooks, once each way, and the
    // window covers its screen (no window manager sizes it here).
    controller.journal.clear();
    // Calling showFullScreen on the window stands for the desktop's own button. It must reach the
    // same hooks as toggleFullScreen.
    controller.window()->showFullScreen();
    EXPECT_TRUE(controller.isFullScreen());
    EXPECT_EQ(controller.window()->geometry(), controller.window()->screen()->geometry());
    controller.window()->showNormal();
    EXPECT_FALSE(controller.isFullScreen());
    EXPECT_EQ(controller.journal, (QStringList{"windowWillEnterFullScreen", "windowDidEnterFullScreen",
                                               "windowWillExitFullScreen", "windowDidExitFullScreen"}));
}

TEST(WindowController, LiveResizeEndsOnceAfterTheLastResize) {
    QStringList journal;
    RecordingWindowController controller(journal);
    controller.window()->resize(600, 400);
    controller.showWindow();
    // A predicate that is always false turns spinUntil into a plain wait. It lasts the settle time
    // plus 100 ms, so an end-of-resize from the first show has fired before the journal is
    // cleared.
    spinUntil([] { return false; }, WindowController::kLiveResizeSettleMs + 100);
    controller.journal.clear();

    QElapsedTimer clock;
    clock.start();
    qint64 lastResize = 0;
    qint64 longestGap = 0; // a loaded machine may hold the test back between two resizes
    for (int i = 0; i < 5; ++i) {
        const qint64 now = clock.elapsed();
        if (i > 0)
            longestGap = std::max(longestGap, now - lastResize);
        // Widths step 620, 630 … 660, about 50 ms apart, which is meant to be well under the
        // settle time.
        controller.window()->resize(620 + 10 * i, 420);
        lastResize = clock.elapsed();
        spinUntil([] { return false; }, 50);
    }
    // Waits, up to spinUntil's default limit, for the debounced hook.
    ASSERT_TRUE(spinUntil([&] { return controller.journal.contains("windowDidEndLiveResize"); }));
    // The hook must not fire before the settle time has passed since the last resize. The 20 ms
    // slack allows for timer precision.
    EXPECT_GE(clock.elapsed() - lastResize, WindowController::kLiveResizeSettleMs - 20);
    // A further 300 ms wait lets a second, late hook show up in the count.
    spinUntil([] { return false; }, 300);
    // Resizes closer together than the settling time end the resize once.
    if (longestGap < WindowController::kLiveResizeSettleMs) {
        EXPECT_EQ(controller.journal.count("windowDidEndLiveResize"), 1);
    }
}

TEST(WindowController, MiniaturiseAndRestoreOrderTheContentAppearance) {
    QStringList journal;
    RecordingWindowController controller(journal);
    controller.setContentViewController(new Content(&controller.journal));
    controller.showWindow();
    // Lets the show finish before the journal is cleared, so only the minimise sequence is
    // recorded.
    QCoreApplication::processEvents();
    controller.journal.clear();

    controller.window()->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(controller.isMiniaturized());
    controller.window()->showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.isMiniaturized());
    // The content disappears before windowDidMiniaturize and reappears only after
    // windowDidDeminiaturize.
    EXPECT_EQ(controller.journal, (QStringList{"content viewWillDisappear", "windowDidMiniaturize",
                                               "windowDidDeminiaturize", "content viewWillAppear"}));
}

TEST(WindowController, CloseAsksTheController) {
    QStringList journal;
    RecordingWindowController controller(journal);
    controller.showWindow();
    controller.allowClose = false;
    // close() returns false and the window stays visible while windowShouldClose answers false.
    EXPECT_FALSE(controller.window()->close());
    EXPECT_TRUE(controller.window()->isVisible());
    controller.allowClose = true;
    EXPECT_TRUE(controller.window()->close());
    EXPECT_FALSE(controller.window()->isVisible());
    EXPECT_EQ(controller.journal.count("windowShouldClose"), 2);
}

TEST(WindowController, FrameRoundTripsAndMissingWindowIsHarmless) {
    QStringList journal;
    RecordingWindowController controller(journal);
    controller.showWindow();
    const QRect frame(50, 60, 700, 500);
    // On a shown window, frame() returns exactly what setFrame set.
    controller.setFrame(frame);
    EXPECT_EQ(controller.frame(), frame);

    // After the window is deleted under it, the controller reports no window and an invalid frame.
    // The following calls must neither crash nor lose the content controller.
    delete controller.window();
    EXPECT_EQ(controller.window(), nullptr);
    EXPECT_FALSE(controller.frame().isValid());
    controller.setFrame(frame);
    controller.toggleFullScreen();
    controller.setContentViewController(new ViewController);
    EXPECT_NE(controller.contentViewController(), nullptr);
}

TEST(WindowController, WindowDidLoadOnce) {
    QStringList journal;
    RecordingWindowController controller(journal);
    // showWindow after an explicit loadWindow does not load again, so windowDidLoad fires once.
    controller.loadWindow();
    controller.showWindow();
    EXPECT_EQ(controller.journal.count("windowDidLoad"), 1);
}

// Worked case: an area 1920 wide with an outer frame 960 wide gives a left edge of area.left +
// 480. An oversized window gets max(0, …) = 0 and is pinned to the area's left edge rather than
// pushed off to the left.
TEST(WindowPlacement, TheFirstShowFitsTheWindowOnItsScreenAndCentresIt) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize large = area.size() + QSize(480, 200);
    // Requested size, minimum size, and the window's width once shown.
    const std::tuple<QSize, QSize, int> cases[] = {
        {area.size() / 2, QSize(100, 100), area.width() / 2},
        {large, QSize(100, 100), -1}, // as wide as the area, frame included
        {large, QSize(area.width() + 200, 100), area.width() + 200},
    };
    // Case 1 keeps the requested half-area width. Case 2 is shrunk so its outer frame is exactly
    // the area's width. Case 3 cannot shrink below a minimum 200 wider than the area, so it
    // overflows.
    for (const auto& [size, minimum, width] : cases) {
        WindowController controller;
        controller.window()->setMinimumSize(minimum);
        controller.window()->resize(size);
        controller.showWindow();
        const QRect outer = controller.window()->frameGeometry();
        // For the shrunk case the outer width, frame included, is compared with the area;
        // otherwise the client frame width is compared with the expected width.
        EXPECT_EQ(width < 0 ? outer.width() : controller.frame().width(), width < 0 ? area.width() : width);
        // The outer frame lies inside the area exactly when the expected width fits. The -1 of
        // case 2 counts as fitting.
        EXPECT_EQ(area.contains(outer), width <= area.width());
        EXPECT_EQ(outer.left(), area.left() + std::max(0, (area.width() - outer.width()) / 2));
        EXPECT_EQ(outer.top(), area.top() + std::max(0, (area.height() - outer.height()) / 2));
        // Shown again later, it stays where it was put.
        const QRect moved(area.topLeft() + QPoint(10, 10), minimum.expandedTo(QSize(150, 120)));
        controller.setFrame(moved);
        // A later showWindow keeps the frame set by hand, so placement happens only on the first
        // show.
        controller.showWindow();
        EXPECT_EQ(controller.frame(), moved);
    }
}

// Placed again once the desktop's frame (here 1, 20, 1, 5) is known: the frame whole on the screen.
TEST(WindowPlacement, TheFrameCountsOnceItIsKnown) {
    const QMargins frame(1, 20, 1, 5);
    for (const auto& [area, expected] : {std::pair{QRect(0, 0, 1024, 700), QRect(1, 20, 1022, 675)},
                                         {QRect(0, 0, 1920, 1080), QRect(320, 117, 1280, 860)}}) {
        // Trace for 1920×1080: the outer size is 1282×885. x = (1920−1282)/2 + 1 = 320 and y =
        // (1080−885)/2 + 20 = 97 + 20 = 117, matching the expected rect. For 1024×700 the client
        // shrinks to 1022×675, still above the 1000×600 minimum, and sits at (1, 20).
        const QRect placed = WindowController::placement(area, frame, QSize(1280, 860), QSize(1000, 600));
        EXPECT_EQ(placed, expected);
        // Adding the frame margins back gives the outer rect, which must lie inside the area.
        EXPECT_TRUE(area.contains(placed.marginsAdded(frame)));
    }
}
