// A material over texels made in memory: the font atlases and the interface's plain fill are drawn with
// one. The material blends by the texels' alpha (times the vertices'), is unlit, two-sided and writes no
// depth; its texture lies in the managed pool, so it survives a device reset.
#pragma once

#include "System/EntityId.h"
#include "System/TString.h"

#include <cstdint>

namespace Font
{

// A new texture and material of that name over width x height A8R8G8B8 texels (rows top first), and
// one instance of the material for the caller to give back to the material manager. 0, with an ERROR
// line, when the name is taken or there is no texture or material manager or device to make them.
System::EntityId CreatePixelMaterial(const System::TString& name, unsigned width, unsigned height,
                                     const std::uint32_t* argb);

} // namespace Font
