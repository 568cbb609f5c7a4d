// The playing level. The page makes one when the player presses Play, starts the level, feeds the cursor
// inputs and calls Update once per fixed step and Draw once per frame, and deletes it on Stop; at most one
// exists at a time (GetCurrent). The game owns the physics world, the 2D shape grid and the wrapper between
// them; it never owns pieces: its lists hold plain pointers, and a piece leaves them through RemovePiece
// before it is destroyed. Pieces reach it through IGame and IPhysicsWorld, and the concrete game (cursors,
// drawing) only through IGame::GetGame.
#pragma once

#include "Math/AABB.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "Math/Vec4.h"
#include "Msg/IMessageListener.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "Vorn/IGame.h"

#include <cstdint>
#include <memory>

namespace System
{
class AutoMemStream;
class IResourceManager;
} // namespace System
namespace Entities
{
class EffectActor;
}

namespace Vorn
{

class DynamicBody;
class Rope;
class IMiniLevelZone;
class IPieceOwner;
class Piece;
class ScrollCameraMode;
class World2DWrapper;
struct LevelContext;
struct PointOfInterest;

class Game : public IGame, public Msg::IMessageListener
{
public:
    static constexpr int MaxCursors = 4;
    static constexpr int PlayerChannels = 5;
    static constexpr int ContactEffectSlots = 5;
    static constexpr int FeedbackPoolSize = 1024;
    // The first float of a free feedback record.
    static constexpr float FreeFeedbackMark = 1e6f;

    // What the page gives of one cursor, and what pieces read back.
    struct Cursor
    {
        Math::Vec2 Position{0.0f, 0.0f}; // on the ground plane, world units
        Math::Vec4 Acceleration{0.0f, 0.0f, 0.0f, 1.0f};
        bool Down = false;    // main button
        bool Changed = false; // the main button changed since the last cursor pass
        bool Action = false;  // action (skip) button
        std::int32_t Mode = 1;
        float Value = 0.0f;
    };
    struct CursorSlot
    {
        // State slots only. The held piece is looked up by id, so one destroyed while held is simply gone.
        System::EntityId HeldPiece = 0;
        bool PreviousAction = false;
        Cursor Record;
    };

    // A resource taken at level start and given back to its manager with the level.
    struct PreloadedResource
    {
        System::IResourceManager* Manager = nullptr;
        System::EntityId Instance = 0;
        bool Keep = false;
    };

    // A joint that breaks once its forces stayed over the limit long enough.
    struct BreakableJoint
    {
        dJointID Joint = nullptr;
        dJointID Second = nullptr; // broken together with Joint; may be null
        dJointFeedback* Feedback = nullptr;
        float Limit = 0.0f;
        float Strain = 0.0f; // milliseconds
        JointBrokenCallback Callback = nullptr;
        void* Data = nullptr;
        bool Active = true;
    };

    struct ContactEffect
    {
        float Intensity = 0.0f;
        Entities::EffectActor* Actor = nullptr; // an entity of the level; not owned
    };

    // The score counters, all 0 at level start.
    struct Score
    {
        std::int32_t Saved = 0;
        std::int32_t SavedForCurrent = 0;
        std::int32_t MalesSavedForCurrent = 0;
        std::int32_t FemalesSavedForCurrent = 0;
        std::int32_t Killed = 0;
        std::int32_t Alive = 0;
        std::int32_t AliveMales = 0;
        std::int32_t AliveFemales = 0;
    };

    // The creature events the game listens to and the messages it posts to every piece.
    static constexpr unsigned DiedMessage = 0x3444793A;
    static constexpr unsigned SavedMessage = 0x3445793A;
    static constexpr unsigned MiniLevelSavedMessage = 0x3446793A;
    static constexpr unsigned KilledWhileSavedMessage = 0xF7C05DE1;
    static constexpr unsigned LevelStartedMessage = 0x51E0B6D3;
    static constexpr unsigned StartMiniLevelMessage = 0x51E0B6D2;
    static constexpr unsigned NextMiniLevelMessage = 0xA2F6940A;
    static constexpr unsigned SuccessMessage = 0x550C49A2;
    static constexpr unsigned GameOverMessage = 0x366C49A2;
    static constexpr unsigned KillMessage = 0xC216848A;

    // The services record belongs to the page and must outlive the game.
    explicit Game(LevelContext* services);
    // Ends the level (cursors, skip, pause, player control, speed), frees the physics and preloads.
    ~Game() override;

    // The game being played, or null.
    static Game* GetCurrent() { return s_Current; }

    // ---- level play

    // The page's stream (kept across plays; may be null) holds the checkpoint; the fourth and fifth
    // arguments have no effect.
    void StartLevel(const Math::AABB& levelBox, const Math::AABB& deathBox, int cursorCount, bool unusedFlag,
                    int unusedValue, System::AutoMemStream* checkpointStream);
    // Centres the mode on the last start marker, else on zone 0, else on (0, 0), at zoom 0.
    void PlaceCameraAtStart(ScrollCameraMode* mode);
    // Trails of the dynamic bodies and the abandon button's state; once per drawn frame.
    void Draw();
    bool WantsExit() const { return false; }
    // Steps since the level started (or as restored with a checkpoint).
    std::int32_t GetGameTime() const { return m_GameTime; }
    // Seconds: 900 over the cursor count.
    float GetMaximumGameTime() const;
    void SetTutorialsEnabled(bool enabled) { m_TutorialsEnabled = enabled; }
    bool GetTutorialsEnabled() const { return m_TutorialsEnabled; }
    // Set by the level start when a tutorial action is among the pieces.
    bool HasTutorial() const { return m_LevelHasTutorial; }
    // The ground point at the centre of the screen; the page writes it before each Draw.
    void SetViewCentre(const Math::Vec3& centre) { m_ViewCentre = centre; }
    const Math::Vec3& GetViewCentre() const { return m_ViewCentre; }
    // Walks the records from the last and gives every one not kept back to its manager.
    void ReleasePreloadedResources();

    // ---- rules, score and mini-levels

    int GetNumTotalSaved() const { return m_Score.Saved + m_Score.SavedForCurrent; }
    int GetNumSaveNeeded() const { return m_Score.SavedForCurrent; }
    // The current zone's targets, 0 without a zone.
    int GetTargetScore() const;
    int GetTargetMales() const;
    int GetTargetFemales() const;
    int GetNumKilled() const { return m_Score.Killed; }
    const Score& GetScore() const { return m_Score; }
    // The player gives up the rest of the mini-level, when the rules allow it.
    void AbandonVorns() { m_AbandonRequested = m_AbandonAllowed; }
    bool IsAbandonAllowed() const { return m_AbandonAllowed; }
    // The page calls it when the player starts the waiting mini-level.
    void StartMiniLevel();
    // The editor's debug words; anything else does nothing.
    void ProcessCheatCode(const System::TString& word);
    // The creature events.
    void ProcessMessage(System::EntityId sender, const Msg::Message& message) override;
    void UpdateScore();
    void UpdateMiniLevel();
    // The scroll mode frames the zone, the level's point of interest follows; no zone frames nothing.
    void FrameMiniLevel(int id);
    void KillRemainingCharacters();
    // Creatures of the current mini-level alive and not yet saved.
    int CountLivingCreatures();
    std::int32_t GetRequestedMiniLevelId() const { return m_RequestedMiniLevelId; }
    IMiniLevelZone* GetCurrentZone() const { return m_CurrentZone; }
    bool IsWaitingForStart() const { return m_WaitingForStart; }
    bool IsMiniLevelStarted() const { return m_MiniLevelStarted; }
    // The creature of the last counted death, looked up by its id; null when gone or lost.
    Piece* GetLastKilledCreature() const;
    bool IsLevelEnded() const { return m_LevelEnded; }
    // Seconds of play.
    float GetElapsedPlayTime() const { return m_ElapsedPlayTime; }

    // ---- checkpoints

    void UpdateCheckpoint();
    void SaveCheckpoint();
    // gameTime becomes the step counter whether or not a checkpoint exists.
    void RestoreCheckpoint(std::int32_t gameTime);
    std::int32_t GetCheckpointedMiniLevelId() const { return m_CheckpointedMiniLevelId; }
    const System::TVector<Piece*>& GetCheckpointPieces() const { return m_CheckpointPieces; }

    // ---- cursors, picking, control, player values

    // Inputs from the page, between steps; a cursor at or above the cursor count is ignored, and so are
    // the buttons while skipping. The third argument of SetCursorPosition has no effect.
    void SetCursorPosition(int cursor, const Math::Vec2& position, unsigned char unused);
    void PressCursor(int cursor);
    void ReleaseCursor(int cursor);
    void PressSkipButton(int cursor);
    void ReleaseSkipButton(int cursor);
    // Cursor 0 only.
    void SetCursorMode(int mode);
    void SetCursorValue(float value);
    void SetCursorAcceleration(int cursor, float x, float y, float z, float w);
    // Queries for cursors 0 to 3; any other cursor answers false, zero or none.
    bool IsCursorDown(int cursor) const;
    bool IsSkipButtonDown(int cursor) const;
    Math::Vec2 GetCursorPosition(int cursor) const;
    const Cursor& GetCursor(int cursor) const;
    const Math::Vec4& GetCursorAcceleration(int cursor) const;
    Piece* GetCursorHeldPiece(int cursor) const;
    int GetCursorCount() const { return m_CursorCount; }
    // Stored only; nothing reads it.
    void SetHoldingPiece(int flag) { m_HoldingFlag = flag; }
    int GetHoldingFlag() const { return m_HoldingFlag; }
    // Pieces report cursor events; no effect.
    void NotifyCursor(int cursor, int code);
    // Every pointer below the cursor count back to image 0 at full opacity.
    void ResetCursors();
    // Nests: two removals need two restorations.
    void SetPlayerControl(bool enabled) override;
    bool HasPlayerControl() override { return m_PlayerControl >= 1; }
    // Channels 1 to 5 of the current, active mini-level; other calls answer 0 or false and change nothing.
    // A value added during one step is read during the next; it never exceeds 1.
    void AddPlayerValue(int channel, int miniLevelId, float amount);
    float GetPlayerValue(int channel, int miniLevelId) const;
    bool GetPlayerFlag(int channel, int miniLevelId) const;
    void SetPlayerFlag(int channel, int miniLevelId, bool value);
    // The first camera's projection in pixels, kept one pixel inside the screen; without clamp in 0..1.
    Math::Vec2 WorldToScreen(const Math::Vec3& point, bool clamp) const;
    // The rigid body with a grab point closest to the point, within the pick radius; none when none.
    RigidBody* PickPiece(const Math::Vec2& point, bool skipHeld);
    // Lets go of the cursor's piece and grabs the new one (none only lets go).
    void SetGrabbedPiece(int cursor, Piece* piece);
    void OnCursorPressed(int cursor, const Math::Vec2& point);

    // ---- lost pieces

    // Fades out pieces that left their box, kills the faded, and switches on a zone a creature enters.
    void KillLostPieces();

    // ---- physics services

    dJointFeedback* AllocateJointFeedback(dJointID joint) override;
    void ReleaseJointFeedback(dJointID joint) override;
    void AddBreakableJoint(dJointID joint, dJointID second, float limit, JointBrokenCallback callback,
                           void* data) override;
    bool RemoveBreakableJoint(dJointID joint) override;
    const Math::Vec2& GetGravity() const override { return m_Gravity; }
    void SetGravity(const Math::Vec2& gravity) override;
    bool RayCastClosest(const Math::Vec2& from, const Math::Vec2& to, World2D::ContactInfo* hit,
                        RigidBody* ignore, float unused) override;
    // Shapes of pieces whose StopForceField is set block; nothing else does.
    bool RayCastClosestForForces(const Math::Vec2& from, const Math::Vec2& to, World2D::ContactInfo* hit,
                                 RigidBody* ignore, float unused);
    void ApplyRadialImpulse(int notification, const Math::Vec2& centre, const Math::Vec2& rayOrigin,
                            float radius, float strength, System::EntityId source,
                            const Math::Vec2& direction, bool occlusion, const Math::Vec2& offset,
                            const Math::Vec2& scale, RadialImpulseCallback callback, void* data) override;
    void ApplyAreaForce(int unused, const Math::Vec2& origin, const Math::Vec2& rayOrigin, float length,
                        float width, float strength, System::EntityId source, const Math::Vec2& direction,
                        bool occlusion, const Math::Vec2& offset, const Math::Vec2& scale) override;
    // dt in milliseconds.
    void UpdateBreakableJoints(float dt);
    void BreakJoint(BreakableJoint& record);
    const System::TVector<BreakableJoint>& GetBreakableJoints() const { return m_BreakableJoints; }
    const System::TVector<dJointFeedback>& GetJointFeedbackPool() const { return m_JointFeedbackPool; }

    // ---- speed, skipping, contact effects

    void SetSpeedFactor(float factor) override;
    void SetTimeScale(float scale);
    void ResetSpeed();
    void ApplySpeed();
    float GetSpeedFactor() const { return m_SpeedFactor; }
    float GetTimeScale() const { return m_TimeScale; }
    void StartSkip();
    void StopSkip();
    bool IsSkipping() const { return m_Skipping; }
    // A puff at the transform in the weakest of the five slots, and the sound (0 for none) when loud.
    void PlayContactSound(const Math::Mat4& transform, float intensity, System::EntityId sound);
    const ContactEffect& GetContactEffect(int slot) const { return m_ContactEffects[slot]; }

    // ---- the interfaces' operations

    void AddPiece(Piece* piece) override;
    void RemovePiece(Piece* piece) override;
    const Flatland::World& GetPhysicsWorld() const override { return *m_PhysicsWorld; }
    Flatland::World& GetPhysicsWorld() override { return *m_PhysicsWorld; }
    const World2D::World2DGrid& GetWorld2D() const override { return *m_Grid; }
    World2D::World2DGrid& GetWorld2D() override { return *m_Grid; }
    const RigidBodyList& GetRigidBodies() const override { return m_RigidBodies; }
    RigidBodyList& GetRigidBodies() override { return m_RigidBodies; }
    int GetCurrentMiniLevelId() override;
    int GetMiniLevelZoneAt(const Math::Vec2& point) override;
    IMiniLevelZone* GetMiniLevelZone(unsigned id) override;
    Game* GetGame() override { return this; }
    // The page's second coloured batch: drawn last of the application's four.
    ColoredDrawBatch* GetOverlayBatch() override;
    void PostMessage(System::EntityId sender, const Msg::Message& message, float delay) override;
    // dt in milliseconds; the flag has no effect.
    void Update(float dt, bool unused) override;
    int GetNumPending(int kind) override;
    int AdjustScore(int score) override { return score; }
    int GetNumAlive() override { return m_Score.Alive; }
    // The scoring creatures added since the level started; deaths and saves do not lower it.
    int GetNumVorns() const { return m_NumVorns; }
    void ChangeMiniLevel(int id) override;
    void SetGamePause(bool pause) override;
    void OnDefeat() override;
    void OnVictory() override;

    const System::TVector<Piece*>& GetPieces() const { return m_Pieces; }
    // Ascending entity ids.
    const System::TVector<DynamicBody*>& GetDynamicBodies() const { return m_DynamicBodies; }
    // In the order they were added.
    const System::TVector<Rope*>& GetRopes() const { return m_Ropes; }
    // Indexed by zone id; holes are null.
    const System::TVector<IMiniLevelZone*>& GetMiniLevelZones() const { return m_MiniLevelZones; }
    const Math::AABB& GetLevelBox() const { return m_LevelBox; }
    const Math::AABB& GetDeathBox() const { return m_DeathBox; }
    PointOfInterest* GetLevelPointOfInterest() const { return m_LevelPointOfInterest; }
    LevelContext* GetContext() const { return m_Context; }
    // The page that plays the level, or null without one.
    IPieceOwner* GetOwner() const;

private:
    // The cursor passes of a step: inputs (clamp, skip toggle), the cursor pass (grab, release, click,
    // pointer images) and the drag pass (held pieces follow, debug drawing).
    void PreProcessCursorInputs();
    void ProcessCursors();
    void DragHeldPieces();
    // The piece a slot holds by this id, or null (none, or gone).
    static Piece* FindHeldPiece(System::EntityId id);
    void EndLevel();
    // The piece's entries in the zone table and the current zone are dropped.
    void ForgetZone(Piece* piece);
    // Runs when the fade to black that starts a skip completes.
    static void OnSkipFadedOut(void* game);

    static Game* s_Current;

    std::int32_t m_RequestedMiniLevelId = -1;
    CursorSlot m_CursorStates[MaxCursors];
    CursorSlot m_CursorInputs[MaxCursors];
    std::int32_t m_HoldingFlag = 0;
    std::int32_t m_CursorCount = 1;
    System::TVector<PreloadedResource> m_PreloadedResources;
    System::TVector<BreakableJoint> m_BreakableJoints;
    System::TVector<dJointFeedback> m_JointFeedbackPool;
    std::int32_t m_FirstFreeFeedback = 0;
    Math::AABB m_LevelBox;
    Math::AABB m_DeathBox;
    Math::Vec2 m_Gravity{0.0f, 0.0f};
    System::TVector<Piece*> m_Pieces;
    System::TVector<DynamicBody*> m_DynamicBodies;
    System::TVector<Rope*> m_Ropes;
    System::TVector<IMiniLevelZone*> m_MiniLevelZones;
    bool m_WaitingForStart = false;
    bool m_WaitNotified = false;
    System::TVector<Piece*> m_CheckpointPieces;
    std::int32_t m_CheckpointedMiniLevelId = -1;
    System::AutoMemStream* m_CheckpointStream = nullptr; // the page's; emptied by each save
    RigidBodyList m_RigidBodies;
    std::unique_ptr<Flatland::World> m_PhysicsWorld;
    std::unique_ptr<World2D::World2DGrid> m_Grid;
    std::unique_ptr<World2DWrapper> m_GridWrapper;
    float m_PlayerValues[PlayerChannels] = {};
    float m_PendingPlayerValues[PlayerChannels] = {};
    bool m_PlayerFlags[PlayerChannels] = {};
    Score m_Score;
    std::int32_t m_NumVorns = 0;
    std::int32_t m_GameTime = 0;
    LevelContext* m_Context = nullptr;
    bool m_AbandonRequested = false;
    PointOfInterest* m_LevelPointOfInterest = nullptr;
    bool m_LevelEnded = false;
    Math::Vec3 m_ViewCentre{0.0f, 0.0f, 0.0f};
    IMiniLevelZone* m_CurrentZone = nullptr;
    // An id, not a pointer: the creature may be released before the close-up reads it.
    System::EntityId m_LastKilledCreature = 0;
    bool m_AbandonAllowed = false;
    std::int32_t m_PlayerControl = 1;
    bool m_Skipping = false;
    float m_ElapsedPlayTime = 0.0f;
    bool m_LevelHasTutorial = false;
    bool m_MiniLevelStarted = false;
    bool m_TutorialsEnabled = false;
    float m_SpeedFactor = 1.0f;
    float m_TimeScale = 1.0f;
    ContactEffect m_ContactEffects[ContactEffectSlots];
};

} // namespace Vorn
