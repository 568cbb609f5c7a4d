// What the entities library sets up for the main program: the "ClassOrder" enumeration (also registered
// when the library loads) and the registration of its classes that nothing else registers as a base.
#pragma once

namespace Entities
{

// Registers "ClassOrder" again, then the classes FSM, CutSceneActor, AnimatedActor (with Actor) and Camera,
// then the eight entity controllers, so that a scene or level naming one gets it; a second call registers no
// class twice.
void LoadStatics();

} // namespace Entities
