/*
 * Runs a game over a freshly built level and takes both down again in the order they depend on
 * each other. Play builds the level before it creates the game, Step puts the game's update
 * between the two halves of the rig's step, and Retry chains Stop and Play while carrying the game
 * time across. The rig must outlive this object, because the destructor still clears the level
 * through it.
 */
#include "support/LevelPlay.h"

#include "Cam/CameraManager.h"
#include "System/Deterministic.h"
#include "Vorn/Game.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/SharedConstants.h"
#include "support/LevelBuilder.h"
#include "support/LevelRig.h"

namespace GameTest
{

LevelPlay::LevelPlay(LevelRig& rig, BuildLevel build, int cursorCount)
    : m_Rig(rig), m_Build(build), m_CursorCount(cursorCount)
{
}

LevelPlay::~LevelPlay()
{
    Stop();
}

void LevelPlay::Play()
{
    if (m_Game)
        return;
    // Comes before the build, so that whatever the build or the game draws from the generator
    // repeats from one Play to the next.
    System::Deterministic::Reset();
    LevelBuilder builder(m_Rig.Page());
    m_Build(builder);
    m_Game = std::make_unique<Vorn::Game>(&m_Rig.Page().GetContext());
    m_Game->RegisterCallback(&m_Callback, false);
    m_Rig.Page().SetGame(m_Game.get());
    // The page shows the game camera, without a blend, before it starts the level.
    m_Rig.Page().GetCameras().SetMode(m_Rig.Page().GetGameCameraMode(), 0.0f, false, 1.0f,
                                      Cam::CameraManager::DoneDelegate());
    m_Game->StartLevel(Vorn::DefaultLevelBox, Vorn::PlayBox, m_CursorCount, false, 0, &m_Stream);
    m_Game->PlaceCameraAtStart(m_Rig.Page().GetGameCameraMode());
}

void LevelPlay::Stop()
{
    if (!m_Game)
        return;
    // The pieces leave the game before it goes.
    m_Rig.ClearLevel();
    // The page was given a raw pointer, so it has to let go before the game is deleted.
    m_Rig.Page().SetGame(nullptr);
    m_Game.reset();
}

void LevelPlay::Retry()
{
    // Read before Stop deletes the game; if none is running, the checkpoint is restored with time
    // 0.
    const std::int32_t gameTime = m_Game ? m_Game->GetGameTime() : 0;
    Stop();
    Play();
    m_Game->RestoreCheckpoint(gameTime);
}

void LevelPlay::Step(float dt)
{
    // Both halves of the rig's step run even without a game, so entities and cameras still
    // advance.
    m_Rig.BeginStep(dt);
    if (m_Game)
        m_Game->Update(dt, false);
    m_Rig.EndStep(dt);
}

void LevelPlay::Steps(int count)
{
    for (int k = 0; k < count; ++k)
        Step();
}

} // namespace GameTest
