// The program's call into a page's script: a named page function with text arguments.
#pragma once

#include "platform/WebView.h"

#include <string>
#include <vector>

namespace uikit {
class WebBrowser;
}

namespace ui {

// Calls the page function `name` of the page `browser` shows and returns what it returned. The
// arguments reach the function last first (the pages are written for that order). When there is
// no page, no script on it or no such function, the result is a text saying so and nothing is
// shown; when the function fails, a message box says so and the result is empty.
platform::ScriptValue CallScript(uikit::WebBrowser& browser, const std::wstring& name,
                                 const std::vector<std::wstring>& args);

}  // namespace ui
