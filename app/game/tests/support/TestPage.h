// The page of the level kit: what the level editor is to a playing level, without the editor. It owns
// the three camera modes pieces and the game ask for (the scroll mode that the game camera is, the
// close-up zoom mode, the automatic replay mode), a camera manager driving the level's camera, a sound
// player, and the level context every piece points to. It keeps the pieces created on it; while a game
// is set, new pieces join it and leaving pieces leave it, as on the real page.
#pragma once

#include "Math/Vec2.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Cam
{
class CameraManager;
}
namespace Entities
{
class Camera;
}

namespace Vorn
{
class SoundPlayer;
}

namespace GameTest
{

class TestPage : public Vorn::IPieceOwner
{
public:
    // Registers the mode and manager classes; the camera manager drives `camera` (null: none).
    explicit TestPage(Entities::Camera* camera);
    ~TestPage() override;
    TestPage(const TestPage&) = delete;
    TestPage& operator=(const TestPage&) = delete;

    Vorn::LevelContext& GetContext() { return m_Context; }
    Cam::CameraManager& GetCameras() { return *m_Cameras; }
    Vorn::SoundPlayer& GetSounds() { return *m_Sounds; }
    const std::vector<Vorn::Piece*>& GetPieces() const { return m_Pieces; }
    // The running game (null: none). The page does not own it.
    void SetGame(Vorn::IGame* game) { m_Game = game; }

    // Kept and given the page's context; with a game running, added to it and told the level is loaded.
    void OnPieceCreated(Vorn::Piece* piece) override;
    // Dropped from the page and from the running game.
    void RemovePiece(Vorn::Piece* piece) override;
    void RefreshPieceSkins() override;
    Vorn::IGame* GetGame() override { return m_Game; }
    Vorn::GameCameraMode* GetGameCameraMode() override { return m_GameMode.get(); }
    Vorn::GameCameraMode* GetZoomCameraMode() override { return m_ZoomMode.get(); }
    Vorn::AutomaticCameraMode* GetReplayCameraMode() override { return m_ReplayMode.get(); }
    // Kept in PointerPositions.
    void SetPointerScreenPosition(const Math::Vec2& position) override
    {
        PointerPositions.push_back(position);
    }
    // Counted in ResourceReleases.
    void ReleaseLevelResources() override { ++ResourceReleases; }
    // Kept in Pickups.
    void OnPickup(std::uint32_t pickId, int large) override { Pickups.push_back({pickId, large}); }
    const System::TString& GetLevelFileName() const override { return LevelFileName; }

    std::vector<Math::Vec2> PointerPositions;
    int ResourceReleases = 0;
    struct Pickup
    {
        std::uint32_t PickId;
        int Large;
    };
    std::vector<Pickup> Pickups;
    System::TString LevelFileName;

private:
    std::unique_ptr<Vorn::GameCameraMode> m_GameMode;
    std::unique_ptr<Vorn::GameCameraMode> m_ZoomMode;
    std::unique_ptr<Vorn::AutomaticCameraMode> m_ReplayMode;
    std::unique_ptr<Cam::CameraManager> m_Cameras;
    std::unique_ptr<Vorn::SoundPlayer> m_Sounds;
    Vorn::LevelContext m_Context;
    std::vector<Vorn::Piece*> m_Pieces;
    Vorn::IGame* m_Game = nullptr;
};

} // namespace GameTest
