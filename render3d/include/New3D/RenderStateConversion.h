// Conversions of the renderer's enumerations (RenderStates.h) to the Direct3D 8 values the device
// expects, and of two Direct3D values back. Pure functions; a value outside an enumeration's list
// converts like its default.
#pragma once

#include "New3D/RenderStates.h"
#include "d3d8/d3d8.h"

namespace New3D
{

// Unlisted values give D3DPT_FORCE_DWORD.
D3DPRIMITIVETYPE ConvertToDXPrimitiveType(PrimitiveType type);
// Unlisted Direct3D values give PrimitiveType::None (7).
PrimitiveType ConvertFromDXPrimitiveType(D3DPRIMITIVETYPE type);
IndexType ConvertFromDXIndexType(D3DFORMAT format);
D3DCULL ConvertToDXCullMode(RenderStates::CullType cull);
D3DFILLMODE ConvertToDXFillMode(RenderStates::FillMode fill);
D3DTEXTUREFILTERTYPE ConvertToDXFilter(RenderStates::Filter filter);
D3DSHADEMODE ConvertToDXShadeMode(RenderStates::ShadingType shading);
D3DTEXTUREADDRESS ConvertToDXTextureAddress(RenderStates::UVAddress address);
// Writes the texture-coordinate generation flags and the coordinate set.
void ConvertToDXUVGenerator(RenderStates::UVGenerator generator, DWORD* generationFlags,
                            DWORD* coordinateSet);
// Despite its name, converts to the Direct3D texture argument.
DWORD ConvertFromDXTextureArg(RenderStates::TextureArgs argument);
D3DCMPFUNC ConvertToDXCompare(RenderStates::Compare compare);
D3DBLEND ConvertToDXBlendState(RenderStates::Operand operand);

} // namespace New3D
