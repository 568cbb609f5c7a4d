/*
 * Turns effect files into a flat list of emitters. ReadEffectFile starts AppendEffect with no
 * offset and no delay; an emitter file adds one entry, while a sequence file calls AppendEffect
 * again for each of its entries, with offsets multiplied and start times added on the way down.
 * ReadObject loads one file's object and checks its class, and MakeProperties turns an emitter
 * description into bounded properties. The first problem met stops the whole read, and its text
 * travels back up to be logged once.
 */
#include "Effects/EffectFiles.h"

#include "CF/MetaData.h"
#include "CF/XMLLoader.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"

#include <algorithm>
#include <memory>

namespace Effects
{

void RegisterEffectFileClasses()
{
    ColorKeyDescription::RegClass();
    EmitterDescription::RegClass();
    SequenceEntry::RegClass();
    SequenceDescription::RegClass();
}

CF_IMPLEMENT_CLASS(ColorKeyDescription, "ColorKeyDescription", 1)

void ColorKeyDescription::Describe(CF::ClassBuilder<ColorKeyDescription>& c)
{
    c.Property<CF::PRT_Color>("Color", &ColorKeyDescription::GetColor, &ColorKeyDescription::SetColor,
                              Math::Color(1.0f, 1.0f, 1.0f, 1.0f));
    c.Property<CF::PRT_Float>("Time", &ColorKeyDescription::GetTime, &ColorKeyDescription::SetTime, 0.0f);
}

CF_IMPLEMENT_CLASS(EmitterDescription, "EmitterDescription", 1)

void EmitterDescription::Describe(CF::ClassBuilder<EmitterDescription>& c)
{
    using E = EmitterDescription;
    // The defaults below are read from a freshly made properties object, so they follow that
    // structure's own initial values instead of repeating them here.
    const New3D::ParticleEmitterProperties defaults;
    c.Property<CF::PRT_Vec3>("AuxMin", &E::GetAuxMin, &E::SetAuxMin, defaults.auxRange.min);
    c.Property<CF::PRT_Vec3>("AuxMax", &E::GetAuxMax, &E::SetAuxMax, defaults.auxRange.max);
    c.Property<CF::PRT_Vec3>("PositionMin", &E::GetPositionMin, &E::SetPositionMin,
                             defaults.positionRange.min);
    c.Property<CF::PRT_Vec3>("PositionMax", &E::GetPositionMax, &E::SetPositionMax,
                             defaults.positionRange.max);
    c.Property<CF::PRT_Vec3>("DirectionMin", &E::GetDirectionMin, &E::SetDirectionMin,
                             defaults.directionRange.min);
    c.Property<CF::PRT_Vec3>("DirectionMax", &E::GetDirectionMax, &E::SetDirectionMax,
                             defaults.directionRange.max);
    c.Property<CF::PRT_Vec2>("SizeMin", &E::GetSizeMin, &E::SetSizeMin, defaults.sizeRange.min);
    c.Property<CF::PRT_Vec2>("SizeMax", &E::GetSizeMax, &E::SetSizeMax, defaults.sizeRange.max);
    c.Property<CF::PRT_Vec3>("Acceleration", &E::GetAcceleration, &E::SetAcceleration, defaults.acceleration);
    c.Property<CF::PRT_Vec3>("TurnToPoint", &E::GetTurnToPoint, &E::SetTurnToPoint, defaults.turnToPoint);
    c.Property<CF::PRT_Float>("EmissionRateMin", &E::GetEmissionRateMin, &E::SetEmissionRateMin,
                              defaults.emissionRate.min);
    c.Property<CF::PRT_Float>("EmissionRateMax", &E::GetEmissionRateMax, &E::SetEmissionRateMax,
                              defaults.emissionRate.max);
    c.Property<CF::PRT_Float>("SpeedMin", &E::GetSpeedMin, &E::SetSpeedMin, defaults.speedRange.min);
    c.Property<CF::PRT_Float>("SpeedMax", &E::GetSpeedMax, &E::SetSpeedMax, defaults.speedRange.max);
    c.Property<CF::PRT_Int>("CountMin", &E::GetCountMin, &E::SetCountMin, defaults.countRange.min);
    c.Property<CF::PRT_Int>("CountMax", &E::GetCountMax, &E::SetCountMax, defaults.countRange.max);
    c.Property<CF::PRT_Vec2>("EndSizeScale", &E::GetEndSizeScale, &E::SetEndSizeScale, defaults.endSizeScale);
    c.Property<CF::PRT_Vec2>("Tiles", &E::GetTiles, &E::SetTiles, defaults.tiles);
    c.Property<CF::PRT_Enum>("CoordinateSystem", &E::GetCoordinateSystem, &E::SetCoordinateSystem,
                             defaults.coordinateSystem)
        .AddMeta<CF::MetaEnumId>(New3D::ParticleCoordinateSystemEnumId);
    c.Property<CF::PRT_Enum>("Direction", &E::GetDirection, &E::SetDirection, defaults.direction)
        .AddMeta<CF::MetaEnumId>(New3D::ParticleDirectionEnumId);
    c.Property<CF::PRT_Enum>("Orientation", &E::GetOrientation, &E::SetOrientation, defaults.orientation)
        .AddMeta<CF::MetaEnumId>(New3D::ParticleOrientationEnumId);
    c.Property<CF::PRT_Enum>("TurnTo", &E::GetTurnTo, &E::SetTurnTo, defaults.turnTo)
        .AddMeta<CF::MetaEnumId>(New3D::ParticleTurnToEnumId);
    c.Property<CF::PRT_Float>("LifeTime", &E::GetLifeTime, &E::SetLifeTime, defaults.lifeTime);
    c.Property<CF::PRT_Float>("EmissionTime", &E::GetEmissionTime, &E::SetEmissionTime,
                              defaults.emissionTime);
    c.Property<CF::PRT_Float>("AnimationSpeed", &E::GetAnimationSpeed, &E::SetAnimationSpeed,
                              defaults.animationSpeed);
    c.Property<CF::PRT_UInt>("MaxParticles", &E::GetMaxParticles, &E::SetMaxParticles, defaults.maxParticles);
    c.Property<CF::PRT_UInt>("PaletteSize", &E::GetPaletteSize, &E::SetPaletteSize, defaults.paletteSize);
    c.Property<CF::PRT_Bool>("IsEmitting", &E::GetIsEmitting, &E::SetIsEmitting, defaults.isEmitting);
    c.Property<CF::PRT_Bool>("RandomStartFrame", &E::GetRandomStartFrame, &E::SetRandomStartFrame,
                             defaults.randomStartFrame);
    c.Property<CF::PRT_Bool>("InheritVelocity", &E::GetInheritVelocity, &E::SetInheritVelocity,
                             defaults.inheritVelocity);
    c.Property<CF::PRT_String>("Material", &E::GetMaterial, &E::SetMaterial, defaults.materialName);
    // The metadata names the class expected of the array's elements. MakeProperties still checks
    // each element's class before it casts.
    c.Property<CF::PRT_PropContainer>("ColorScale", &E::GetColorScale, &E::SetColorScale)
        .AddMeta<CF::MetaInheritsFrom>(ColorKeyDescription::StaticClassId);
}

// Works on a copy, so the description keeps the values as they were set. The particle limit must
// be bounded before the counts, because their upper bound is taken from it.
New3D::ParticleEmitterProperties EmitterDescription::MakeProperties(const System::TString& file) const
{
    New3D::ParticleEmitterProperties properties = m_Emitter;
    if (properties.maxParticles > MaxParticlesLimit)
    {
        Tprintf("WARNING> Effect '%s': MaxParticles %u bounded to %u\n", file.c_str(),
                properties.maxParticles, MaxParticlesLimit);
        properties.maxParticles = MaxParticlesLimit;
    }
    if (properties.paletteSize > PaletteSizeLimit)
    {
        Tprintf("WARNING> Effect '%s': PaletteSize %u bounded to %u\n", file.c_str(), properties.paletteSize,
                PaletteSizeLimit);
        properties.paletteSize = PaletteSizeLimit;
    }
    // The cast cannot overflow, since the value is at most 65536 by now.
    const auto limit = static_cast<std::int32_t>(properties.maxParticles);
    // Both ends of the range are held between 0 and the particle limit. With MaxParticles 100, a
    // range of -5 to 250 becomes 0 to 100, with one warning for each end. Clamping both to the
    // same bounds never puts a minimum above a maximum that was not below it before. A limit of 0
    // makes both counts 0.
    for (std::int32_t* bound : {&properties.countRange.min, &properties.countRange.max})
    {
        const std::int32_t bounded = std::clamp(*bound, 0, limit);
        if (bounded != *bound)
        {
            Tprintf("WARNING> Effect '%s': particle count %d bounded to %d\n", file.c_str(), *bound, bounded);
            *bound = bounded;
        }
    }
    for (unsigned index = 0; index < m_ColorScale.GetSize(); ++index)
    {
        // The cast is there to call GetElementContainer on the member of a const object; the keys
        // are only read here.
        CF::IPropContainer* key = const_cast<ColorKeyArray&>(m_ColorScale).GetElementContainer(index);
        // An empty element or one of another class is left out without a warning. The class check
        // is what makes the static_cast below valid. Keys keep the order of the array; they are
        // not sorted by time.
        if (key &&
            CF::ClassFactory::Inst().InheritsFrom(key->GetClassId(), ColorKeyDescription::StaticClassId))
            properties.colorScale.push_back(static_cast<ColorKeyDescription*>(key)->GetKey());
    }
    return properties;
}

CF_IMPLEMENT_CLASS(SequenceEntry, "SequenceEntry", 1)

void SequenceEntry::Describe(CF::ClassBuilder<SequenceEntry>& c)
{
    c.Property<CF::PRT_String>("File", &SequenceEntry::GetFile, &SequenceEntry::SetFile, "");
    c.Property<CF::PRT_Float>("StartTime", &SequenceEntry::GetStartTime, &SequenceEntry::SetStartTime, 0.0f);
    c.Property<CF::PRT_Mat4>("Offset", &SequenceEntry::GetOffset, &SequenceEntry::SetOffset,
                             Math::Mat4::Identity);
}

CF_IMPLEMENT_CLASS(SequenceDescription, "SequenceDescription", 1)

void SequenceDescription::Describe(CF::ClassBuilder<SequenceDescription>& c)
{
    c.Property<CF::PRT_PropContainer>("Entries", &SequenceDescription::GetEntries,
                                      &SequenceDescription::SetEntries)
        .AddMeta<CF::MetaInheritsFrom>(SequenceEntry::StaticClassId);
}

namespace
{

// Compares exactly, case included, so "fire.EMT" does not end with ".emt". The length test comes
// first because the subtraction would wrap round for a text shorter than the ending.
bool EndsWith(const System::TString& text, const char* end)
{
    const std::size_t length = std::char_traits<char>::length(end);
    return text.size() >= length && text.compare(text.size() - length, length, end) == 0;
}

// The file's first object when it is of that class; null otherwise. What else it holds is destroyed.
template <typename Description>
std::unique_ptr<Description, void (*)(Description*)> ReadObject(const System::TString& name)
{
    // Loaded objects are ended through Destruct and not through a plain delete, so the pointer
    // carries this function as its deleter.
    auto destroy = [](Description* object)
    {
        if (object)
            object->Destruct(true);
    };
    std::unique_ptr<Description, void (*)(Description*)> result(nullptr, destroy);
    System::FileAccessor* files = System::FileAccessor::Inst();
    // Without a file accessor the stream is null and the file counts as missing, the same as one
    // that does not open.
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(name, System::FileAccessor::Read)
                                                      : nullptr);
    if (!stream || !stream->IsOpen())
        return result;
    CF::XMLLoader loader(*stream);
    CF::IPropContainer* object = nullptr;
    if (!loader.Load(&object, CF::LoadingSessionHolder(), false) || !object)
        return result;
    // A file that was not read to its end is refused even if its first object is usable. The
    // object does not belong to the result yet, so it has to be destroyed by hand here.
    if (!loader.WasReadWhole() ||
        !CF::ClassFactory::Inst().InheritsFrom(object->GetClassId(), Description::StaticClassId))
    {
        object->Destruct(true);
        return result;
    }
    // From here the returned pointer owns the object. The cast relies on the class check just
    // above.
    result.reset(static_cast<Description*>(object));
    return result;
}

// Appends the file's emitters, placed by `offset` and delayed by `startTime`. `open` holds the
// sequences being read, outermost first. False, with `problem` set, when the file cannot be had.
bool AppendEffect(const System::TString& name, const Math::Mat4& offset, float startTime,
                  System::TVector<System::TString>& open, EffectDescription& out, System::TString& problem)
{
    // An emitter file ends the recursion: it adds one emitter with the offset and start time
    // gathered from the sequences around it.
    if (EndsWith(name, ".emt"))
    {
        auto emitter = ReadObject<EmitterDescription>(name);
        if (!emitter)
        {
            problem = "'" + name + "' is missing or holds no emitter";
            return false;
        }
        out.emitters.push_back({emitter->MakeProperties(name), offset, startTime});
        return true;
    }
    if (!EndsWith(name, ".seq"))
    {
        problem = "'" + name + "' is no effect file";
        return false;
    }
    // Looks just at the sequences still being read, not at those already done. If a.seq names
    // b.seq twice in a row, both are accepted; if b.seq names a.seq, the list holds a.seq and
    // b.seq at that moment and the read fails. Without this test such a loop would recurse without
    // end.
    if (std::find(open.begin(), open.end(), name) != open.end())
    {
        problem = "sequence '" + name + "' reaches itself";
        return false;
    }
    auto sequence = ReadObject<SequenceDescription>(name);
    if (!sequence)
    {
        problem = "'" + name + "' is missing or holds no sequence";
        return false;
    }
    // Added before the entries are followed, so that a sequence naming itself directly is caught
    // too.
    open.push_back(name);
    auto& entries = const_cast<SequenceDescription::EntryArray&>(sequence->GetEntries());
    for (unsigned index = 0; index < entries.GetSize(); ++index)
    {
        CF::IPropContainer* element = entries.GetElementContainer(index);
        // Empty elements and those of another class are passed over, whereas an entry whose file
        // cannot be had fails the whole sequence.
        if (!element ||
            !CF::ClassFactory::Inst().InheritsFrom(element->GetClassId(), SequenceEntry::StaticClassId))
            continue;
        const auto* entry = static_cast<const SequenceEntry*>(element);
        // The entry's own offset stands on the left and that of the enclosing sequence on the
        // right, and this order must stay the same at each level. Times add up: an entry at 500 ms
        // in a sequence that itself starts at 200 ms starts at 700 ms.
        if (!AppendEffect(entry->GetFile(), entry->GetOffset() * offset, startTime + entry->GetStartTime(),
                          open, out, problem))
            return false;
    }
    // Taken off once the entries are done, which lets a later entry use the same sequence again.
    // The failing returns leave the name in place, as the whole read is given up then.
    open.pop_back();
    return true;
}

} // namespace

bool ReadEffectFile(const System::TString& name, EffectDescription& out)
{
    // Registering here lets files be read even when LoadStatics_Effects has not run.
    RegisterEffectFileClasses();
    out.emitters.clear();
    System::TVector<System::TString> open;
    System::TString problem;
    if (AppendEffect(name, Math::Mat4::Identity, 0.0f, open, out, problem))
        return true;
    Tprintf("ERROR> Effect '%s' has no emitters: %s\n", name.c_str(), problem.c_str());
    // A sequence may have added some emitters before a later entry failed; they are dropped so
    // that the caller does not get half an effect.
    out.emitters.clear();
    return false;
}

} // namespace Effects
