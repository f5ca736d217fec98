#pragma once
// wxWidgets inside the wizard library: a host may be a plain C program, an SDL game or a wx program.
// The first call that needs windows starts wx when no application runs yet; the library's unloading
// cleans up only what it started itself.
#include <string>

namespace pelreg::ui {

// True when wx is ready on this thread (started now, earlier, or by the host). Without a display
// it answers false with the reason.
bool EnsureWxStarted(std::string* error);
// Keeps the toolkit's libraries loaded for the life of the process (called when the wizard loads).
void PinToolkitLibraries();
// Called when the library is unloaded.
void StopWxIfStarted();

// Makes the dialog's native window a transient child of the host's window, but only when the
// handle is one of this process's GTK top-level windows: a stray pointer from a host is never
// dereferenced.
void AttachToHostWindow(void* dialogHandle, void* hostWindow);

} // namespace pelreg::ui
