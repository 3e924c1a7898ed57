#include "app/AppMain.h"

#include "app/AppDelegate.h"
#include "app/MainStoryboard.h"
#include "platform/system/Bundle.h"
#include "platform/system/DetachedWork.h"
#include "platform/system/Localization.h"
#include "platform/system/LogCategories.h"
#include "platform/system/StallProbe.h"
#include "platform/system/UserDefaults.h"
#include "platform/ui/Assets.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ToolTips.h"
#include "platform/ui/ViewController.h"
#include "playback/PreparationJob.h"
#include "playback/RewrapCache.h"
#include "player/window/OrvoWindowController.h"
#include "shared/SegueIdentifiers.h"

#include <QApplication>
#include <QMainWindow>
#include <QThreadPool>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
constexpr int kQuitRewrapWaitMs = 2000;
}

void registerShellStoryboard() {
    Storyboard& main = Storyboard::named(QString::fromLatin1(StoryboardName::kMain));
    if (!main.initialControllerIdentifier().isEmpty())
        return;
    main.registerWindowController(
        QString::fromLatin1(ControllerIdentifier::kOrvoWindowController),
        [] { return new OrvoWindowController; },
        QString::fromLatin1(ControllerIdentifier::kOrvoViewController));
    main.setInitialController(QString::fromLatin1(ControllerIdentifier::kOrvoWindowController));
}

int applicationMain(int argc, char** argv) {
    // The log lines on standard output as they stand; QT_LOGGING_RULES selects them.
    platform::installLogLineHandler();
    // libmpv renders into shared OpenGL contexts and needs the "C" numeric locale.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QCoreApplication::setOrganizationName(QStringLiteral("Kavrin"));
    QCoreApplication::setApplicationName(QStringLiteral("KavrinPlayer"));
    QApplication::setApplicationDisplayName(QStringLiteral("Kavrin Player"));
    // The desktop entry is named after the bundle identifier: the desktop groups the window under
    // its menu entry by this name (Wayland's app id) and shows the entry's icon, the same logo.
    QGuiApplication::setDesktopFileName(Bundle::bundleIdentifier());
    qCInfo(platform::lcApp, "Kavrin Player %s: resources in %s", qUtf8Printable(Bundle::shortVersion()),
           qUtf8Printable(Bundle::resourcePath()));
    QApplication::setWindowIcon(Assets::icon(QString::fromLatin1(AssetName::kLogo)));
    // The window controller decides when the application ends.
    QApplication::setQuitOnLastWindowClosed(false);
    // A tip over a control must not take the click meant for it.
    ToolTips::letClicksThrough();
    StallProbe::startFromEnvironment();

    loadInterfaceLanguage();

    // Rewrapped copies that a player killed earlier left in the cache folder.
    RewrapCache::removeLeftovers();

    AppDelegate delegate;
    registerMainStoryboard();
    registerShellStoryboard();
    std::unique_ptr<WindowController> windowController(
        Storyboard::named(QString::fromLatin1(StoryboardName::kMain)).instantiateInitialWindowController());
    if (!windowController) {
        qCWarning(platform::lcApp, "kavrin-player: the storyboard \"Main\" has no window");
        return 1;
    }
    if (const ViewController* first = windowController->contentViewController())
        qCInfo(platform::lcApp, "Storyboard \"Main\": window built, showing \"%s\"",
               qUtf8Printable(first->storyboardIdentifier()));
    else
        qCWarning(platform::lcApp, "Storyboard \"Main\": the window shows no screen");
    delegate.window = windowController->window();
    delegate.applicationDidFinishLaunching();
    // The window opens at the size the first screen was laid out for.
    if (QMainWindow* window = windowController->window()) {
        const QWidget* content = windowController->contentViewController();
        if (content && content->testAttribute(Qt::WA_Resized) && !content->size().isEmpty())
            window->resize(content->size());
        else if (!window->testAttribute(Qt::WA_Resized))
            window->resize(1280, 860);
    }
    windowController->showWindow();

    const int status = app.exec();
    delegate.applicationWillTerminate();
    windowController.reset();
    // No rewrapped copy outlives the player: a rewrap given up with its screen ends its tool and
    // removes its file first (unless a card holds it up).
    PreparationJob::waitForAbandoned(kQuitRewrapWaitMs);
    RewrapCache::removeAll();
    if (DetachedWork::running() > 0) {
        // What is being written to the disk (a still, a clip, a card package) is finished first.
        QThreadPool::globalInstance()->waitForDone();
        // A card that stopped answering keeps its reading in a read() that nothing
        // can end: quit without the process-wide destructors it could wake into.
        UserDefaults::standard().synchronize();
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}
