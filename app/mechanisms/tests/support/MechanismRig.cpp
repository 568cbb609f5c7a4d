#include "support/MechanismRig.h"

#include "CF/ArrayProperty.h"
#include "CF/ClassFactory.h"
#include "Vorn/Piece.h"
#include "Vorn/Rope.h"
#include "support/RecordingSoundManager.h"

#include <algorithm>
#include <string>
#include <vector>

namespace MechanismTest
{

namespace
{

std::function<void(GameTest::LevelBuilder&)>& Extras()
{
    static std::function<void(GameTest::LevelBuilder&)> extras;
    return extras;
}

} // namespace

void RegisterMechanismClasses()
{
    Vorn::Rope::RegClass();
    CF::ClassFactory::Inst().BuildInheritanceTable();
}

void GiveCues(Vorn::Piece& piece, std::initializer_list<const char*> cues)
{
    CF::ArrayOfStrings sounds;
    for (const char* cue : cues)
    {
        sounds.Append(cue);
        sounds.Append((std::string("SOUNDS/") + cue).c_str());
    }
    piece.SetSounds(sounds);
    piece.SetAttenuateOutOfScreenSounds(false);
}

MechanismRig::MechanismRig() : m_Builder(m_Rig.Page())
{
    if (m_Rig.Ok())
        RegisterMechanismClasses();
}

MechanismRig::~MechanismRig()
{
    SetExtras(nullptr);
    if (m_Rig.Ok())
        m_Rig.ClearLevel();
}

int MechanismRig::CountPlays(const Vorn::Piece& piece, const char* cue)
{
    const auto found = piece.GetSoundCues().find(cue);
    if (found == piece.GetSoundCues().end())
        return 0;
    const std::string play = "play(" + std::to_string(found->second.Instance) + ",";
    const std::vector<std::string>& calls = m_Rig.Sounds().Calls;
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&play](const std::string& call) { return call.rfind(play, 0) == 0; }));
}

void BuildWithExtras(GameTest::LevelBuilder& builder)
{
    GameTest::HeadlessLevel::Build(builder);
    if (Extras())
        Extras()(builder);
    builder.Flush();
}

void SetExtras(std::function<void(GameTest::LevelBuilder&)> extras)
{
    Extras() = std::move(extras);
}

} // namespace MechanismTest
