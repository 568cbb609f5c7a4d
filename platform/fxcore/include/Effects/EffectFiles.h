// The effect files, XML object files read through the file accessor: an ".emt" file holds one
// EmitterDescription, a ".seq" file one SequenceDescription whose entries name other effect files.
#pragma once

#include "CF/ArrayProperty.h"
#include "CF/ReflectedClass.h"
#include "Effects/EffectDescription.h"
#include "Math/Color.h"
#include "System/TString.h"

namespace Effects
{

// Registers the description classes; a second call does nothing.
void RegisterEffectFileClasses();

// Reads the named effect file, following sequences, into `out` (emptied first). A missing or broken
// file, or a sequence that reaches itself, logs one ERROR line and gives false with no emitters.
bool ReadEffectFile(const System::TString& name, EffectDescription& out);

// The largest capacity and palette an effect file may ask for.
constexpr std::uint32_t MaxParticlesLimit = 65536;
constexpr std::uint32_t PaletteSizeLimit = 65536;

class ColorKeyDescription : public CF::IPropContainer
{
    CF_DECLARE_CLASS(ColorKeyDescription, CF::IPropContainer, 0x4D51DA96)
public:
    const Math::Color& GetColor() const { return m_Key.color; }
    void SetColor(const Math::Color& color) { m_Key.color = color; }
    const float& GetTime() const { return m_Key.time; }
    void SetTime(const float& time) { m_Key.time = time; }
    const Math::ColorKey& GetKey() const { return m_Key; }

private:
    Math::ColorKey m_Key;
};

// One property per field of the emitter's properties; ranges as a Min and a Max property.
class EmitterDescription : public CF::IPropContainer
{
    CF_DECLARE_CLASS(EmitterDescription, CF::IPropContainer, 0x4D51DA97)
public:
    using ColorKeyArray =
        CF::ArrayPropertyImpl<ColorKeyDescription*, System::Int2Type<CF::PRT_PropContainerPtr>>;

#define EFFECTS_EMITTER_FIELD(Type, Name, field)                                                             \
    const Type& Get##Name() const                                                                            \
    {                                                                                                        \
        return m_Emitter.field;                                                                              \
    }                                                                                                        \
    void Set##Name(const Type& value)                                                                        \
    {                                                                                                        \
        m_Emitter.field = value;                                                                             \
    }
    EFFECTS_EMITTER_FIELD(Math::Vec3, AuxMin, auxRange.min)
    EFFECTS_EMITTER_FIELD(Math::Vec3, AuxMax, auxRange.max)
    EFFECTS_EMITTER_FIELD(Math::Vec3, PositionMin, positionRange.min)
    EFFECTS_EMITTER_FIELD(Math::Vec3, PositionMax, positionRange.max)
    EFFECTS_EMITTER_FIELD(Math::Vec3, DirectionMin, directionRange.min)
    EFFECTS_EMITTER_FIELD(Math::Vec3, DirectionMax, directionRange.max)
    EFFECTS_EMITTER_FIELD(Math::Vec2, SizeMin, sizeRange.min)
    EFFECTS_EMITTER_FIELD(Math::Vec2, SizeMax, sizeRange.max)
    EFFECTS_EMITTER_FIELD(Math::Vec3, Acceleration, acceleration)
    EFFECTS_EMITTER_FIELD(Math::Vec3, TurnToPoint, turnToPoint)
    EFFECTS_EMITTER_FIELD(float, EmissionRateMin, emissionRate.min)
    EFFECTS_EMITTER_FIELD(float, EmissionRateMax, emissionRate.max)
    EFFECTS_EMITTER_FIELD(float, SpeedMin, speedRange.min)
    EFFECTS_EMITTER_FIELD(float, SpeedMax, speedRange.max)
    EFFECTS_EMITTER_FIELD(std::int32_t, CountMin, countRange.min)
    EFFECTS_EMITTER_FIELD(std::int32_t, CountMax, countRange.max)
    EFFECTS_EMITTER_FIELD(Math::Vec2, EndSizeScale, endSizeScale)
    EFFECTS_EMITTER_FIELD(Math::Vec2, Tiles, tiles)
    EFFECTS_EMITTER_FIELD(New3D::ParticleCoordinateSystem, CoordinateSystem, coordinateSystem)
    EFFECTS_EMITTER_FIELD(New3D::ParticleDirection, Direction, direction)
    EFFECTS_EMITTER_FIELD(New3D::ParticleOrientation, Orientation, orientation)
    EFFECTS_EMITTER_FIELD(New3D::ParticleTurnTo, TurnTo, turnTo)
    EFFECTS_EMITTER_FIELD(float, LifeTime, lifeTime)
    EFFECTS_EMITTER_FIELD(float, EmissionTime, emissionTime)
    EFFECTS_EMITTER_FIELD(float, AnimationSpeed, animationSpeed)
    EFFECTS_EMITTER_FIELD(std::uint32_t, MaxParticles, maxParticles)
    EFFECTS_EMITTER_FIELD(std::uint32_t, PaletteSize, paletteSize)
    EFFECTS_EMITTER_FIELD(bool, IsEmitting, isEmitting)
    EFFECTS_EMITTER_FIELD(bool, RandomStartFrame, randomStartFrame)
    EFFECTS_EMITTER_FIELD(bool, InheritVelocity, inheritVelocity)
    EFFECTS_EMITTER_FIELD(System::TString, Material, materialName)
#undef EFFECTS_EMITTER_FIELD

    const ColorKeyArray& GetColorScale() const
    {
        return m_ColorScale;
    }
    void SetColorScale(const ColorKeyArray& keys)
    {
        m_ColorScale.CopyFrom(keys);
    }

    // The properties with the colour keys, the sizes that memory and loops depend on bounded (WARNING
    // for each bound applied; `file` names the file in the line).
    New3D::ParticleEmitterProperties MakeProperties(const System::TString& file) const;

private:
    New3D::ParticleEmitterProperties m_Emitter;
    ColorKeyArray m_ColorScale;
};

class SequenceEntry : public CF::IPropContainer
{
    CF_DECLARE_CLASS(SequenceEntry, CF::IPropContainer, 0x4D51DA98)
public:
    const System::TString& GetFile() const { return m_File; }
    void SetFile(const System::TString& file) { m_File = file; }
    // Milliseconds after the start of the sequence.
    const float& GetStartTime() const { return m_StartTime; }
    void SetStartTime(const float& time) { m_StartTime = time; }
    const Math::Mat4& GetOffset() const { return m_Offset; }
    void SetOffset(const Math::Mat4& offset) { m_Offset = offset; }

private:
    System::TString m_File;
    float m_StartTime = 0.0f;
    Math::Mat4 m_Offset;
};

class SequenceDescription : public CF::IPropContainer
{
    CF_DECLARE_CLASS(SequenceDescription, CF::IPropContainer, 0x4D51DA99)
public:
    using EntryArray = CF::ArrayPropertyImpl<SequenceEntry*, System::Int2Type<CF::PRT_PropContainerPtr>>;

    const EntryArray& GetEntries() const { return m_Entries; }
    void SetEntries(const EntryArray& entries) { m_Entries.CopyFrom(entries); }

private:
    EntryArray m_Entries;
};

} // namespace Effects
