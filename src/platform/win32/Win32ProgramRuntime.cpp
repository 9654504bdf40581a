// The rich edit module and the COM and OLE runtimes of the UI thread.
#include "platform/ProgramRuntime.h"

#include <windows.h>
#include <ole2.h>

namespace platform {

void* LoadRichEditModule() { return reinterpret_cast<void*>(LoadLibraryW(L"Riched20.dll")); }

void FreeRichEditModule(void* module) {
    if (module) FreeLibrary(static_cast<HMODULE>(module));
}

bool InitializeComRuntime() {
    if (FAILED(CoInitialize(nullptr))) return false;
    OleInitialize(nullptr);
    return true;
}

void UninitializeComRuntime() {
    OleUninitialize();
    CoUninitialize();
}

}  // namespace platform
