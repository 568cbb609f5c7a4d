// The one services record of twelve slots through which the application's services reach the objects
// that need them. A page makes one and hands it to every piece it owns; the background manager makes its
// own (slots 1, 4 and 5) for the game controllers of background entities. The record owns nothing.
#pragma once

#include "New3D/DXDefaultVertices.h"
#include "New3D/DrawBatch.h"

namespace Cam
{
class CameraManager;
}
namespace Localization
{
class LocaleManager;
}

namespace Vorn
{

class BackgroundManager;
class IPieceOwner;
class LevelProperties;
class LightsManager;
class SoundPlayer;

using LitDrawBatch = New3D::DrawBatch<New3D::DXDefaultVertices::Lit>;
using ColoredDrawBatch = New3D::DrawBatch<New3D::DXDefaultVertices::Colored>;

struct LevelContext
{
    IPieceOwner* PieceOwner = nullptr;              // 0: the page
    BackgroundManager* Background = nullptr;        // 1
    LevelProperties* CurrentLevel = nullptr;        // 2: the current level's properties, or null
    SoundPlayer* Sounds = nullptr;                  // 3
    LightsManager* Lights = nullptr;                // 4
    Cam::CameraManager* Cameras = nullptr;          // 5
    Localization::LocaleManager* Locale = nullptr;  // 6
    bool DebugPanelsShown = false;                  // 7: the editor's debug panels are shown
    LitDrawBatch* LitBatch = nullptr;               // 8: first lit draw batch
    ColoredDrawBatch* ColoredBatch = nullptr;       // 9: first coloured draw batch
    LitDrawBatch* SecondLitBatch = nullptr;         // 10
    ColoredDrawBatch* SecondColoredBatch = nullptr; // 11
};

} // namespace Vorn
