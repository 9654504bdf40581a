// The Windows GET with a chosen time-out, so that tests need not wait the interface's full time-out.
#pragma once

#include "platform/HttpGet.h"

#include <cstdint>

namespace platform::win32 {

// As StartHttpGet, with the failure posted when no outcome arrived within `timeoutMs`.
HttpGetStart StartHttpGetWithTimeout(const std::string& url, NativeWnd notify,
                                                        std::uint32_t timeoutMs);

}  // namespace platform::win32
