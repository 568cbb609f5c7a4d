/*
 * Translates between the engine's render state enums and the Direct3D 8 constants, one switch per
 * state and without any shared state. Each function maps a value it does not list to a fixed
 * fallback instead of reporting an error. For the primitive and index types the fallback marks the
 * value as unusable, while for the other states it is an ordinary setting, so an unlisted value
 * there passes silently. A new enum value therefore needs its own case here.
 */
#include "New3D/RenderStateConversion.h"

namespace New3D
{

// Unlisted types give D3DPT_FORCE_DWORD, which is not a drawable type, so a caller can test for it
// before drawing.
D3DPRIMITIVETYPE ConvertToDXPrimitiveType(PrimitiveType type)
{
    switch (type)
    {
    case PrimitiveType::PointList:
        return D3DPT_POINTLIST;
    case PrimitiveType::LineList:
        return D3DPT_LINELIST;
    case PrimitiveType::LineStrip:
        return D3DPT_LINESTRIP;
    case PrimitiveType::TriangleList:
        return D3DPT_TRIANGLELIST;
    case PrimitiveType::TriangleFan:
        return D3DPT_TRIANGLEFAN;
    case PrimitiveType::TriangleStrip:
        return D3DPT_TRIANGLESTRIP;
    default:
        return D3DPT_FORCE_DWORD;
    }
}

// The inverse of ConvertToDXPrimitiveType for the six listed types. D3DPT_FORCE_DWORD falls to the
// default, so an unlisted type comes back as None.
PrimitiveType ConvertFromDXPrimitiveType(D3DPRIMITIVETYPE type)
{
    switch (type)
    {
    case D3DPT_POINTLIST:
        return PrimitiveType::PointList;
    case D3DPT_LINELIST:
        return PrimitiveType::LineList;
    case D3DPT_LINESTRIP:
        return PrimitiveType::LineStrip;
    case D3DPT_TRIANGLELIST:
        return PrimitiveType::TriangleList;
    case D3DPT_TRIANGLEFAN:
        return PrimitiveType::TriangleFan;
    case D3DPT_TRIANGLESTRIP:
        return PrimitiveType::TriangleStrip;
    default:
        return PrimitiveType::None;
    }
}

// Only the two index buffer formats are known; vertex or texture formats give Unknown.
IndexType ConvertFromDXIndexType(D3DFORMAT format)
{
    switch (format)
    {
    case D3DFMT_INDEX16:
        return IndexType::Index16;
    case D3DFMT_INDEX32:
        return IndexType::Index32;
    default:
        return IndexType::Unknown;
    }
}

// Direct3D names the winding that is removed, not the one that is kept: CW drops triangles whose
// vertices run clockwise on screen. Other values turn culling off, so both sides are drawn.
D3DCULL ConvertToDXCullMode(RenderStates::CullType cull)
{
    switch (cull)
    {
    case RenderStates::CullType::CW:
        return D3DCULL_CW;
    case RenderStates::CullType::CCW:
        return D3DCULL_CCW;
    default:
        return D3DCULL_NONE;
    }
}

// Anything but points and wires is drawn solid.
D3DFILLMODE ConvertToDXFillMode(RenderStates::FillMode fill)
{
    switch (fill)
    {
    case RenderStates::FillMode::Point:
        return D3DFILL_POINT;
    case RenderStates::FillMode::Wire:
        return D3DFILL_WIREFRAME;
    default:
        return D3DFILL_SOLID;
    }
}

// None is a real choice with its own case, and as a mip filter it turns mipmapping off. Only
// unlisted values become linear.
D3DTEXTUREFILTERTYPE ConvertToDXFilter(RenderStates::Filter filter)
{
    switch (filter)
    {
    case RenderStates::Filter::None:
        return D3DTEXF_NONE;
    case RenderStates::Filter::Point:
        return D3DTEXF_POINT;
    case RenderStates::Filter::Anisotropic:
        return D3DTEXF_ANISOTROPIC;
    case RenderStates::Filter::FlatCubic:
        return D3DTEXF_FLATCUBIC;
    case RenderStates::Filter::GaussianCubic:
        return D3DTEXF_GAUSSIANCUBIC;
    default:
        return D3DTEXF_LINEAR;
    }
}

D3DSHADEMODE ConvertToDXShadeMode(RenderStates::ShadingType shading)
{
    switch (shading)
    {
    // Both lighting models share the one Phong constant, so the difference between them is lost
    // here and must be handled elsewhere if it matters.
    case RenderStates::ShadingType::Phong:
    case RenderStates::ShadingType::Blinn:
        return D3DSHADE_PHONG;
    case RenderStates::ShadingType::Flat:
        return D3DSHADE_FLAT;
    default:
        return D3DSHADE_GOURAUD;
    }
}

// Wrap is the fallback, so coordinates outside 0..1 repeat the texture: 1.25 samples the same
// place as 0.25.
D3DTEXTUREADDRESS ConvertToDXTextureAddress(RenderStates::UVAddress address)
{
    switch (address)
    {
    case RenderStates::UVAddress::Mirror:
        return D3DTADDRESS_MIRROR;
    case RenderStates::UVAddress::Clamp:
        return D3DTADDRESS_CLAMP;
    case RenderStates::UVAddress::Border:
        return D3DTADDRESS_BORDER;
    case RenderStates::UVAddress::MirrorOnce:
        return D3DTADDRESS_MIRRORONCE;
    default:
        return D3DTADDRESS_WRAP;
    }
}

// Splits a generator into the two parts of a texture coordinate index state: the flags occupy the
// high bits and the set number the low ones, so they can be combined with OR. UV2 gives flags 0
// and set 2. Both pointers must be valid, as both are written on every call.
void ConvertToDXUVGenerator(RenderStates::UVGenerator generator, DWORD* generationFlags, DWORD* coordinateSet)
{
    *generationFlags = 0;
    *coordinateSet = 0;
    switch (generator)
    {
    // Sets are counted from zero, so 1 selects the second set in the vertex.
    case RenderStates::UVGenerator::UV1:
        *coordinateSet = 1;
        break;
    case RenderStates::UVGenerator::UV2:
        *coordinateSet = 2;
        break;
    // This case and the next two have the device compute the coordinates in camera space, so the
    // set number stays 0.
    case RenderStates::UVGenerator::EnvCamSpaceNorm:
        *generationFlags = D3DTSS_TCI_CAMERASPACENORMAL;
        break;
    case RenderStates::UVGenerator::EnvCamSpacePos:
        *generationFlags = D3DTSS_TCI_CAMERASPACEPOSITION;
        break;
    case RenderStates::UVGenerator::EnvCamSpaceReflect:
        *generationFlags = D3DTSS_TCI_CAMERASPACEREFLECTIONVECTOR;
        break;
    default:
        break;
    }
}

// Takes the engine's argument and gives the D3DTA_ value. The result is a bare source selector;
// modifiers such as complement are not added.
DWORD ConvertFromDXTextureArg(RenderStates::TextureArgs argument)
{
    switch (argument)
    {
    case RenderStates::TextureArgs::Current:
        return D3DTA_CURRENT;
    case RenderStates::TextureArgs::Diffuse:
        return D3DTA_DIFFUSE;
    case RenderStates::TextureArgs::Specular:
        return D3DTA_SPECULAR;
    case RenderStates::TextureArgs::Temp:
        return D3DTA_TEMP;
    case RenderStates::TextureArgs::Factor:
        return D3DTA_TFACTOR;
    default:
        return D3DTA_TEXTURE;
    }
}

// Unlisted values become less-or-equal, the usual depth test, which lets a later pass at equal
// depth draw over the first.
D3DCMPFUNC ConvertToDXCompare(RenderStates::Compare compare)
{
    switch (compare)
    {
    case RenderStates::Compare::Never:
        return D3DCMP_NEVER;
    case RenderStates::Compare::Always:
        return D3DCMP_ALWAYS;
    case RenderStates::Compare::Less:
        return D3DCMP_LESS;
    case RenderStates::Compare::Greater:
        return D3DCMP_GREATER;
    case RenderStates::Compare::GreaterOrEqual:
        return D3DCMP_GREATEREQUAL;
    case RenderStates::Compare::Equal:
        return D3DCMP_EQUAL;
    case RenderStates::Compare::NotEqual:
        return D3DCMP_NOTEQUAL;
    default:
        return D3DCMP_LESSEQUAL;
    }
}

// Gives one factor, so source and destination need a call each. SrcAlpha with InvSrcAlpha is
// ordinary transparency under additive blending: at alpha 0.25 the result is 0.25 of the source
// plus 0.75 of the destination.
D3DBLEND ConvertToDXBlendState(RenderStates::Operand operand)
{
    switch (operand)
    {
    case RenderStates::Operand::One:
        return D3DBLEND_ONE;
    case RenderStates::Operand::DestColor:
        return D3DBLEND_DESTCOLOR;
    case RenderStates::Operand::SrcColor:
        return D3DBLEND_SRCCOLOR;
    case RenderStates::Operand::InvSrcColor:
        return D3DBLEND_INVSRCCOLOR;
    case RenderStates::Operand::InvDestColor:
        return D3DBLEND_INVDESTCOLOR;
    case RenderStates::Operand::SrcAlpha:
        return D3DBLEND_SRCALPHA;
    case RenderStates::Operand::DestAlpha:
        return D3DBLEND_DESTALPHA;
    case RenderStates::Operand::InvSrcAlpha:
        return D3DBLEND_INVSRCALPHA;
    case RenderStates::Operand::InvDestAlpha:
        return D3DBLEND_INVDESTALPHA;
    // Zero removes that side's contribution, so an unlisted operand makes its side vanish from the
    // sum.
    default:
        return D3DBLEND_ZERO;
    }
}

} // namespace New3D
