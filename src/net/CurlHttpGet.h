// The login's asynchronous GET over libcurl: one thread per request, outcome posted to a window.
#pragma once

#include "platform/HttpGet.h"

#include <functional>
#include <memory>
#include <string>

namespace net {

// Starts a GET of `url` on its own thread; when it ends, posts platform::kWmHttpGetReply (status
// 200) or platform::kWmHttpGetFailed to `notify`, unless the request was aborted or destroyed first.
// Always sent: libcurl is part of the program.
platform::HttpGetStart StartCurlHttpGet(const std::string& url, platform::NativeWnd notify);

// How the login starts its request: the platform's component on Windows, libcurl elsewhere; tests
// of windows may put the headless double in its place.
using HttpGetStarter = std::function<platform::HttpGetStart(const std::string& url, platform::NativeWnd notify)>;
HttpGetStarter DefaultHttpGetStarter();

}  // namespace net
