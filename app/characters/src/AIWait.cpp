/*
 * Holds the controlled piece still: each update zeroes its linear velocity and, for a Character,
 * its target yaw. Nothing happens while there is no controller or the controller has no piece.
 */
#include "Vorn/AIWait.h"

#include "Math/Vec2.h"
#include "Vorn/AIController.h"
#include "Vorn/Character.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(AIWait, "AIWait", 1)

void AIWait::Describe(CF::ClassBuilder<AIWait>& /*c*/) {}

void AIWait::OnInitialized()
{
    Base::OnInitialized();
    SetNeedsUpdate(true);
}

void AIWait::Update(float /*dtMs*/)
{
    AIController* controller = GetController();
    RigidBody* piece = controller ? controller->GetPiece() : nullptr;
    if (!piece)
        return;
    piece->SetLinearVelocity(Math::Vec2(0.0f, 0.0f), 0);
    if (auto* creature = dynamic_cast<Character*>(piece))
        creature->SetTargetYaw(0.0f);
}

} // namespace Vorn
