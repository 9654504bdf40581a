// The headless desktop has no rich edit module and no COM: nothing to load or initialise.
#include "platform/ProgramRuntime.h"

namespace platform {

void* LoadRichEditModule() { return nullptr; }
void FreeRichEditModule(void*) {}
bool InitializeComRuntime() { return true; }
void UninitializeComRuntime() {}

}  // namespace platform
