// What the level editor's Lua package (LevelEditor.pkg) needs beyond the page's own operations: the one
// row whose wrapper does not hand its arguments straight on. The package calls it as a method of the
// page, under the name its errors show.
#pragma once

namespace Vorn
{

class LevelEditor;

namespace LevelEditorLua
{

// The script's Play: whether a stored replay starts; tutorials are never suppressed from a script.
void Play(LevelEditor* self, bool replaying);

} // namespace LevelEditorLua
} // namespace Vorn
