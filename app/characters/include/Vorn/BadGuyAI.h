// "BadGuyAI": the AI state of the bad guys. It walks like any creature and, at each think in which it
// walks on settled ground, looks in front of it within reach for the first creature it may eat; eating
// plays an animation whose events lock the prey, make the bad guy burp and fart the prey's effect, and
// kill the prey with "death_eaten". One prey at a time: the eating animation holds the bad guy still
// until it ends.
#pragma once

#include "Vorn/CreatureAI.h"

namespace Vorn
{

class RigidBody;

class BadGuyAI : public CreatureAI
{
    CF_DECLARE_CLASS(BadGuyAI, CreatureAI, 0x0BBCDDCC)
public:
    // Looks for prey; the step is not used.
    void Think(float dtMs, Character* creature) override;
    void Eat(Character* creature, Character* prey);

private:
    // The prey the bad guy may eat, in the order of the tests, or null.
    Character* AsPrey(Character& creature, RigidBody* piece) const;
    void OnSpecial(System::EntityId sender, const Msg::Message& message);
};

} // namespace Vorn
