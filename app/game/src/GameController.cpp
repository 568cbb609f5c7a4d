/*
 * Registers the class under its name, with nothing to describe.
 */
#include "Vorn/GameController.h"

namespace Vorn
{

CF_IMPLEMENT_CLASS(GameController, "GameController", 1)

void GameController::Describe(CF::ClassBuilder<GameController>&) {}

} // namespace Vorn
