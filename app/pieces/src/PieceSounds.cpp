/*
 * Turns a piece's flat list of cue names and files into loaded sound instances and plays them
 * louder or softer by where the piece is on screen. BuildSoundCues has to fill m_SoundCues before
 * either way of playing finds a cue. One-shot sounds go through the sound player of the level
 * context, while a loop runs straight on the sound manager, its channel kept in m_LoopChannel
 * between calls. Both ways scale the caller's volume by ComputeSoundVolume and then by the global
 * setting in ToSoundVolume.
 */
#include "Entities/EntitiesManager.h"
#include "Sound/ISoundManager.h"
#include "System/Deterministic.h"
#include "System/Log.h"
#include "Vorn/Game.h"
#include "Vorn/GlobalInfo.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/Piece.h"
#include "Vorn/SoundPlayer.h"

#include <algorithm>

namespace Vorn
{

namespace
{

// Below this a sound is not worth playing.
constexpr float SilentVolume = 0.0001f;
constexpr float CentrePan = 128.0f;

} // namespace

float Piece::ToSoundVolume(float factor)
{
    // A setting of 100 with factor 1 gives 255; a setting of 50 with factor 0.5 gives 63.75.
    return static_cast<float>(GlobalInfo::GetSoundVolume()) * 2.55f * factor;
}

void Piece::RemoveSoundInstances()
{
    if (Sound::ISoundManager* sounds = Sound::ISoundManager::Inst())
    {
        for (const auto& entry : m_SoundCues)
            sounds->RemoveInstance(entry.second.Instance);
    }
    // The cues go even when there is no manager, so that no entry keeps an instance number that
    // has been given back.
    m_SoundCues.clear();
}

void Piece::BuildSoundCues()
{
    // Every edit initialises the piece again: the previous build's instances go back first.
    RemoveSoundInstances();
    Sound::ISoundManager* sounds = Sound::ISoundManager::Inst();
    if (!sounds)
        return;
    const auto& entries = m_Sounds.GetElements();
    // Whole pairs only: a last cue name without a file is ignored.
    for (unsigned index = 0; index + 1 < entries.size(); index += 2)
    {
        const System::TString& name = entries[index];
        const System::TString& file = entries[index + 1];
        if (file.empty())
            continue;
        const System::EntityId instance =
            sounds->LoadAndInstanciateBlocking(file, 0, Sound::ISoundManager::kSoundClassId);
        // Instance 0 means the load failed. The cue is left out, so playing it later is silent
        // rather than an error.
        if (instance == 0)
        {
            Tprintf("DEBUG> Error, for entity '%d' couldn't load sound event '%s' mapped to file '%s'...\n",
                    static_cast<int>(GetId()), name.c_str(), file.c_str());
            continue;
        }
        // A name may stand in several pairs: each adds its own entry, and PlaySoundAtVolume draws
        // one of them.
        m_SoundCues.emplace(name, SoundCue{name, file, instance});
    }
}

unsigned Piece::GetSoundCueCount(const System::TString& cue) const
{
    return static_cast<unsigned>(m_SoundCues.count(cue));
}

float Piece::ComputeSoundVolume() const
{
    if (!m_AttenuateOutOfScreenSounds)
        return 1.0f;
    IGame* playing = m_Context && m_Context->PieceOwner ? m_Context->PieceOwner->GetGame() : nullptr;
    Game* game = playing ? playing->GetGame() : nullptr;
    // Without a level being played the piece counts as on screen.
    if (!game)
        return 1.0f;
    // Distance from the screen centre in screen units. At 0.65, outside is 0.05 and the result
    // 0.5; beyond 0.7, outside stays at 0 and so does the result.
    const float d = (game->WorldToScreen(GetWorldPosition(), false) - Math::Vec2(0.5f, 0.5f)).Length();
    if (d < 0.6f)
        return 1.0f;
    // Falls from 1 at 0.6 from the centre to 0 at 0.7, in double precision over the float constants.
    const double outside = std::max(0.0, static_cast<double>(0.7f) - d);
    return static_cast<float>(1.0 - (static_cast<double>(0.1f) - outside) / static_cast<double>(0.1f));
}

void Piece::PlaySoundAtVolume(const System::TString& cue, float volume, int group)
{
    const unsigned count = GetSoundCueCount(cue);
    const float factor = ComputeSoundVolume() * volume;
    if (factor <= SilentVolume || count == 0)
        return;
    // Entries with the same name lie side by side from lower_bound on, so an offset below count
    // stays among them: with 3 entries, a draw of 7 takes the second.
    auto entry = m_SoundCues.lower_bound(cue);
    if (count > 1)
        std::advance(entry, System::Deterministic::Rand() % count);
    if (group == SG_Last)
        group = m_SoundGroup;
    if (!m_Context || !m_Context->Sounds)
        return;
    m_Context->Sounds->PlayEntry(entry->second.Instance, group, ToSoundVolume(factor), CentrePan,
                                 Entities::EntitiesManager::Inst().GetTimeScale(), false);
}

void Piece::PlayLoopSound(const System::TString& cue, float volume, float pitch)
{
    const float factor = ComputeSoundVolume() * volume;
    if (factor <= SilentVolume)
    {
        // A loop that fades out gives its channel up; the next audible call starts a new one from
        // the beginning.
        StopLoopSound();
        return;
    }
    Sound::ISoundManager* sounds = Sound::ISoundManager::Inst();
    if (!sounds)
        return;
    // The loop that plays is adjusted whatever cue the call names.
    if (m_LoopChannel != -1)
    {
        sounds->SetVolume(m_LoopChannel, ToSoundVolume(factor));
        sounds->SetPitch(m_LoopChannel, pitch);
        return;
    }
    // Unlike the one-shot path, no variant is drawn here: a name with several files gives
    // whichever entry find returns.
    const auto entry = m_SoundCues.find(cue);
    if (entry == m_SoundCues.end())
        return;
    // While this stays -1 no loop counts as playing, and each audible call tries to start one
    // again.
    m_LoopChannel =
        sounds->PlaySound(entry->second.Instance, ToSoundVolume(factor), CentrePan, pitch, true, -1, false);
}

void Piece::StopLoopSound()
{
    if (m_LoopChannel == -1)
        return;
    if (Sound::ISoundManager* sounds = Sound::ISoundManager::Inst())
        sounds->StopChannel(m_LoopChannel);
    m_LoopChannel = -1;
}

} // namespace Vorn
