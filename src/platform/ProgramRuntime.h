// What the program's entry prepares for its windows: the rich edit module and the COM and OLE
// runtimes of the UI thread.
#pragma once

namespace platform {

// Loads the rich edit control's module; it stays loaded until FreeRichEditModule. Null when it
// cannot be loaded (or the system has none).
void* LoadRichEditModule();
void FreeRichEditModule(void* module);

// Initialises COM for the calling thread; false when that fails. OLE follows, its result unused.
bool InitializeComRuntime();
// Undoes InitializeComRuntime: OLE, then COM.
void UninitializeComRuntime();

}  // namespace platform
