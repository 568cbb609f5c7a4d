/*
 * Runs one level from its start to its teardown. StartLevel resets the state, preloads resources,
 * builds the physics world over a grid, sorts the scene's pieces into lists through AddPiece and
 * lets the physics settle before play opens. Update then drives cursors, mini-levels, physics,
 * breakable joints and the victory fade, with master pause and game pause holding back different
 * parts. The lists hold plain pointers and do not own the pieces, so a piece that goes away during
 * play has to leave through RemovePiece. EndLevel, which the destructor also runs, empties the
 * lists and takes the physics down.
 */
#include "Vorn/Game.h"

#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "Cam/CameraManager.h"
#include "Effects/EffectManager.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "Flatland/World.h"
#include "Math/AABB2.h"
#include "Msg/Message.h"
#include "New3D/DX8RenderManager.h"
#include "New3D/InputParam.h"
#include "Sound/ISoundManager.h"
#include "System/AutoMemStream.h"
#include "System/Deterministic.h"
#include "System/IResourceManager.h"
#include "System/Log.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/DynamicBody.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/GameManager.h"
#include "Vorn/ICreature.h"
#include "Vorn/IMiniLevelZone.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/MyApp.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/PieceRoles.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/Rope.h"
#include "Vorn/SharedConstants.h"
#include "Vorn/World2DWrapper.h"
#include "Vorn/WorldParameters.h"
#include "World2D/World2DGrid.h"

#include <algorithm>
#include <cinttypes>
#include <cstdint>

namespace Vorn
{

namespace
{

// Classes of later subsystems that the game knows by their id alone.
constexpr System::ClassId StartLevelPOIClassId = 0x00046541;
constexpr System::ClassId ShowTutorialClassId = 0x51A0BD49;

constexpr const char* PreloadedEffects[] = {
    "data/effects/canonsmoke.emt",
    "effects/waves_out_red.emt",
    "effects/waves_in_red.emt",
    "effects/waves_out_yellow.emt",
    "effects/waves_in_yellow.emt",
    "effects/waves_out_green.emt",
    "effects/waves_in_green.emt",
    "effects/waves_out_blue.emt",
    "effects/waves_in_blue.emt",
    "effects/explosion.seq",
    "data/effects/expl_blow.emt",
    "effects/firehit.emt",
    "effects/dragonfire.emt",
    "data/effects/bridgebreak0.emt",
    "data/effects/bridgebreak1.emt",
    "data/effects/stars.emt",
    "data/effects/death_vorn.emt",
    "data/effects/death_des_badguy.emt",
    "effects/zz.emt",
    "data/effects/bridgebreak.seq",
    "effects/bridgebreak0.emt",
    "effects/bridgebreak1.emt",
    "data/effects/checkpoint_victory.emt",
    "data/effects/farted_vorn.emt",
};
constexpr const char* PreloadedSounds[] = {
    "SOUNDS/objects/cutscene/sparkle",
    "SOUNDS/UI/delete",
    "SOUNDS/UI/win",
    "SOUNDS/UI/loose",
};
constexpr const char* PreloadedTemplates[] = {
    "VornCharacter", "VornFemale", "Pinball_blue", "Pinball_green", "Pinball_red", "Pinball_yellow",
};
constexpr const char* ContactEffectFile = "effects/smoke_puff_hit.emt";
constexpr const char* FadeInAfterVictory = "FadeInAfterVictory";
constexpr std::size_t BreakableJointReserve = 512;
// Milliseconds of the victory delay over which the screen fades in.
constexpr float VictoryFadeIn = 500.0f;

bool Inherits(const Piece* piece, System::ClassId base)
{
    return CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), base);
}

// The renderer's effects read the value; the first writer supplies the float when nobody stored one.
void SetRenderInput(const char* name, float value)
{
    // Static, so the address handed to the renderer stays valid after this function returns.
    static New3D::InputParam::Float s_Value;
    New3D::DX8RenderManager* renderer = New3D::DX8RenderManager::Inst();
    if (!renderer)
        return;
    const int index = renderer->GetInputParamId(name);
    New3D::InputParam::Base* stored = renderer->GetInputParamValue(index);
    // A stored value of another type is replaced as well, so the cast below meets a Float in
    // either case.
    if (!stored || stored->GetTypeCode() != New3D::InputParam::Float::TypeCode)
    {
        renderer->SetInputParamValue(index, &s_Value);
        stored = &s_Value;
    }
    static_cast<New3D::InputParam::Float*>(stored)->setValue(value);
}

// Loads a resource, waiting for it to finish, and records its manager with the instance so that
// ReleasePreloadedResources can give it back to the same manager. A missing manager or a failed
// load leaves no record.
void Preload(System::IResourceManager* manager, const char* name, System::ClassId classId,
             System::TVector<Game::PreloadedResource>& records)
{
    if (!manager)
        return;
    const System::EntityId instance = manager->LoadAndInstanciateBlocking(name, 0, classId);
    if (instance != 0)
        records.push_back({manager, instance, false});
}

} // namespace

Game* Game::s_Current = nullptr;

IPieceOwner* Game::GetOwner() const
{
    return m_Context ? m_Context->PieceOwner : nullptr;
}

ColoredDrawBatch* Game::GetOverlayBatch()
{
    return m_Context ? m_Context->SecondColoredBatch : nullptr;
}

Game::Game(LevelContext* services) : m_Context(services)
{
    // The newest game becomes the current one. EndLevel clears the pointer only while it still
    // names this game, so ending an older game does not hide a newer one.
    s_Current = this;
}

Game::~Game()
{
    EndLevel();
}

// The order matters here: the world and grid exist before pieces are added, because OnGameStart
// receives this game; the settling steps run once the pieces are in; and OnLevelLoaded comes after
// them, so pieces see the positions the settling left behind.
void Game::StartLevel(const Math::AABB& levelBox, const Math::AABB& deathBox, int cursorCount,
                      bool /*unusedFlag*/, int /*unusedValue*/, System::AutoMemStream* checkpointStream)
{
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        widgets->DisableAltButtonLeftClick(true);
    SetRenderInput(FadeInAfterVictory, 0.0f);

    for (const char* effect : PreloadedEffects)
        Preload(Effects::EffectManager::Inst(), effect, 0, m_PreloadedResources);
    for (const char* sound : PreloadedSounds)
        Preload(Sound::ISoundManager::Inst(), sound, Sound::ISoundManager::kSoundClassId,
                m_PreloadedResources);
    for (const char* name : PreloadedTemplates)
        CF::TemplateFactory::Inst().GetTemplateData(name);

    // A fixed set of puff actors is made ahead of play and kept stopped. Creation may fail, so an
    // Actor can be null for the whole level.
    for (ContactEffect& effect : m_ContactEffects)
    {
        effect.Intensity = 0.0f;
        effect.Actor = CreateEffect(ContactEffectFile, Math::Mat4::Identity, 0, false);
        if (!effect.Actor)
            continue;
        effect.Actor->Stop();
        // The actor stays after its puff ends, to be played again.
        effect.Actor->SetDestroyWhenFinished(false);
    }

    m_LastKilledCreature = 0;
    m_AbandonRequested = false;
    m_LevelHasTutorial = false;
    m_CheckpointStream = checkpointStream;

    std::fill(std::begin(m_PlayerValues), std::end(m_PlayerValues), 0.0f);
    std::fill(std::begin(m_PendingPlayerValues), std::end(m_PendingPlayerValues), 0.0f);
    std::fill(std::begin(m_PlayerFlags), std::end(m_PlayerFlags), false);
    m_ElapsedPlayTime = 0.0f;
    // -1 stands for no zones yet; AddPiece raises it to the highest zone ID, and the zone checks
    // below then loop from 0 up to it.
    m_LastMiniLevelId = -1;
    m_PlayerControl = 1;
    m_MiniLevelStarted = false;
    m_EndState = m_PendingEndState = Playing;
    m_LevelEnded = false;

    if (PointOfInterestManager* points = PointOfInterestManager::Inst())
        points->Add(m_LevelPointOfInterest);
    // A full pool leaves the handle empty.
    if (m_LevelPointOfInterest)
    {
        IPieceOwner* owner = GetOwner();
        if (const GameCameraMode* scroll = owner ? owner->GetGameCameraMode() : nullptr)
        {
            m_LevelPointOfInterest->SetPosition(scroll->GetPosition(), 0);
            m_LevelPointOfInterest->SetLookat(scroll->GetLookat(), 0);
        }
        m_LevelPointOfInterest->SetPriority(0);
    }

    m_GameTime = 0;
    for (int i = 0; i < MaxCursors; ++i)
        m_CursorStates[i] = m_CursorInputs[i] = CursorSlot();
    // A count outside the range is pulled to its nearest end, so 0 becomes 1. GetMaximumGameTime
    // divides by this count and needs it above zero.
    m_CursorCount = std::clamp(cursorCount, 1, MaxCursors);
    if (m_CursorCount != cursorCount)
        Tprintf("WARNING> A level is played with 1 to %d cursors, not %d: playing with %d\n", MaxCursors,
                cursorCount, m_CursorCount);
    m_Score = Score();
    m_NumVorns = 0;

    ResetSpeed();

    // The wrapper is built on the grid and the world is given the wrapper, which fixes the order
    // of creation; EndLevel takes them down in reverse.
    m_PhysicsWorld = std::make_unique<Flatland::World>();
    const Math::Vec3 size = levelBox.max - levelBox.min;
    m_Grid = std::make_unique<World2D::World2DGrid>(Math::Vec2(size.x, size.y));
    m_GridWrapper = std::make_unique<World2DWrapper>(m_Grid.get());
    m_PhysicsWorld->SetShapeWorld(m_GridWrapper.get());
    // Set before the pieces are walked, so a LevelProperties piece's ApplyGravity runs after the
    // default is in place.
    SetLevelStartParameters(*m_PhysicsWorld, DefaultGravity);

    m_BreakableJoints.reserve(BreakableJointReserve);
    m_JointFeedbackPool.assign(FeedbackPoolSize, dJointFeedback());
    // The mark in the first force component is what shows a record as free, so the whole pool is
    // marked before a joint can claim one.
    for (dJointFeedback& record : m_JointFeedbackPool)
        record.f1[0] = FreeFeedbackMark;
    m_FirstFreeFeedback = 0;

    const Entities::EntitiesManager::RootList* roots = Entities::EntitiesManager::Inst().GetSceneRoots();
    for (int order = 0; order < Entities::EO_Last; ++order)
    {
        // By index: starting a piece may queue entities, never grow the lists under the walk.
        const Entities::EntitiesManager::RootList& list = roots[order];
        for (std::size_t i = 0; i < list.size(); ++i)
        {
            Entities::SceneEntity* entity = list[i];
            if (!CF::ClassFactory::Inst().InheritsFrom(entity->GetClassId(), Piece::StaticClassId))
                continue;
            Piece* piece = static_cast<Piece*>(entity);
            // A LevelProperties piece is used for its gravity and then left out: it does not enter
            // m_Pieces and gets no OnGameStart from here.
            if (Inherits(piece, LevelProperties::StaticClassId))
                static_cast<LevelProperties*>(piece)->ApplyGravity(this);
            else
                AddPiece(piece);
        }
    }

    // Zone IDs are expected to run from 0 without gaps. A gap is logged and its entry stays null,
    // so users of the table have to test for null.
    for (int id = 0; id <= m_LastMiniLevelId; ++id)
    {
        IMiniLevelZone* zone = m_MiniLevelZones[id];
        if (!zone)
        {
            Tprintf("LEVEL DESIGN ERROR> Missing mini-level with ID %d\n", id);
            continue;
        }
        Math::AABB2 deathZone;
        zone->GetCameraBounds(deathZone, false);
        // The death zone is the camera bounds grown by 9 units on each side: bounds from (0, 0) to
        // (20, 10) become (-9, -9) to (29, 19). An overlap with another zone's rectangle is
        // logged, and the level still starts.
        deathZone.min -= Math::Vec2(9.0f, 9.0f);
        deathZone.max += Math::Vec2(9.0f, 9.0f);
        // The inner loop starts at 0 again, not at id + 1, because the test is one-sided: A's
        // death zone may touch B's rectangle while B's death zone misses A's.
        for (int other = 0; other <= m_LastMiniLevelId; ++other)
        {
            if (other == id || !m_MiniLevelZones[other])
                continue;
            Math::AABB2 rect;
            m_MiniLevelZones[other]->GetRect(rect, false);
            if (deathZone.Intersects(rect))
                Tprintf(
                    "LEVEL DESIGN ERROR> Death zone (red) of mini-level %d intersects normal zone (blue) of "
                    "mini-level %d\n",
                    id, other);
        }
    }

    // GetStep is in milliseconds, while the physics takes seconds.
    const float settleStep = MyApp::GetStep() / 1000.0f;
    for (int i = 0; i < SettleStepCount; ++i)
    {
        StepPhysicsWorld(*m_PhysicsWorld, settleStep);
    }

    m_LevelBox = levelBox;
    m_DeathBox = deathBox;

    for (std::size_t i = 0; i < m_Pieces.size(); ++i)
        m_Pieces[i]->OnLevelLoaded();

    PostMessage(0, Msg::Message(LevelStartedMessage), 0.0f);
    m_WaitNotified = false;
    ChangeMiniLevel(0);

    // The first mini-level pass is skipped when a checkpoint stream with data was passed in; a
    // null or empty stream counts as a fresh start.
    if (!m_CheckpointStream || m_CheckpointStream->GetSize() == 0)
        UpdateMiniLevel();

    m_CheckpointedMiniLevelId = 0;
    UpdateScore();
    Tprintf("\tmales: %d alive, %d remaining\n", m_Score.AliveMales, GetNumPending(1));
    Tprintf("\tfemales: %d alive, %d remaining\n", m_Score.AliveFemales, GetNumPending(2));

    GameManager::Inst().SetToggleSwitchCount(0);
    GameManager::Inst().SetPickableValue(0);
}

// Files a piece under every list its class calls for and starts it. The piece enters m_Pieces
// before OnGameStart, so it is already listed when its own start code runs.
void Game::AddPiece(Piece* piece)
{
    m_Pieces.push_back(piece);

    bool diesAsCreature = false;
    for (unsigned event : {DiedMessage, SavedMessage, MiniLevelSavedMessage, KilledWhileSavedMessage})
    {
        // The game listens just for events the piece has a label for. A label for DiedMessage is
        // also what lets the piece be considered for the creature counts below.
        if (!piece->GetEventLabel(event))
            continue;
        piece->RegisterEvent(event, static_cast<Msg::IMessageListener*>(this));
        diesAsCreature |= event == DiedMessage;
    }
    if (diesAsCreature)
    {
        if (ICreature* creature = AsCreature(piece))
        {
            // A creature piece is a dynamic body.
            if (static_cast<DynamicBody*>(piece)->GetScores())
            {
                ++m_Score.Alive;
                ++m_NumVorns;
            }
            if (creature->CountsForScore(1))
                ++m_Score.AliveMales;
            if (creature->CountsForScore(2))
                ++m_Score.AliveFemales;
        }
    }

    // Independent of the class tests below: a script piece is listed here whether or not it is a
    // rigid body.
    if (piece->IsScriptPiece())
        m_CheckpointPieces.push_back(piece);

    if (Inherits(piece, RigidBody::StaticClassId))
    {
        RigidBody* body = static_cast<RigidBody*>(piece);
        // Shifts the body by at most 0.001 on either axis, before OnGameStart sees its position.
        if (body->IsDynamic() && body->GetAddRandomPosition())
        {
            // Drawn in this order, so a replay draws the same.
            const float dx = 0.001f * System::Deterministic::RandRange(-1.0f, 1.0f);
            // Two statements, because C++ does not fix the order in which the arguments of one
            // call are evaluated.
            const float dy = 0.001f * System::Deterministic::RandRange(-1.0f, 1.0f);
            body->SetPosition(body->GetPosition() + Math::Vec3(dx, dy, 0.0f));
        }
        m_RigidBodies.push_back(body);
        body->OnGameStart(this);
        if (Inherits(piece, DynamicBody::StaticClassId))
        {
            DynamicBody* dynamic = static_cast<DynamicBody*>(piece);
            // Keeps the list sorted by ID, so walks over it do not depend on the order in which
            // pieces were added. With IDs 3 and 8 present, 5 goes between them.
            const auto at = std::upper_bound(m_DynamicBodies.begin(), m_DynamicBodies.end(), dynamic->GetId(),
                                             [](System::EntityId id, const DynamicBody* other)
                                             { return id < other->GetId(); });
            m_DynamicBodies.insert(at, dynamic);
        }
        else if (Inherits(piece, Rope::StaticClassId))
        {
            m_Ropes.push_back(static_cast<Rope*>(piece));
        }
        else if (IMiniLevelZone* zone = AsMiniLevelZone(piece))
        {
            const int id = zone->GetZoneId();
            // The ID becomes an index into the zone table, so a negative one must not reach the
            // code below.
            if (id < 0)
            {
                Tprintf("LEVEL DESIGN ERROR> A mini-level zone has the ID %d, below 0: it is left out\n", id);
            }
            else
            {
                m_LastMiniLevelId = std::max(m_LastMiniLevelId, id);
                // Grows the table to hold the highest ID, with gaps as null: zones 0 and 3 give
                // four entries, 1 and 2 empty. As m_LastMiniLevelId does not shrink during a
                // level, no entry is cut off.
                m_MiniLevelZones.resize(static_cast<std::size_t>(m_LastMiniLevelId) + 1, nullptr);
                if (m_MiniLevelZones[id])
                    Tprintf("LEVEL DESIGN ERROR> More than one mini-level zone have ID %d\n", id);
                // With duplicate IDs the zone added last takes the entry.
                m_MiniLevelZones[id] = zone;
            }
        }
    }
    else
    {
        piece->OnGameStart(this);
    }

    if (Inherits(piece, ShowTutorialClassId))
        m_LevelHasTutorial = true;
}

// Undoes AddPiece's listing and lets go of the piece wherever a cursor holds it. It does not
// delete the piece, and the piece must still be alive, since its ID and class are read here.
void Game::RemovePiece(Piece* piece)
{
    Tprintf("Removing piece 0x%" PRIxPTR " from Game::m_Pieces\n", reinterpret_cast<std::uintptr_t>(piece));
    // Zero means the cursor holds nothing, so it is ruled out before the IDs are compared. More
    // than one cursor may hold the same piece, hence the full loop.
    for (int i = 0; i < MaxCursors; ++i)
        if (m_CursorStates[i].HeldPiece != 0 && m_CursorStates[i].HeldPiece == piece->GetId())
            SetGrabbedPiece(i, nullptr);

    const auto drop = [piece](auto& list)
    { list.erase(std::remove(list.begin(), list.end(), piece), list.end()); };
    if (Inherits(piece, RigidBody::StaticClassId))
    {
        drop(m_RigidBodies);
        if (Inherits(piece, DynamicBody::StaticClassId))
            drop(m_DynamicBodies);
        else if (Inherits(piece, Rope::StaticClassId))
            drop(m_Ropes);
    }
    drop(m_CheckpointPieces);
    ForgetZone(piece);
    drop(m_Pieces);
}

// Clears the zone's table entry without erasing it, because positions in the table are zone IDs
// and erasing would shift the later ones. Pieces that are not zones are ignored.
void Game::ForgetZone(Piece* piece)
{
    IMiniLevelZone* zone = AsMiniLevelZone(piece);
    if (!zone)
        return;
    std::replace(m_MiniLevelZones.begin(), m_MiniLevelZones.end(), zone,
                 static_cast<IMiniLevelZone*>(nullptr));
    if (m_CurrentZone == zone)
        m_CurrentZone = nullptr;
}

// dt is in milliseconds. Input and game logic come first, then dragging, then the physics step and
// what depends on its outcome.
void Game::Update(float dt, bool /*unused*/)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    const bool masterPause = entities.GetMasterPause();
    if (!masterPause)
    {
        PreProcessCursorInputs();
        // Counts updates rather than milliseconds. It runs on during a game pause and stops for
        // the master pause.
        ++m_GameTime;
        m_MiniLevelStarted = false;
        if (!entities.IsGamePaused())
        {
            // Values gathered since the last unpaused update become current here and the pending
            // set starts again from 0, so readers see one complete set for the whole update.
            std::copy(std::begin(m_PendingPlayerValues), std::end(m_PendingPlayerValues), m_PlayerValues);
            std::fill(std::begin(m_PendingPlayerValues), std::end(m_PendingPlayerValues), 0.0f);
            UpdateMiniLevel();
            UpdateCheckpoint();
        }
        // Play time stops counting once the end state is Victory. A game pause does not stop it;
        // the master pause does.
        if (m_EndState != Victory)
            m_ElapsedPlayTime += dt / 1000.0f;
        IGame::Update(dt, false);
        // Nothing here clears the request, so it is acted on again in later updates for as long as
        // it stays set.
        if (m_AbandonRequested)
            KillRemainingCharacters();
    }

    if (masterPause)
        ResetCursors();
    else
        ProcessCursors();

    if (!entities.IsGamePaused())
        DragHeldPieces();

    if (!entities.IsGamePaused())
    {
        // The engine divides by the step.
        if (dt > 0.0f)
        {
            StepPhysicsWorld(*m_PhysicsWorld, dt / 1000.0f);
        }
        // Runs after the step, because ODE fills in joint feedback while it steps.
        UpdateBreakableJoints(dt);
        KillLostPieces();
        // Intensity drops by 1 per second of unpaused play and has no floor, so an idle effect
        // goes below 0.
        for (ContactEffect& effect : m_ContactEffects)
            effect.Intensity -= dt / 1000.0f;
        // The fade follows the time already spent of the end delay: after 250 ms it is 0.5, and
        // from 500 ms on it stays at 1.
        if (m_PendingEndState == Victory)
            SetRenderInput(FadeInAfterVictory,
                           std::min(1.0f, (m_EndDelay - m_RemainingEndDelay) / VictoryFadeIn));
    }

    if (!masterPause)
    {
        if (PointOfInterestManager* points = PointOfInterestManager::Inst())
            points->Update(dt);
        IPieceOwner* owner = GetOwner();
        if (AutomaticCameraMode* automatic = owner ? owner->GetReplayCameraMode() : nullptr)
            automatic->Update(dt);
    }
}

// Centres on a start marker if there is one, otherwise on the middle of mini-level 0, otherwise on
// the origin.
void Game::PlaceCameraAtStart(ScrollCameraMode* mode)
{
    if (!mode)
        return;
    Math::Vec2 point(0.0f, 0.0f);
    // Searches from the back, so with several markers the one added last wins.
    const auto marker =
        std::find_if(m_Pieces.rbegin(), m_Pieces.rend(),
                     [](const Piece* piece) { return Inherits(piece, StartLevelPOIClassId); });
    if (marker != m_Pieces.rend())
    {
        const Math::Vec3 position = (*marker)->GetWorldPosition();
        point = Math::Vec2(position.x, position.y);
    }
    else if (!m_MiniLevelZones.empty() && m_MiniLevelZones[0])
    {
        Math::AABB2 rect;
        m_MiniLevelZones[0]->GetRect(rect, false);
        point = (rect.min + rect.max) * 0.5f;
    }
    mode->CenterOn(point);
    mode->SetZoom(0.0f);
}

void Game::Draw()
{
    for (DynamicBody* body : m_DynamicBodies)
        body->DrawTrail();

    // Shown across games: the button keeps its state while no game runs.
    static bool s_AbandonShown = false;
    // The widget is touched only when the state changes. If it cannot be found, s_AbandonShown
    // keeps its old value and the next Draw tries again.
    if (m_AbandonAllowed == s_AbandonShown)
        return;
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    UI::Widget* abandon = widgets ? widgets->FindWidget("/GameUI/Abandon") : nullptr;
    if (!abandon)
        return;
    abandon->SetEnabled(m_AbandonAllowed);
    s_AbandonShown = m_AbandonAllowed;
}

float Game::GetMaximumGameTime() const
{
    // The limit is shared between the cursors: 1 cursor gets 900, 2 get 450 and 3 get 300.
    return 900.0f / static_cast<float>(m_CursorCount);
}

void Game::SetGamePause(bool pause)
{
    Entities::EntitiesManager::Inst().SetGamePause(pause);
}

// Safe to reach with no level running, since the destructor calls it too: clearing empty lists and
// resetting empty pointers does nothing.
void Game::EndLevel()
{
    ResetCursors();
    StopSkip();
    SetGamePause(false);
    // Ends a wait that is still open and hands control back, so the wait does not outlast the
    // level.
    if (m_WaitingForStart)
    {
        m_WaitingForStart = false;
        SetPlayerControl(true);
    }
    ResetSpeed();

    // Drops the pointers without deleting the pieces. The cursors were reset first, while the
    // lists were still filled.
    m_Pieces.clear();
    m_DynamicBodies.clear();
    m_Ropes.clear();
    m_MiniLevelZones.clear();
    m_CurrentZone = nullptr;
    m_CheckpointPieces.clear();
    m_RigidBodies.clear();
    m_BreakableJoints.clear();

    // The world first: its joints and bodies still reach the wrapper and the grid.
    m_PhysicsWorld.reset();
    m_GridWrapper.reset();
    m_Grid.reset();

    m_CheckpointStream = nullptr;
    m_CheckpointedMiniLevelId = -1;
    ReleasePreloadedResources();
    if (UI::WidgetManager* widgets = UI::WidgetManager::Inst())
        widgets->DisableAltButtonLeftClick(false);
    // Lets go of the puff actors, which StartLevel creates anew for the next level.
    for (ContactEffect& effect : m_ContactEffects)
        effect.Actor = nullptr;

    m_LevelEnded = true;
    if (s_Current == this)
        s_Current = nullptr;
}

void Game::ReleasePreloadedResources()
{
    // Walks backwards so that erasing a record does not move the ones still to be visited. Records
    // marked Keep stay in the list with their instances loaded.
    for (std::size_t i = m_PreloadedResources.size(); i-- > 0;)
    {
        if (m_PreloadedResources[i].Keep)
            continue;
        m_PreloadedResources[i].Manager->RemoveInstance(m_PreloadedResources[i].Instance);
        m_PreloadedResources.erase(m_PreloadedResources.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

} // namespace Vorn
