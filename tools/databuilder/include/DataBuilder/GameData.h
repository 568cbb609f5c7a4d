// The data builder: writes every binary or generated file of the game data below the mount "~", beside
// the hand-written tree in data/. The build runs it into the build folder (see tools/databuilder's
// CMakeLists.txt); the game mounts both.
#pragma once

namespace DataBuilder
{

// Writes every generated file but the levels: textures, meshes, collision models, animations, sounds;
// false when a file could not be written.
bool WriteGameAssets();
// Writes the whole generated tree, the levels last; false when a file could not be written (each failure is
// logged). The hand-written tree must be mounted under "~" too: the levels are made from its templates.
bool WriteGameData();

} // namespace DataBuilder
