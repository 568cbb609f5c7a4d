// What the hazards' tests share: the level rig with the hazard classes registered, a builder on its page,
// and the level kit's headless level with extra pieces that a test sets up before it plays.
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
namespace GameTest
{
class LevelCreature;
}

namespace HazardTest
{

using GameTest::GiveCues;

// Colored, DoubleSpring, Pickable, Magnet, Door, Killer, LineKiller, Bouncer, Canon, ForceField and
// Explosive, and the inheritance table built again.
void RegisterHazardClasses();

// A male creature of the level kit (1.5 by 2.5) that gravity leaves where it is put.
GameTest::LevelCreature& AddFloatingCreature(GameTest::LevelBuilder& builder, System::EntityId id,
                                             const Math::Vec2& at);

class HazardScene
{
public:
    HazardScene();
    ~HazardScene();
    HazardScene(const HazardScene&) = delete;
    HazardScene& operator=(const HazardScene&) = delete;

    bool Ok() const { return m_Rig.Ok(); }
    GameTest::LevelRig& Rig() { return m_Rig; }

    // A new piece of the class with its properties set by `setup`, placed under the id, then initialised
    // and registered.
    template <class T, class Setup> T& Add(System::EntityId id, const Math::Vec2& position, Setup setup)
    {
        auto* piece = static_cast<T*>(T::Inst());
        setup(*piece);
        m_Builder.AddPiece(piece, id, position);
        m_Builder.Flush();
        return *piece;
    }
    template <class T> T& Add(System::EntityId id, const Math::Vec2& position = Math::Vec2(0.0f, 0.0f))
    {
        return Add<T>(id, position, [](T&) {});
    }

    // How many times the piece's cue was played.
    int CountPlays(const Vorn::Piece& piece, const char* cue);

private:
    GameTest::LevelRig m_Rig;
    GameTest::LevelBuilder m_Builder;
};

using GameTest::HeadlessLevel::BuildWithExtras;
using GameTest::HeadlessLevel::SetExtras;

} // namespace HazardTest
