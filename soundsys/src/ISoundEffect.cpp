/*
 * Defines the effect base class's destructor out of line, with default behaviour.
 */
#include "Sound/ISoundEffect.h"

namespace Sound
{

ISoundEffect::~ISoundEffect() = default;

} // namespace Sound
