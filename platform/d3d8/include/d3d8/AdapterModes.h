// The display modes an adapter lists for its monitor, as a Direct3D adapter does: every standard size
// that fits the desktop, and the desktop's own size, whatever the window system offers for full screen
// (many X servers list only the desktop mode).
#pragma once

#include "d3d8/d3d8.h"

#include <vector>

namespace D3D8
{

// The modes of a `desktop`-sized monitor, in its format and refresh rate, smallest first (by width,
// then height), each size once.
std::vector<D3DDISPLAYMODE> AdapterModes(const D3DDISPLAYMODE& desktop);

} // namespace D3D8
