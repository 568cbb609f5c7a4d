// The renderer's own enumerations of primitives, index formats and per-pass render states,
// independent of Direct3D (RenderStateConversion.h maps them). Material passes store them as
// 32-bit values; a value outside the listed ones converts like the default of its conversion.
#pragma once

#include <cstdint>

namespace New3D
{

enum class PrimitiveType : std::uint32_t
{
    PointList = 0,
    LineList = 1,
    LineStrip = 2,
    TriangleList = 3,
    TriangleFan = 4,
    TriangleStrip = 5,
    None = 7,
};

enum class IndexType : std::uint32_t
{
    Index8 = 0,
    Index16 = 1,
    Index32 = 2,
    Unknown = 3,
};

// Shade mode switched by the display objects; other values send nothing.
enum class ShadeMode : std::uint32_t
{
    Flat = 0,
    Gouraud = 1,
};

// Stored and returned by the render manager, never interpreted by it.
using RenderMode = std::uint32_t;

namespace RenderStates
{

enum class CullType : std::int32_t
{
    CW = 0,
    None = 1,
    CCW = 2,
};

enum class FillMode : std::int32_t
{
    Solid = 0,
    Point = 1,
    Wire = 2,
};

enum class Filter : std::int32_t
{
    Linear = 0,
    None = 1, // as a mip filter: no mip-mapping
    Point = 2,
    Anisotropic = 3,
    FlatCubic = 4,
    GaussianCubic = 5,
};

enum class ShadingType : std::int32_t
{
    Lambert = 0,
    Phong = 1,
    Blinn = 2,
    Flat = 3,
};

enum class UVAddress : std::int32_t
{
    Wrap = 0,
    Mirror = 1,
    Clamp = 2,
    Border = 3,
    MirrorOnce = 4,
};

enum class UVGenerator : std::int32_t
{
    UV0 = 0,
    UV1 = 1,
    UV2 = 2,
    EnvCamSpaceNorm = 3,
    EnvCamSpacePos = 4,
    EnvCamSpaceReflect = 5,
};

enum class TextureArgs : std::int32_t
{
    Texture = 0,
    Current = 1,
    Diffuse = 2,
    Specular = 3,
    Temp = 4,
    Factor = 5,
};

enum class Compare : std::int32_t
{
    Never = 0,
    Always = 1,
    Less = 2,
    LessOrEqual = 3,
    Greater = 4,
    GreaterOrEqual = 5,
    Equal = 6,
    NotEqual = 7,
};

enum class Operand : std::int32_t
{
    One = 0,
    Zero = 1,
    DestColor = 2,
    SrcColor = 3,
    InvSrcColor = 4,
    InvDestColor = 5,
    SrcAlpha = 6,
    DestAlpha = 7,
    InvSrcAlpha = 8,
    InvDestAlpha = 9,
};

} // namespace RenderStates

} // namespace New3D
