/*
 * Loads named light setups from files, owns the lights in them and turns them into the records the
 * renderer takes. SetLights looks up a setup's file, LoadLightFile replaces the owned lights with
 * the file's, and ApplyLights sends the result of GatherLights to the display list. The name of
 * the current setup is shared state: it is empty unless a setup was loaded by name, and
 * SaveCurrentLights depends on it. After the light list changes, ApplyLights has to run for the
 * renderer to see it.
 */
#include "Vorn/LightsManager.h"

#include "CF/ClassFactory.h"
#include "CF/XMLLoader.h"
#include "CF/XMLSerializer.h"
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "New3D/DX8RenderManager.h"
#include "System/FileAccessor.h"
#include "System/IDataStream.h"
#include "System/Log.h"
#include "Vorn/Light.h"

#include <algorithm>
#include <memory>

namespace Vorn
{

LightsManager* LightsManager::s_Instance = nullptr;

namespace
{

// The renderer's light types: 12 plus the rim light's 1 (directional) or 2 (positional).
constexpr std::uint32_t RimDirectional = 1;
constexpr std::uint32_t RimPositional = 2;
constexpr std::uint32_t DirectionalLight = 13;
constexpr std::uint32_t PositionalLight = 14;
// Goes into the third direction component of a positional rim light, whose record carries no
// direction otherwise.
constexpr float PositionalRimDepth = 30.0f;
// The renderer takes the main light and two more.
constexpr unsigned MaxOrdinaryLights = LightsManager::LightSet::MaxRecords - 1;
constexpr size_t LightsPerFile = 4;

Math::Color Clamped(const Math::Color& color)
{
    return Math::Color(std::clamp(color.r, 0.0f, 1.0f), std::clamp(color.g, 0.0f, 1.0f),
                       std::clamp(color.b, 0.0f, 1.0f), std::clamp(color.a, 0.0f, 1.0f));
}

// Clamps before packing, so a channel of 1.5 is packed as 1.0 and one of -0.2 as 0.
std::uint32_t Packed(const Math::Color& color)
{
    return Clamped(color).ToARGB();
}

void SetVector(float* out, const Math::Vec3& vector)
{
    out[0] = vector.x;
    out[1] = vector.y;
    out[2] = vector.z;
}

// Has to agree with the cases GatherLights sorts out, since LoadLightFile uses it to warn about
// lights that method will skip.
bool IsOrdinary(const Light& light)
{
    return !light.GetIsRimLight() && !light.GetIsAmbient() && !light.GetIsMainLight();
}

} // namespace

LightsManager::LightsManager()
{
    SetName("Light");
    s_Instance = this;
    ClearLights();
}

// Clearing also sends an empty set to the display, so the deleted lights do not stay in force
// there.
LightsManager::~LightsManager()
{
    ClearLights();
    if (s_Instance == this)
        s_Instance = nullptr;
}

void LightsManager::SetLights(const System::TString& name)
{
    // Asking for the current setup again costs nothing and keeps any edits made to its lights.
    if (name == m_CurrentSetup)
        return;
    const Entry* entry = FindEntry(name);
    if (!entry)
    {
        Tprintf("WARNING> No light setup '%s'...\n", name.c_str());
        ClearLights();
        return;
    }
    // A failed load has already cleared the lights and applied the empty set. The current name
    // stays empty, so the next request for this setup tries the file again.
    if (!LoadLightFile(entry->File))
        return;
    // Set only after the load, because LoadLightFile clears the name by way of ClearLights.
    m_CurrentSetup = name;
    ApplyLights();
}

// Deletes the lights, which this manager owns, so pointers to them held elsewhere become invalid.
void LightsManager::ClearLights()
{
    for (Light* light : m_Lights)
        delete light;
    m_Lights.clear();
    m_CurrentSetup.clear();
    ApplyLights();
}

// Replaces the owned lights but leaves applying the new ones to the caller. False means that the
// file could not be opened; a file without any light still gives true.
bool LightsManager::LoadLightFile(const System::TString& path)
{
    ClearLights();
    System::FileAccessor* files = System::FileAccessor::Inst();
    std::unique_ptr<System::IDataStream> stream(files ? files->Open(path, System::FileAccessor::Read)
                                                      : nullptr);
    if (!stream || !stream->IsOpen())
    {
        Tprintf("WARNING> Could not open Light file '%s'...\n", path.c_str());
        return false;
    }
    System::TVector<CF::IPropContainer*> objects;
    CF::XMLLoader loader(*stream);
    loader.Load(&objects, 0, CF::LoadingSessionHolder(), true, nullptr);
    stream.reset();

    const CF::ClassFactory& classes = CF::ClassFactory::Inst();
    unsigned ordinary = 0;
    for (CF::IPropContainer* object : objects)
    {
        // The class is checked before the cast below, which does no check itself. An object of
        // another class is destroyed here because nothing else keeps it.
        if (!classes.InheritsFrom(object->GetClassId(), Light::StaticClassId))
        {
            Tprintf("WARNING> Light file '%s' holds an object of class %u that is no light: it is dropped\n",
                    path.c_str(), static_cast<unsigned>(object->GetClassId()));
            object->Destruct(true);
            continue;
        }
        auto* light = static_cast<Light*>(object);
        ordinary += IsOrdinary(*light);
        m_Lights.push_back(light);
    }
    // Said once here: the setup is applied at every camera pass.
    if (ordinary > MaxOrdinaryLights)
        Tprintf("WARNING> Light file '%s' holds %u ordinary lights: only the first %u are used\n",
                path.c_str(), ordinary, MaxOrdinaryLights);
    return true;
}

// Loads by path, so no setup becomes current and SaveCurrentLights refuses until SetLights loads
// one. If the file cannot be opened, the set applied is empty.
void LightsManager::LoadLightsFromFile(const System::TString& path)
{
    m_CurrentSetup.clear();
    LoadLightFile(path);
    ApplyLights();
}

bool LightsManager::SaveLightFile(const System::TString& path) const
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    if (!files)
        return false;
    // At most the first four lights are written, in list order.
    const size_t count = std::min(m_Lights.size(), LightsPerFile);
    return files->WriteAtomically(path,
                                  [this, count](System::IDataStream& stream)
                                  {
                                      CF::XMLSerializer serializer(stream);
                                      serializer.Printf("<Light>\n\n");
                                      for (size_t i = 0; i < count; ++i)
                                      {
                                          serializer.Open(m_Lights[i], nullptr);
                                          m_Lights[i]->Serialize(&serializer, nullptr);
                                          serializer.Close(m_Lights[i]);
                                      }
                                      serializer.Printf("</Light>\n\n");
                                      // Tells WriteAtomically whether the whole text was written.
                                      return serializer.WasWrittenWhole();
                                  });
}

bool LightsManager::SaveCurrentLights() const
{
    const Entry* entry = m_CurrentSetup.empty() ? nullptr : FindEntry(m_CurrentSetup);
    if (!entry)
    {
        Tprintf("WARNING> No light setup is current: the lights are not saved\n");
        return false;
    }
    return SaveLightFile(entry->File);
}

// Sorts the lights into rim, ambient, main and ordinary ones. Where several lights are rim,
// ambient or main, the last in the list wins.
LightsManager::LightSet LightsManager::GatherLights() const
{
    LightSet set;
    set.Rim.Flags = RimDirectional;
    // Record 0 is kept for the main light.
    unsigned ordinary = 0;
    for (const Light* light : m_Lights)
    {
        if (light->GetIsRimLight())
        {
            set.Rim = New3D::LightData();
            set.Rim.Flags = light->GetIsDirectional() ? RimDirectional : RimPositional;
            if (!light->GetIsDirectional())
                set.Rim.Direction[2] = PositionalRimDepth;
            set.Rim.Diffuse = Packed(light->GetDiffus());
            SetVector(set.Rim.Position, light->GetPosition());
            continue;
        }
        if (light->GetIsAmbient())
        {
            set.Ambient = Clamped(light->GetAmbient());
            continue;
        }
        // Main lights pass this limit, so one listed after many ordinary lights still gets record
        // 0.
        if (!light->GetIsMainLight() && ordinary == MaxOrdinaryLights)
            continue;
        // For the list ordinary, main, ordinary, ordinary, the records filled are 1, 0 and 2, and
        // the last light is skipped.
        New3D::LightData& record = light->GetIsMainLight() ? set.Records[0] : set.Records[1 + ordinary++];
        record = New3D::LightData();
        record.Ambient = Packed(light->GetAmbient());
        record.Diffuse = Packed(light->GetDiffus());
        record.Specular = Packed(light->GetSpecular());
        const Math::Vec3 direction = light->GetDirection();
        if (light->GetIsDirectional())
        {
            record.Flags = DirectionalLight;
            SetVector(record.Direction, direction);
        }
        else
        {
            record.Flags = PositionalLight;
            SetVector(record.Position, light->GetPosition());
            SetVector(record.Attenuation, light->GetAttenuation());
        }
        if (light->GetIsMainLight())
        {
            set.HasMainLight = true;
            set.ShadowDirection = direction;
        }
    }
    // Without a main light the ordinary records move down one place, so the renderer gets no gap
    // at record 0. The ranges overlap, which a forward copy allows when the target starts first.
    if (!set.HasMainLight)
        std::copy(set.Records + 1, set.Records + 1 + ordinary, set.Records);
    set.Count = ordinary + (set.HasMainLight ? 1 : 0);
    return set;
}

void LightsManager::ApplyLights() const
{
    const LightSet set = GatherLights();
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    // Without a main light the renderer keeps the shadow direction it had.
    if (set.HasMainLight && renderer)
        renderer->SetShadowDirection(set.ShadowDirection);
    New3D::DX8DisplayManager* display = New3D::DX8DisplayManager::Inst();
    if (New3D::DX8DisplayList* list = display ? display->GetMainDisplayList() : nullptr)
        list->SetLights(set.Records, set.Count, set.Ambient, set.Rim);
}

} // namespace Vorn
