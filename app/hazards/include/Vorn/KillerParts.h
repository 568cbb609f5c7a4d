// What the crusher and the flame thrower share: the kill message, the hit reaction of a waiting piece and
// the editor's reach arrow.
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/TString.h"

namespace Anim
{
class AnimLeafKeyFramedAnimation;
}
namespace Math
{
struct Mat4;
}

namespace Vorn
{

class Animated;
class Colored;
class RigidBody;

// The line in the piece's frame turned by the world transform, unit length (zero stays zero).
Math::Vec2 WorldDirectionOf(const Math::Mat4& world, const Math::Vec2& direction);

// The leaf's end sends the special message of that label to the listener; nothing for no leaf.
void AddEndEvent(Anim::AnimLeafKeyFramedAnimation* leaf, System::EntityId listener, const char* label);

// Posts the kill message from sender to victim, delivered at once: the death kind and animation, the
// direction, never forced.
void PostKillMessage(System::EntityId sender, System::EntityId victim, int kind,
                     const System::TString& animation, const Math::Vec3& direction);

// A hard enough hit of the touching piece (both ways in contact, impact above the threshold) makes the
// piece play its hit reaction.
void ReactToImpact(Animated& piece, RigidBody& touching, const Math::Vec2& contact, float threshold);

// How the reach arrow looks; the texture start scrolls with the piece's own clock.
struct ReachArrowLook
{
    float EndSize = 0.0f;
    float Gurth = 0.0f;
    float TextureStart = 0.0f;
    float TextureStep = 0.0f;
    float Alpha = 0.0f;
    System::EntityId Material = 0;
};

// An arrow of the length from origin along direction, in the piece's applied colour, into the coloured
// batch of the piece's level environment.
void DrawReachArrow(Colored& piece, const Math::Vec3& origin, const Math::Vec2& direction, float length,
                    const ReachArrowLook& look);

} // namespace Vorn
