// How a page shown as part of a window is hosted.
#include "ui/CCustomWebBrowserEventHandler.h"

#include "uikit/WebBrowser.h"

namespace ui {

// The browser's own context menu is the web view's default.
void CCustomWebBrowserEventHandler::Attach(uikit::WebBrowser& browser) const { browser.SetHostOptions(true, true); }

}  // namespace ui
