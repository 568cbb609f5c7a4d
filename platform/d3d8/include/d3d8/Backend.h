// Our own controls of the device layer: which back-end Direct3DCreate8 makes,
// the window token and the screenshot. The recording back-end is the default;
// its test controls are in RecordingControls.h, its call log in CallLog.h.
#pragma once

#include "d3d8/d3d8.h"

#include <cstdint>

namespace D3D8
{

enum class Backend
{
    Recording,
    OpenGL
};

// Takes effect at the next Direct3DCreate8.
void SelectBackend(Backend backend);
Backend SelectedBackend();

// The token the application hands the renderer for its one window.
inline HWND MainWindowToken()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
}

// Writes the current back buffer (as drawn so far, before Present) to a PNG file.
// False, with a log line, when the device has no pixels (recording) or the file fails.
bool SaveScreenshot(IDirect3DDevice8* device, const char* path);

} // namespace D3D8
