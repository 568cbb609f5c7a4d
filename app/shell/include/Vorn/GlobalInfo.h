// The user's settings: graphic quality, screen size and full-screen flag, read from "@/UserConfig.ini"
// (an XML object file holding one of these) and never written. The application keeps the one object.
// It is also the way to the two sound volumes, which live in the current profile's record, not here.
#pragma once

#include "CF/ReflectedClass.h"

namespace Vorn
{

class GlobalInfo : public CF::IPropContainer
{
    CF_DECLARE_CLASS(GlobalInfo, CF::IPropContainer, 0x92E3542A)

public:
    // Levels 0 to 3 switch anti-aliasing, shadow casting and screen filters (any other level switches
    // nothing); then, for every level, the engine is resized to ScreenWidth by ScreenHeight.
    void ApplyGraphicQuality(int quality);
    // The end of engine initialisation: the quality, then music volume 0 and effects volume 100.
    void Apply();
    // The volumes in percent. They live in the current profile's record (GameProfiles::GetProfileSaveData,
    // taken at the call), not in the settings, so they need no settings object. A setter clamps the
    // percent to 0 to 100, stores it (the record is marked modified when it changes) and hands it to the
    // sound manager as a factor, changed or not.
    static int GetMusicVolume();
    static int GetSoundVolume();
    static void SetMusicVolume(int percent);
    static void SetSoundVolume(int percent);

    const int& GetGraphicQuality() const { return m_GraphicQuality; }
    void SetGraphicQuality(const int& quality) { m_GraphicQuality = quality; }
    const int& GetScreenWidth() const { return m_ScreenWidth; }
    void SetScreenWidth(const int& width) { m_ScreenWidth = width; }
    const int& GetScreenHeight() const { return m_ScreenHeight; }
    void SetScreenHeight(const int& height) { m_ScreenHeight = height; }
    const bool& GetFullScreen() const { return m_FullScreen; }
    void SetFullScreen(const bool& fullScreen) { m_FullScreen = fullScreen; }

private:
    int m_GraphicQuality = 2;
    int m_ScreenWidth = 640;
    int m_ScreenHeight = 480;
    bool m_FullScreen = false;
};

} // namespace Vorn
