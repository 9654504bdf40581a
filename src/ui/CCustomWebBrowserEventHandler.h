// How a page shown as part of a window (the knowledge-base window's banner, an answer's page) is
// hosted: no border round it, no scroll bars, and the browser's own context menu.
#pragma once

namespace uikit {
class WebBrowser;
}

namespace ui {

class CCustomWebBrowserEventHandler {
public:
    // Hosts the pages `browser` loads from now on this way.
    void Attach(uikit::WebBrowser& browser) const;
};

}  // namespace ui
