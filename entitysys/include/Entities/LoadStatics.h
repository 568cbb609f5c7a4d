// What the entities library sets up for the main program: the "ClassOrder" enumeration (also registered
// when the library loads) and the registration of its classes that nothing else registers as a base.
#pragma once

namespace Entities
{

// Registers "ClassOrder" again, then the classes FSM, AnimatedActor (with Actor) and Camera; a second call
// registers no class twice.
void LoadStatics();

} // namespace Entities
