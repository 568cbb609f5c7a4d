// The level's piece list: pieces entering it, the commands on the selected pieces, the level-properties
// piece, clearing the level with its report of leftovers, and the release of what the page owns.
#include "Anim/AnimationManager.h"
#include "CF/ClassFactory.h"
#include "CF/TemplateFactory.h"
#include "CF/TemplateInfo.h"
#include "Cam/ICameraMode.h"
#include "Entities/Camera.h"
#include "Entities/EffectActor.h"
#include "Entities/EntitiesManager.h"
#include "System/AutoMemStream.h"
#include "System/Log.h"
#include "Vorn/AutomaticCameraMode.h"
#include "Vorn/BackgroundManager.h"
#include "Vorn/GameCameraMode.h"
#include "Vorn/GameManager.h"
#include "Vorn/GameMedia.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/LightController.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/PieceGizmo.h"
#include "Vorn/PointOfInterestManager.h"
#include "Vorn/PropEditor.h"
#include "Vorn/SoundPlayer.h"
#include "Vorn/Spline.h"
#include "Vorn/SplinePiece.h"

namespace Vorn
{

namespace
{

// Where a duplicate lands from its source.
const Math::Vec3 DuplicateOffset(10.0f, 10.0f, 0.0f);
// The id ranges of the entities manager: pieces made in the editor, and pieces spawned during play.
constexpr unsigned EditorIdRange = 1;
constexpr unsigned SpawnIdRange = 2;
// The first ids ClearLevel sets the two ranges back to, one far below zero and the other just
// above it.
constexpr int EditorIdStart = -1048576;
constexpr int SpawnIdStart = 1;

bool IsLevelProperties(const Piece* piece)
{
    return piece &&
           CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), LevelProperties::StaticClassId);
}

// Flushes at once instead of leaving the release pending, because ResetLevelProperties looks the
// id up again and then makes a new piece under it.
void ReleaseAndFlush(System::EntityId id)
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.Release(id, true);
    entities.Flush();
}

// Takes the pointer by reference so that the caller's variable ends up null; a null mode is
// accepted. A member of a derived camera type cannot bind to this reference, so callers pass a
// local copy and clear the member themselves.
void DestroyCameraMode(Cam::ICameraMode*& mode)
{
    if (mode)
        mode->Destruct(true);
    mode = nullptr;
}

} // namespace

// Shared last step for inventory pieces, duplicates, the level-properties piece and pieces
// reported by OnPieceCreated. The piece must not be null, and it must be added only once, since
// the list is not checked for duplicates. An empty template name leaves the piece's own template
// as it is.
void LevelEditor::AddPiece(Piece* piece, const System::TString& templateName)
{
    if (!templateName.empty())
        piece->SetTemplate(templateName);
    piece->SetContext(m_Context);
    piece->ApplyWorldSkin();

    // A piece that already carries a light controller keeps it; only a piece without one gets a
    // new instance. Either way the controller is then pointed at this page's context.
    auto* light = static_cast<LightController*>(piece->QueryInterface(LightController::StaticClassId));
    if (!light)
    {
        light = static_cast<LightController*>(LightController::Inst());
        // A duplicate reaches this point before it is registered, so its fresh id is not found and
        // the flag is false; a piece the entities manager already knows gives true.
        const bool registered = Entities::EntitiesManager::Inst().QueryEntity(piece->GetId()) != nullptr;
        piece->AddController(light, registered);
    }
    light->SetServices(m_Context);

    m_Pieces.push_back(piece);
}

// The empty name keeps the template the piece came with. While a game runs, the piece also joins
// the game and gets its level-loaded call here.
void LevelEditor::OnPieceCreated(Piece* piece)
{
    AddPiece(piece, System::TString());
    if (m_Game)
    {
        m_Game->AddPiece(piece);
        piece->OnLevelLoaded();
    }
}

void LevelEditor::DeleteSelection()
{
    if (m_EditMode != ModeIdle || m_PressActive)
        return;
    // Deleting changes the selection's pieces list only at the end, but each piece leaves m_Pieces.
    const System::TVector<Piece*> selection = m_Selection;
    bool deleted = false;
    for (Piece* piece : selection)
    {
        // The level-properties piece survives a delete even when selected. If it is the whole
        // selection, nothing counts as deleted and no sound plays.
        if (m_Context && piece == m_Context->CurrentLevel)
            continue;
        DeletePiece(piece);
        deleted = true;
    }
    // Emptied first, so that ClearSelection finds no pointers to pieces that were just deleted.
    m_Selection.clear();
    ClearSelection();
    if (deleted)
        PlayEditSound(m_DeletePieceSound);
}

void LevelEditor::PlayEditSound(const System::TString& sound)
{
    if (!m_Context || !m_Context->Sounds)
        return;
    const int percent = GameMedia::VolumeToPercent(GameManager::Inst().GetSoundVolume());
    // Scales the percentage to a range of 0 to 255: 100 percent plays at 255, 40 percent at 102.
    m_Context->Sounds->Play(sound, EditSoundEntry, static_cast<float>(percent * 2.55), 128.0f, 1.0f, false);
}

// Clones each selected piece except the level properties, then selects the clones, so a second
// duplicate starts from the first one's copies and lands 20 units in x and y from the original.
void LevelEditor::DuplicateSelection()
{
    // The request is used up even when the mode or an empty selection stops the work, so a key
    // press made while busy does not take effect later.
    m_DuplicateRequest = false;
    if (m_EditMode != ModeIdle || m_Selection.empty())
        return;

    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    // Clones are gathered apart and selected after the loop, because selecting them inside it
    // would change the list being walked.
    System::TVector<Piece*> clones;
    for (Piece* source : m_Selection)
    {
        if (m_Context && source == m_Context->CurrentLevel)
            continue;
        Piece* clone = nullptr;
        if (IsSplinePiece(source))
        {
            auto* spline = static_cast<SplinePiece*>(source);
            // A spline the spline editor does not know gives an empty handle; the clone is then
            // made without detaching the source or copying a curve.
            const SplineHandle* record = m_SplineEditor.FindHandle(spline->GetSpline());
            SplineHandle kept = record ? *record : SplineHandle();
            // The clone must not share the source's record: detach it for the copy, then give it back.
            if (kept)
                spline->RebuildCurve(SplineHandle(), false);
            auto* splineClone = static_cast<SplinePiece*>(spline->Clone());
            if (kept)
            {
                spline->RebuildCurve(kept, false);
                // The clone gets a curve of its own, registered with the spline editor, so editing
                // one piece's curve leaves the other's alone.
                Spline* copy = m_SplineEditor.CopySpline(*kept.Get());
                splineClone->RebuildCurve(*m_SplineEditor.FindHandle(copy), false);
                // The handle copied to detach and re-attach holds a reference of its own.
                kept.Release();
            }
            splineClone->SetContext(m_Context);
            splineClone->ApplyWorldSkin();
            splineClone->GenerateMesh(true);
            clone = splineClone;
        }
        else
        {
            clone = static_cast<Piece*>(source->Clone());
        }
        if (!clone)
            continue;
        // The new id must be set before AddPiece, which looks the piece up by id, and before
        // Register, which enters it in the scene.
        clone->SetId(entities.GenerateUniqueEntityId(EditorIdRange));
        Math::Mat4 transform = source->GetTransform();
        // Only the position moves, rotation and scale stay: a source at (5, 20, 0) gives a clone
        // at (15, 30, 0).
        transform.SetPosition(transform.GetPosition() + DuplicateOffset);
        clone->SetTransform(transform);
        AddPiece(clone, source->GetTemplate());
        entities.Register(clone, true, CF::LoadingSessionHolder(), true, 0);
        clones.push_back(clone);
    }
    ClearSelection();
    for (Piece* clone : clones)
        Select(clone);
}

// Copies the template instance's properties over each selected piece, then writes back what
// belongs to the placed piece: its static box, id, transform and template name. A piece whose
// template is missing is logged and left unchanged, and the others are still reset.
void LevelEditor::ResetSelectionToTemplate()
{
    if (m_EditMode != ModeIdle)
        return;
    CF::TemplateFactory& templates = CF::TemplateFactory::Inst();
    for (Piece* piece : m_Selection)
    {
        const CF::TemplateInfo* info = templates.GetTemplateData(piece->GetTemplate());
        if (!info || !info->GetInst())
        {
            Tprintf("WARNING> No template '%s' to reset piece %u to\n", piece->GetTemplate().c_str(),
                    static_cast<unsigned>(piece->GetId()));
            continue;
        }
        const Math::AABB box = piece->GetStaticBBox();
        const System::EntityId id = piece->GetId();
        const Math::Mat4 transform = piece->GetTransform();
        // Held by value, as are the box, id and transform, because CopyProperties may overwrite
        // the piece's own.
        const System::TString templateName = piece->GetTemplate();
        piece->CopyProperties(*info->GetInst());
        piece->SetStaticBBox(box);
        piece->SetId(id);
        piece->SetTransform(transform);
        piece->SetTemplate(templateName);
    }
}

// Replaces the level-properties piece with a new one under the fixed id. The current piece may
// have a different id, so it is released first, and then whatever still holds the fixed id; when
// both are the same entity, the second lookup finds nothing.
void LevelEditor::ResetLevelProperties()
{
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    if (m_Context && m_Context->CurrentLevel && entities.QueryEntity(m_Context->CurrentLevel->GetId()))
        ReleaseAndFlush(m_Context->CurrentLevel->GetId());
    if (entities.QueryEntity(LevelPropertiesId))
        ReleaseAndFlush(LevelPropertiesId);

    Piece* piece = CreatePiece("LevelProps", Math::Mat4::Identity, LevelPropertiesId);
    auto* level = IsLevelProperties(piece) ? static_cast<LevelProperties*>(piece) : nullptr;
    if (!level)
    {
        Tprintf("ERROR> No level properties piece can be made from 'LevelProps'\n");
        return;
    }
    if (m_Context)
        m_Context->CurrentLevel = level;
    AddPiece(level, "LevelProps");

    const System::TString* background =
        m_Context && m_Context->Background ? m_Context->Background->GetNameById(0) : nullptr;
    if (background)
        level->SetBackground(*background);
    else
        Tprintf("WARNING> No background of id 0: the level keeps the background '%s'\n",
                level->GetBackground().c_str());
}

void LevelEditor::ClearLevel(bool resetLevelProperties, bool forgetFileName)
{
    if (forgetFileName)
        m_LevelFileName.clear();
    ClearSelection();

    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    // Nothing in this loop may take a piece out of m_Pieces, since the loop is walking that list.
    for (Piece* piece : m_Pieces)
    {
        if (IsSplinePiece(piece))
        {
            auto* spline = static_cast<SplinePiece*>(piece);
            // A curve known to the spline editor is removed there and detached from its piece
            // before the piece is released, so neither side keeps hold of it.
            if (m_SplineEditor.FindHandle(spline->GetSpline()))
            {
                m_SplineEditor.RemoveSpline(spline->GetSpline());
                spline->RebuildCurve(SplineHandle(), false);
            }
        }
        entities.Release(piece->GetId(), true);
    }

    if (m_Context)
    {
        m_Context->CurrentLevel = nullptr;
        if (m_Context->Background)
            m_Context->Background->ReleaseBackground();
    }
    // Must come before the scan below, so that released pieces are not reported as leftovers.
    entities.Flush();

    bool reported = false;
    CF::ClassFactory& classes = CF::ClassFactory::Inst();
    for (const auto& entry : entities.GetEntities())
    {
        Entities::SceneEntity* entity = entry.second;
        // Cameras and effect actors may outlive the level's pieces, so they do not count as
        // leftovers.
        if (!entity || classes.InheritsFrom(entity->GetClassId(), Entities::Camera::StaticClassId) ||
            classes.InheritsFrom(entity->GetClassId(), Entities::EffectActor::StaticClassId))
            continue;
        if (!reported)
            Tprintf("WARNING> Scene is not empty\n");
        reported = true;
        // Ids print as unsigned, so a negative one such as -1048576 appears as 4293918720.
        Tprintf("\nENTITIES> Entity id %u, parent id %u, type %s - %d controllers",
                static_cast<unsigned>(entity->GetId()), static_cast<unsigned>(entity->GetParent()),
                classes.GetClassNameFromId(entity->GetClassId()),
                static_cast<int>(entity->GetNumControllers()));
        if (entity->IsSceneRoot())
            Tprintf(" - Scene root");
        const Math::Vec3 position = entity->GetTransform().GetPosition();
        Tprintf("\tposition = (%f,%f,%f)\n", position.x, position.y, position.z);
    }

    entities.ClearScene(true);
    entities.Flush();
    // Nothing here erases from m_Pieces; the list is expected to have emptied as its pieces were
    // destroyed, and this reports any that stayed.
    if (!m_Pieces.empty())
        Tprintf("WARNING> m_Pieces is not empty : %u pieces left\n", static_cast<unsigned>(m_Pieces.size()));

    if (resetLevelProperties)
        ResetLevelProperties();

    entities.Flush();
    // Done once the old entities are gone, so that restarted ids do not meet ones still in use.
    // The new level-properties piece has a fixed id and does not depend on the restart.
    entities.ResetIDDispenser(EditorIdRange, EditorIdStart);
    entities.ResetIDDispenser(SpawnIdRange, SpawnIdStart);
    if (Anim::AnimationManager::IsAlive())
        Anim::AnimationManager::Inst().FlushUncompressedAnimations();
}

void LevelEditor::ReleaseLevelResources()
{
    ClearSelection();

    // Has to run before the cameras are destroyed, because DropGame resets the replay camera, and
    // before the context is deleted.
    DropGame();

    delete m_Snapshot;
    m_Snapshot = nullptr;
    delete m_RunStream;
    m_RunStream = nullptr;

    DestroyCameraMode(m_FirstFixedCamera);
    DestroyCameraMode(m_SecondFixedCamera);
    Cam::ICameraMode* game = m_GameCamera;
    DestroyCameraMode(game);
    m_GameCamera = nullptr;
    Cam::ICameraMode* zoom = m_ZoomCamera;
    DestroyCameraMode(zoom);
    m_ZoomCamera = nullptr;
    DestroyCameraMode(m_RotatingCamera);
    Cam::ICameraMode* replay = m_ReplayCamera;
    DestroyCameraMode(replay);
    m_ReplayCamera = nullptr;

    // Pieces still in the scene must not reach the page through the record that goes now.
    for (Piece* piece : m_Pieces)
    {
        piece->SetContext(nullptr);
        if (auto* light =
                static_cast<LightController*>(piece->QueryInterface(LightController::StaticClassId)))
            light->SetServices(nullptr);
    }
    // Forgets the pieces without destroying them; they belong to the scene.
    m_Pieces.clear();
    delete m_Context;
    m_Context = nullptr;
    delete m_PropEditor;
    m_PropEditor = nullptr;
    delete m_PieceGizmo;
    m_PieceGizmo = nullptr;

    // The windows are only forgotten here, not destroyed.
    m_CurrentInventoryWindow = nullptr;
    m_MountainWindow = nullptr;
    m_IceWindow = nullptr;
    m_VolcanoWindow = nullptr;
    m_SpaceWindow = nullptr;
    m_CenterPieceWindow = nullptr;
    m_PropPanel = nullptr;
    // Frees the records alone; unlike ClearInventory, it leaves the buttons with the widget
    // manager.
    for (auto& entry : m_Inventory)
        delete entry.second;
    m_Inventory.clear();
}

// With no game running the delete does nothing, but the replay camera is still reset and the
// points of interest are still cleared.
void LevelEditor::DropGame()
{
    delete m_Game;
    m_Game = nullptr;
    if (m_ReplayCamera)
        m_ReplayCamera->Reset();
    if (PointOfInterestManager* points = PointOfInterestManager::Inst())
        points->Clear();
}

} // namespace Vorn
