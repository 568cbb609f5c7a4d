// What the playing game asks of a creature. The creature piece takes this as a second base beside its
// body; the game reaches it through AsCreature (PieceRoles.h), never by a cast of its own.
#pragma once

#include "Math/Vec2.h"
#include "System/ClassId.h"
#include "System/TString.h"
#include "Vorn/Enumerations.h"

#include <cstdint>

namespace Vorn
{

class ICreature
{
public:
    // The class id of the creature piece.
    static constexpr System::ClassId ClassId = 0x00881233;

    // True from construction; false once killed or saved out of the level.
    virtual bool IsAlive() const = 0;
    // The mini-level the creature still has to be saved for: its own until it is saved for the current
    // one, then the next.
    virtual std::int32_t GetDestinationMiniLevelId() const = 0;
    virtual CharacterGroup GetGroup() const = 0;
    // Set once the creature left the level's bounds.
    virtual bool IsLost() const = 0;
    // kind: 0 any, 1 male, 2 female.
    virtual bool CountsForScore(int kind) = 0;
    // Kills the creature with the death of that kind and animation; a creature a zone protects is spared
    // unless forced. A dead creature ignores it.
    virtual void Kill(int kind, const System::TString& animation, bool remove, const Math::Vec2& direction,
                      bool forced) = 0;
    virtual void SetLost() = 0;

protected:
    // The piece owns and deletes the creature, never this interface.
    ~ICreature() = default;
};

} // namespace Vorn
