// What the mechanisms' tests share: the level rig with the mechanism classes registered, a builder on its
// page, and the level kit's headless level with extra pieces that a test sets up before it plays.
#pragma once

#include "Math/Vec2.h"
#include "System/EntityId.h"
#include "support/LevelBuilder.h"
#include "support/LevelRig.h"
#include "support/PieceCues.h"

#include <functional>
#include <initializer_list>

namespace Vorn
{
class Piece;
}

namespace MechanismTest
{

// The rope and rocker classes, and the inheritance table built again.
void RegisterMechanismClasses();

using GameTest::GiveCues;

class MechanismRig
{
public:
    MechanismRig();
    ~MechanismRig();
    MechanismRig(const MechanismRig&) = delete;
    MechanismRig& operator=(const MechanismRig&) = delete;

    bool Ok() const { return m_Rig.Ok(); }
    GameTest::LevelRig& Rig() { return m_Rig; }
    GameTest::LevelBuilder& Builder() { return m_Builder; }

    // How many times the piece's cue was played.
    int CountPlays(const Vorn::Piece& piece, const char* cue);

private:
    GameTest::LevelRig m_Rig;
    GameTest::LevelBuilder m_Builder;
};

using GameTest::HeadlessLevel::BuildWithExtras;
using GameTest::HeadlessLevel::SetExtras;

} // namespace MechanismTest
