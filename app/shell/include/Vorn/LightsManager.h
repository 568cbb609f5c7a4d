// The light setups of the game: a file mapping named "Light" from setup names (world names, since a level's
// background names its setup) to light files, the lights of the current setup, and their hand-over to the
// renderer's main display list.
//
// The manager owns the lights of the current setup: the class factory makes them while a light file is
// read, and they are deleted when the next setup is loaded or the setup is cleared. The level properties
// and the level editor's light editor change them in place; changes reach the renderer at the next
// ApplyLights. One manager exists at a time (Inst). Main thread only.
#pragma once

#include "Math/Color.h"
#include "Math/Vec3.h"
#include "New3D/LightData.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/FileMapping.h"

namespace Vorn
{

class Light;

class LightsManager : public FileMapping
{
public:
    using Lights = System::TVector<Light*>;

    // The renderer's share of a setup: the main light and two ordinary lights at most, the ambient colour
    // and the rim light. A later rim, ambient or main light replaces an earlier one.
    struct LightSet
    {
        static constexpr unsigned MaxRecords = 3;
        // The main light's record first when there is one, then the ordinary lights' in setup order.
        New3D::LightData Records[MaxRecords];
        unsigned Count = 0;
        Math::Color Ambient;
        New3D::LightData Rim;
        // The main light's direction, which shadows take.
        bool HasMainLight = false;
        Math::Vec3 ShadowDirection;
    };

    // Named "Light", with no setup; hands the renderer the empty setup.
    LightsManager();
    // Deletes the lights and hands the renderer the empty setup.
    ~LightsManager() override;

    // The manager, or null.
    static LightsManager* Inst() { return s_Instance; }

    // Called every fixed step (milliseconds); lights do not change by themselves.
    void Update(float) {}

    // Switches to the mapped setup of that name and applies it; the current setup's name does nothing. A
    // setup that cannot be loaded, or a name the mapping lacks (a WARNING), leaves no setup.
    void SetLights(const System::TString& name);
    // Deletes the lights, forgets the setup's name and applies the empty setup.
    void ClearLights();
    // Replaces the lights by those of the light file; false, with a WARNING, when it cannot be opened (no
    // lights then). A file with no light is true.
    bool LoadLightFile(const System::TString& path);
    // Loads the light file as no named setup, then applies its lights.
    void LoadLightsFromFile(const System::TString& path);
    // Writes the lights, at most four, to the light file, replacing it whole; false, with an ERROR line and
    // the old file kept, when it cannot be written.
    bool SaveLightFile(const System::TString& path) const;
    // Writes the lights back to the file of the current setup; false, with a WARNING, when no mapped setup
    // is current.
    bool SaveCurrentLights() const;
    // The current lights as the renderer takes them.
    LightSet GatherLights() const;
    // Hands the gathered lights to the main display list and the main light's direction to the shadows.
    void ApplyLights() const;

    const Lights& GetLights() const { return m_Lights; }
    // Empty without a setup and for lights loaded from a path.
    const System::TString& GetCurrentSetup() const { return m_CurrentSetup; }

private:
    static LightsManager* s_Instance;

    Lights m_Lights;
    System::TString m_CurrentSetup;
};

} // namespace Vorn
