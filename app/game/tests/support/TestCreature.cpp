/*
 * Logs each kill before deciding whether it takes effect, so kills on a protected or already dead
 * creature still appear in Kills.
 */
#include "support/TestCreature.h"

namespace GameTest
{

CF_IMPLEMENT_CLASS(TestCreature, "TestCreature", 1)

void TestCreature::Describe(CF::ClassBuilder<TestCreature>&) {}

void TestCreature::Kill(int kind, const System::TString& animation, bool remove, const Math::Vec2& direction,
                        bool forced)
{
    Kills.push_back({kind, animation, remove, direction, forced});
    if (Alive && (forced || !Protected))
        Alive = false;
}

} // namespace GameTest
