// The game's package "game.pak": a zip of the data folders, each file under its path relative to the
// folder that holds it, so the package reads as the folders do when mounted as the game data.
#pragma once

#include <string>
#include <vector>

namespace DataBuilder
{

// Packs every file below the native folders into the zip `package`, entries sorted by path. A path found
// in two folders, or a folder that cannot be read, is logged and gives false with no package written.
bool WriteGamePackage(const std::string& package, const std::vector<std::string>& folders);

} // namespace DataBuilder
