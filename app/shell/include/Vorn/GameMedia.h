// The media and platform services of the game manager: sounds, materials and animation files, the
// translation of interface texts, opening an address, questions about the platform and the display, the
// debugging hooks, and the calls that have no effect on this platform.
//
// The game manager owns one and forwards its operations of the same names. Each service reaches its
// engine manager at the call; without that manager it does nothing and gives 0, false or the value noted.
// Main thread only.
#pragma once

#include "System/EntityId.h"
#include "System/TString.h"

namespace Vorn
{

class GameMedia
{
public:
    // A volume from the scripts (0 to 1) as the percent the user settings store: volume x 100 + 0.5,
    // truncated, so 0.494 gives 49 and 0.496 gives 50. Clamped to 0..100 (a NaN gives 0).
    static int VolumeToPercent(float volume);

    // Plays a sound instance at the effects volume `volumePercent` (the sound manager gets percent x 2.55,
    // its own effects volume applying on top), centred, at pitch 1, on any free channel; the channel the
    // sound manager answers (-1 without it).
    int PlaySoundInstance(System::EntityId instance, int volumePercent, bool loop);
    // -2 is the music.
    void StopChannel(int channel);
    void StopAllSounds();

    // A new instance of the named material (0 when the material manager gives none); the handle the
    // scripts keep.
    System::EntityId LoadMaterial(const System::TString& name);
    // Gives the instance back; handle 0 is ignored.
    void UnloadMaterial(System::EntityId handle);
    // Loads the animation file, each of its groups under its own name, expanding the rotations from the
    // large-block allocator; `verbose` logs each group. The animation manager must exist.
    void LoadAnimations(const System::TString& file, bool verbose);
    void UnloadAnimations(const System::TString& file);

    // The current language's text of the key: a key beginning with "#" is asked as it is, any other with
    // "#ui:" in front. The text stays valid until the next Translate.
    const char* Translate(const System::TString& key);
    // Opens a web address (http or https) with the operating system; anything else is refused with an
    // ERROR line.
    void RunURL(const char* address, const char* argument);

    // The name of the outside game service the game runs under.
    const char* GetPlatform() const { return "Steam"; }
    // Radians.
    float GetDeviceRotation() const;
    // True when the display's smaller side is below 400 pixels.
    bool IsSmallScreen() const;
    // The vertical field of view `fov` (radians) chosen for a 4:3 display, widened or narrowed for the
    // display's aspect ratio.
    float adaptCameraFovAspect(float fov) const;
    bool IsLevelEditorEnabled() const { return true; }
    bool checkMultiPlayerAllowed() const { return true; }
    // This platform draws no dynamic shadows of its own and shows no loading screen.
    void SetDynamicShadowsEnabled(bool /*enabled*/) {}
    void ShowLoading(int /*kind*/) {}
    void HideLoading() {}
    void LoadingScreenUpdate() {}

    // Debugging hooks.
    void BeginProfiling();
    void EndProfiling() {}
    // The allocation tracking of System::MemoryManager: draw a line under what is live, and list what was
    // made since.
    void TagAllocations();
    void DumpAllocations();
    // Stops in an attached debugger; without one, logs a WARNING and goes on.
    void BreakPoint();
    // The level editor's "show performance issues" switch, one for the process; false at start.
    static void SetShowPerfIssues(bool show);
    static bool GetShowPerfIssues();

private:
    System::TString m_TranslationBuffer;
};

} // namespace Vorn
