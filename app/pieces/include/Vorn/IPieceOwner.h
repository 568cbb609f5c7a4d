// What a page that holds pieces offers them. The level editor implements it; the pieces reach their page
// only through this interface and their Vorn::LevelContext, so the game never includes the editor.
#pragma once

#include "Math/Vec2.h"
#include "System/TString.h"

#include <cstdint>

namespace Vorn
{

class AutomaticCameraMode;
class GameCameraMode;
class IGame;
class Piece;

class IPieceOwner
{
public:
    virtual ~IPieceOwner() = default;

    // Adds the piece to the page's list and, while a game runs, to the game.
    virtual void OnPieceCreated(Piece* piece) = 0;
    // Takes the piece out of the page's list and out of the running game.
    virtual void RemovePiece(Piece* piece) = 0;
    // Applies the world skin of every piece again.
    virtual void RefreshPieceSkins() = 0;
    // The running game, or null when no level is played.
    virtual IGame* GetGame() = 0;
    virtual GameCameraMode* GetGameCameraMode() = 0;
    virtual GameCameraMode* GetZoomCameraMode() = 0;
    virtual AutomaticCameraMode* GetReplayCameraMode() = 0;
    // The screen position of cursor 0, for the game camera mode's hook.
    virtual void SetPointerScreenPosition(const Math::Vec2& position) = 0;
    virtual void ReleaseLevelResources() = 0;
    // A collectible was picked up: its pick id and whether it is a large one. Nothing by default.
    virtual void OnPickup(std::uint32_t /*pickId*/, int /*large*/) {}
    // The level file the page loaded; empty by default.
    virtual const System::TString& GetLevelFileName() const
    {
        static const System::TString none;
        return none;
    }
};

} // namespace Vorn
