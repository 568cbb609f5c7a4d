/*
 * Runs the builders of the game's files one after another and folds their results into one
 * verdict. The assets are attempted first and the demo levels after them, and a failure in either
 * makes the result false without stopping the rest.
 */
#include "DataBuilder/GameData.h"

#include "DataBuilder/CreatureAnimations.h"
#include "DataBuilder/CreatureModel.h"
#include "DataBuilder/DefaultAssets.h"
#include "DataBuilder/DemoLevels.h"
#include "DataBuilder/GameSounds.h"
#include "DataBuilder/GameTextures.h"
#include "DataBuilder/PieceIcons.h"
#include "DataBuilder/PieceMeshes.h"
#include "DataBuilder/PlanetModel.h"

namespace DataBuilder
{

bool WriteGameAssets()
{
    // Every part is tried, so that one failure names itself without hiding the others.
    bool written = WriteDefaultAssets();
    // The call stands left of && so that it runs even when written is already false.
    written = WriteGameTextures() && written;
    written = WritePieceMeshes() && written;
    written = WritePieceIcons() && written;
    written = WritePlanetMeshes() && written;
    written = WriteCreatureMesh() && written;
    written = WriteAnimationPack() && written;
    written = WriteGameSounds() && written;
    return written;
}

bool WriteGameData()
{
    const bool assets = WriteGameAssets();
    LevelClasses classes;
    // Lives until WriteDemoLevels has returned, which also runs when assets is false.
    return WriteDemoLevels() && assets;
}

} // namespace DataBuilder
