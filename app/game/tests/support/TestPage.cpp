/*
 * Stands in for the page that owns pieces in play: it builds the camera modes, camera manager and
 * sound player, and hands them to pieces through a shared context. A created piece gets that
 * context first, then joins the game if there is one.
 */
#include "support/TestPage.h"

#include "Cam/CameraManager.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/IGame.h"
#include "Vorn/Piece.h"
#include "Vorn/SoundPlayer.h"

#include <algorithm>

namespace GameTest
{

TestPage::TestPage(Entities::Camera* camera)
{
    // The classes are registered before Inst creates objects of them below.
    Cam::ICameraMode::RegClass();
    Vorn::ScrollCameraMode::RegClass();
    Vorn::GameCameraMode::RegClass();
    Vorn::AutomaticCameraMode::RegClass();
    Cam::CameraManager::RegClass();
    m_GameMode.reset(static_cast<Vorn::GameCameraMode*>(Vorn::GameCameraMode::Inst()));
    m_ZoomMode.reset(static_cast<Vorn::GameCameraMode*>(Vorn::GameCameraMode::Inst()));
    m_ReplayMode.reset(static_cast<Vorn::AutomaticCameraMode*>(Vorn::AutomaticCameraMode::Inst()));
    m_Cameras.reset(static_cast<Cam::CameraManager*>(Cam::CameraManager::Inst()));
    m_Cameras->SetCamera(camera);
    m_Sounds = std::make_unique<Vorn::SoundPlayer>();
    // The context holds plain pointers, so it is filled once the sound player and camera manager
    // exist.
    m_Context.PieceOwner = this;
    m_Context.Sounds = m_Sounds.get();
    m_Context.Cameras = m_Cameras.get();
}

TestPage::~TestPage()
{
    // The manager lets go of its modes and camera before they go.
    m_Cameras->SetCamera(nullptr);
}

void TestPage::OnPieceCreated(Vorn::Piece* piece)
{
    // A copy starts without a context; with the page's it tells the page when it is released.
    piece->SetContext(&m_Context);
    // Without a game the piece is only listed, and neither its game start nor its level-loaded
    // call happens here.
    m_Pieces.push_back(piece);
    if (!m_Game)
        return;
    m_Game->AddPiece(piece);
    piece->OnLevelLoaded();
}

void TestPage::RemovePiece(Vorn::Piece* piece)
{
    // Only the pointers are dropped, from the page first and then the game; the piece itself is
    // not deleted.
    m_Pieces.erase(std::remove(m_Pieces.begin(), m_Pieces.end(), piece), m_Pieces.end());
    if (m_Game)
        m_Game->RemovePiece(piece);
}

void TestPage::RefreshPieceSkins()
{
    for (Vorn::Piece* piece : m_Pieces)
        piece->ApplyWorldSkin();
}

} // namespace GameTest
