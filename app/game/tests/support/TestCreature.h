// A creature for the game's tests: a dynamic body under the creature's class id that answers the game's
// questions from plain values the tests set, and keeps every kill it is given. Only the tests that play
// creatures register it (RegClass); the real creature takes its id once it exists.
#pragma once

#include "Math/Vec2.h"
#include "System/TString.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/ICreature.h"

#include <cstdint>
#include <vector>

namespace GameTest
{

class TestCreature : public Vorn::DynamicBody, public Vorn::ICreature
{
    CF_DECLARE_CLASS(TestCreature, Vorn::DynamicBody, Vorn::ICreature::ClassId)
public:
    struct KillCall
    {
        int Kind;
        System::TString Animation;
        bool Remove;
        Math::Vec2 Direction;
        bool Forced;
    };

    bool IsCharacter() override { return true; }
    bool& GetScores() override { return Scores; }

    bool IsAlive() const override { return Alive; }
    std::int32_t GetDestinationMiniLevelId() const override { return DestinationMiniLevelId; }
    Vorn::CharacterGroup GetGroup() const override { return Group; }
    bool IsLost() const override { return Lost; }
    // Scores, and kind is 0 or ScoreKind.
    bool CountsForScore(int kind) override { return Scores && (kind == 0 || kind == ScoreKind); }
    // Kept in Kills; a living creature dies unless Protected and not forced.
    void Kill(int kind, const System::TString& animation, bool remove, const Math::Vec2& direction,
              bool forced) override;
    void SetLost() override { Lost = true; }

    bool Alive = true;
    std::int32_t DestinationMiniLevelId = 0;
    Vorn::CharacterGroup Group = Vorn::CG_Male;
    bool Lost = false;
    bool Scores = true;
    // 1 male, 2 female.
    int ScoreKind = 1;
    bool Protected = false;
    std::vector<KillCall> Kills;
};

} // namespace GameTest
