/*
 * Forwards a script's Play call to the page, with the second argument fixed at false.
 */
#include "LevelEditorLua.h"

#include "Vorn/LevelEditor.h"

namespace Vorn
{
namespace LevelEditorLua
{

void Play(LevelEditor* self, bool replaying)
{
    self->Play(replaying, false);
}

} // namespace LevelEditorLua
} // namespace Vorn
