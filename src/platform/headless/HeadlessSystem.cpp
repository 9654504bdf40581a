// Resets every test control of the headless system services at once.
#include "platform/headless/HeadlessSystem.h"

namespace platform::headless {

void ResetSystem() {
    ScriptStartProcessResult(std::nullopt);
    ScriptShellOpenResult(true);
    ClearProcessLogs();
    ClearFileVersions();
    ScriptNetworkAdapters(std::nullopt);
    SetFixedLocalTime(std::nullopt);
    SetFixedTickCount(std::nullopt);
}

}  // namespace platform::headless
