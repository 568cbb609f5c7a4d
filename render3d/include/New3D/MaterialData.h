// The device-independent description of a material: its name, id and passes, each pass with its
// texture, texture-stage settings, fixed-function render states and colours. A material file or a
// MaterialSourceData record fills it once; the device material that adopts it (DX8Material) owns it
// from then on and turns each pass into device state.
#pragma once

#include "New3D/RenderStates.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>

namespace Math
{
struct Mat4;
}

namespace New3D
{

class IMapEffect;
class TCEffect;

// Seven 32-bit words; ARGB words hold alpha in bits 24-31, red 16-23, green 8-15, blue 0-7.
struct MaterialShadingData
{
    std::uint32_t emissionColor = 0x00000000;
    std::uint32_t ambientColor = 0xFFFFFFFF;
    std::uint32_t diffuseColor = 0xFFFFFFFF;
    std::uint32_t specularColor = 0xFFFFFFFF;
    float specularCoef = 0.0f;
    RenderStates::ShadingType shader = RenderStates::ShadingType::Lambert;
    std::uint32_t rimColor = 0x00000000;
};

static_assert(sizeof(MaterialShadingData) == 28, "the shading words are 28 bytes");

// A colour given as four floats becomes an ARGB word: each component times 255, truncated toward
// zero, low 8 bits kept, without clamping (1.5 gives 126).
std::uint32_t ColorFromFloats(float red, float green, float blue, float alpha);

// One rendering pass. It owns its matrices and effects and holds one instance of its texture,
// which it gives back to the texture manager when destroyed.
struct MaterialPassData
{
    MaterialPassData() = default;
    ~MaterialPassData();
    MaterialPassData(const MaterialPassData&) = delete;
    MaterialPassData& operator=(const MaterialPassData&) = delete;

    // Back to the values each "PASS" element of a material file starts from: the render states,
    // texture-stage settings and texture are reset (the texture instance and fixed matrix given back);
    // the effects, shading words and shadow receiving stay; noSpecular follows the shading model.
    void ResetForFile();
    // Gives back the texture instance and takes the new one (0 for none).
    void SetTexture(System::EntityId instance);
    // True unless the shading model leaves specular highlights on (Phong, Blinn).
    static bool ShadingHasNoSpecular(RenderStates::ShadingType shader);

    System::EntityId texture = 0; // texture instance, 0 = none
    RenderStates::UVGenerator uvGen = RenderStates::UVGenerator::UV0;
    RenderStates::UVAddress addressU = RenderStates::UVAddress::Wrap;
    RenderStates::UVAddress addressV = RenderStates::UVAddress::Wrap;
    std::uint32_t borderColor = 0;
    RenderStates::Filter magFilter = RenderStates::Filter::Linear;
    RenderStates::Filter minFilter = RenderStates::Filter::Linear;
    RenderStates::Filter mipFilter = RenderStates::Filter::Linear;
    float mipMapLodBias = 0.0f;
    Math::Mat4* uvMatrix = nullptr; // fixed texture-coordinate matrix, owned; null = none
    Math::Mat4* tcMatrix = nullptr; // result of the texture-coordinate effects, owned
    TCEffect** tcEffects = nullptr; // owned array of owned effects, in file order
    std::uint32_t numTcEffects = 0;
    MaterialShadingData shading;
    bool alphaTestEnable = false;
    bool alphaBlendEnable = false;
    std::int32_t alphaRef = 0;
    RenderStates::Compare alphaFunc = RenderStates::Compare::Never;
    bool zDisable = false;
    bool zWriteDisable = false;
    std::int32_t zBias = 0;
    RenderStates::Compare zFunc = RenderStates::Compare::LessOrEqual;
    RenderStates::FillMode fillMode = RenderStates::FillMode::Solid;
    bool lightDisable = false;
    bool edgeAntialiasEnable = false;
    bool ditherEnable = false;
    bool fogDisable = false;
    bool noSpecular = false;
    RenderStates::Operand sourceOp = RenderStates::Operand::One;
    RenderStates::Operand destOp = RenderStates::Operand::Zero;
    RenderStates::CullType cullType = RenderStates::CullType::CW;
    bool receiveShadow = true;
    System::TVector<IMapEffect*> mapEffects; // colour effects, owned, in file order
};

class MaterialData
{
public:
    // id: a fresh dynamic id until the material manager files the material under its own id.
    MaterialData(System::EntityId id, std::int32_t numPasses, const System::TString& name);
    ~MaterialData();
    MaterialData(const MaterialData&) = delete;
    MaterialData& operator=(const MaterialData&) = delete;

    // Replaces the passes by count new ones (at least 1).
    void AllocatePasses(std::int32_t count);

    System::TString name;
    System::EntityId id;
    MaterialPassData* passes = nullptr; // owned, numPasses of them
    std::int32_t numPasses = 0;
};

// A fixed 160-byte record describing a simple one-pass material without a file; mesh files store
// it byte for byte.
struct MaterialSourceData
{
    enum Flags : std::uint32_t
    {
        DoubleSided = 0x001,
        ZDisabled = 0x004,
        NoTexture = 0x008, // name is no texture: nothing is loaded and no file looked for
        NoMipMaps = 0x010,
        PointFilter = 0x020,
        ClampU = 0x040,
        ClampV = 0x080,
        CullCCW = 0x100,
    };

    // The name up to its NUL, or all 128 bytes when it has none.
    System::TString GetName() const;
    // Stores at most 128 bytes of text, NUL-terminated when it is shorter.
    void SetName(const System::TString& text);

    char name[128] = {};
    MaterialShadingData shading;
    std::uint32_t flags = 0;
};

static_assert(sizeof(MaterialSourceData) == 160, "a material source record is 160 bytes");

} // namespace New3D
