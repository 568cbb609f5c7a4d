// The registration of every reflected class of the system with the class factory, before anything is
// created: the enumerations, the libraries' classes, then the program's. Bases register first, and a class
// the factory already knows is skipped, so the order shows in the log only.
#pragma once

namespace Vorn
{

// The first call of the program: RegisterEnumerations; the entities', the interface's and the fonts'
// classes; the camera classes; the game state machine's; then the program's classes.
void RegisterClasses();

} // namespace Vorn
