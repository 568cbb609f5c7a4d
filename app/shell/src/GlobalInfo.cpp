#include "Vorn/GlobalInfo.h"

#include "CF/MetaData.h"
#include "Sound/ISoundManager.h"
#include "Vorn/GameProfiles.h"
#include "Vorn/MyApp.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace Vorn
{

CF_IMPLEMENT_CLASS(GlobalInfo, "GlobalInfo", 1)

void GlobalInfo::Describe(CF::ClassBuilder<GlobalInfo>& c)
{
    // The editor's range says 1 to 4, while the levels the settings act on are 0 to 3.
    c.Property<CF::PRT_Int>("GraphicQuality", &GlobalInfo::GetGraphicQuality, &GlobalInfo::SetGraphicQuality,
                            2)
        .AddMeta<CF::MetaMinMaxInt>(1, 4);
    c.Property<CF::PRT_Int>("ScreenWidth", &GlobalInfo::GetScreenWidth, &GlobalInfo::SetScreenWidth, 640)
        .AddMeta<CF::MetaMinMaxInt>(600, 1600);
    c.Property<CF::PRT_Int>("ScreenHeight", &GlobalInfo::GetScreenHeight, &GlobalInfo::SetScreenHeight, 480)
        .AddMeta<CF::MetaMinMaxInt>(480, 1200);
    c.Property<CF::PRT_Bool>("FullScreen", &GlobalInfo::GetFullScreen, &GlobalInfo::SetFullScreen, false);
}

namespace
{

struct QualityLevel
{
    bool AntiAliasing;
    bool CastShadow;
    bool ScreenFilters;
};

constexpr QualityLevel QualityLevels[] = {
    {false, false, false},
    {false, false, true},
    {false, true, true},
    {true, true, true},
};

// A volume the record can hold: its byte would otherwise keep a wrapped value, read back signed.
int ClampPercent(int percent)
{
    return std::clamp(percent, 0, 100);
}

// Stores a volume of the current record, marking the record modified when it changes.
void StorePercent(std::uint8_t ProfileSaveData::*volume, int percent)
{
    ProfileSaveData& record = GameProfiles::GetProfileSaveData();
    if (record.*volume == percent)
        return;
    record.*volume = static_cast<std::uint8_t>(percent);
    record.m_Modified = 1;
}

} // namespace

void GlobalInfo::ApplyGraphicQuality(int quality)
{
    if (quality >= 0 && quality < static_cast<int>(std::size(QualityLevels)))
    {
        const QualityLevel& level = QualityLevels[quality];
        MyApp::SetAntiAliasing(level.AntiAliasing);
        MyApp::SetCastShadow(level.CastShadow);
        MyApp::SetEnableFilter(level.ScreenFilters);
    }
    MyApp::ResizeEngine(m_ScreenWidth, m_ScreenHeight);
}

void GlobalInfo::Apply()
{
    ApplyGraphicQuality(m_GraphicQuality);
    // Stated on purpose: every start sets the music to 0 and the effects to 100.
    SetMusicVolume(0);
    SetSoundVolume(100);
}

int GlobalInfo::GetMusicVolume()
{
    return static_cast<std::int8_t>(GameProfiles::GetProfileSaveData().m_MusicVolume);
}

int GlobalInfo::GetSoundVolume()
{
    return static_cast<std::int8_t>(GameProfiles::GetProfileSaveData().m_SoundVolume);
}

void GlobalInfo::SetMusicVolume(int percent)
{
    percent = ClampPercent(percent);
    StorePercent(&ProfileSaveData::m_MusicVolume, percent);
    if (Sound::ISoundManager* sounds = Sound::ISoundManager::Inst())
        sounds->SetMusicVolume(static_cast<float>(percent / 100.0));
}

void GlobalInfo::SetSoundVolume(int percent)
{
    percent = ClampPercent(percent);
    StorePercent(&ProfileSaveData::m_SoundVolume, percent);
    if (Sound::ISoundManager* sounds = Sound::ISoundManager::Inst())
        sounds->SetSFXVolume(static_cast<float>(percent / 100.0));
}

} // namespace Vorn
