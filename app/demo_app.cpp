/*
 * Builds the demo in a fixed order: main window, effect, plug window as its child, then the
 * player, which needs both windows. If one of these steps fails, a quit message carrying
 * kStartFailed is posted instead, so run() still enters its loop and returns that code.
 */
#include "app/demo_app.h"

#include "app/demo_wnd.h"
#include "app/plug_wnd.h"
#include "audio/player.h"
#include "platform/window.h"

namespace app {

int CAppBase::run() { return platform::runMessageLoop(); }

CDemoApp::CDemoApp(void* inst, const DemoOptions& options) : CAppBase(inst) {
    mainWindow = std::make_unique<CDemoWnd>(inst);
    mainWindow->setPlayerTiming(options.timing);
    if (options.defaultFile) mainWindow->setDefaultFile(options.defaultFile);
    mainWindow->create(nullptr);
    plugWindow = std::make_unique<CPlugWnd>(inst);
    if (options.factory) plugWindow->setFactory(options.factory);
    if (mainWindow->handle() && plugWindow->loadEffect() &&
        plugWindow->create(mainWindow->handle())) {
        platform::showWindow(plugWindow->handle(), platform::kShowNormal);
        platform::showWindow(mainWindow->handle(), platform::kShowNormal);
        mainWindow->startPlayer(inst, plugWindow.get());
        started_ = true;
    } else {
        platform::postQuitMessage(kStartFailed);
    }
}

CDemoApp::~CDemoApp() {
    // The player goes before the effect it plays through; the windows go with the main window.
    if (mainWindow && mainWindow->handle()) platform::destroyWindow(mainWindow->handle());
    // Without this, reverse member order would free plugWindow, and the effect with it, before
    // mainWindow.
    mainWindow.reset();
}

}  // namespace app
