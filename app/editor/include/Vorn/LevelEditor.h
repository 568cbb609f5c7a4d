// The page in which every level is edited and played: a Lua-scripted game state that owns the level's
// pieces, the selection and the editing interface while no game runs, and that runs one Vorn::Game from
// Play to Stop, stepping it and turning its callbacks into events of the page script. The play page
// (Vorn::GamePage) is the same class with "GameMode" set: no editing interface and no snapshot.
//
// Pieces reach the page only through Vorn::IPieceOwner and the Vorn::LevelContext record the page makes
// once and hands to each of them. The page does not own its pieces (the entities manager does): a released
// piece leaves m_Pieces itself, through RemovePiece.
#pragma once

#include "GameState/ScriptedState.h"
#include "Math/AABB.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/MeshInstance.h"
#include "System/ManagedPointer.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "UI/WidgetEvents.h"
#include "Vorn/IGame.h"
#include "Vorn/IPieceOwner.h"
#include "Vorn/SplineEditor.h"

#include <cstdint>

namespace Cam
{
class CameraManager;
class ICameraMode;
} // namespace Cam
namespace Entities
{
class Camera;
class IController;
} // namespace Entities
namespace Localization
{
class LocaleManager;
}
namespace Msg
{
class Message;
}
namespace New3D
{
class MeshInstance;
}
namespace System
{
class AutoMemStream;
class IDataStream;
} // namespace System
namespace UI
{
class Button;
class Widget;
} // namespace UI

namespace Vorn
{

class AutomaticCameraMode;
class BackgroundManager;
class GameCameraMode;
class LightsManager;
class Piece;
class PieceGizmo;
class PropEditor;
class ScriptPiece;
class SoundPlayer;
class SplineDecoration;
class SplinePiece;
struct LevelContext;

class LevelEditor : public GameState::ScriptedState, public IPieceOwner, public IGame::Callback
{
    CF_DECLARE_CLASS(LevelEditor, GameState::ScriptedState, 0x00091968)

public:
    // One inventory button: the template its pieces are made from and how many it may still make.
    struct InventoryEntry
    {
        System::TString ButtonName;
        System::TString TemplateName;
        std::int32_t Count = 0;
        UI::Widget* Button = nullptr; // owned by the widget manager once added
    };
    using InventoryMap = System::TMap<System::TString, InventoryEntry*>;

    // Editing modes.
    static constexpr std::int32_t ModeIdle = 0;
    static constexpr std::int32_t ModeDragging = 1;
    static constexpr std::int32_t ModeSplineEditing = 2;
    static constexpr std::int32_t ModeDecorationPainting = 3;

    // The entity id of every level's properties piece.
    static constexpr std::uint32_t LevelPropertiesId = 65535;
    // The sound player entry of the victory and defeat sounds, and that of the editing sounds.
    static constexpr int EndSoundEntry = 14;
    static constexpr int EditSoundEntry = 12;

    // Makes the game Play starts; tests hand in their own game.
    using GameFactory = IGame* (*)(LevelContext& context);

    ~LevelEditor() override;

    // ---- properties

    const bool& GetGameMode() const { return m_GameMode; }
    void SetGameMode(const bool& gameMode) { m_GameMode = gameMode; }
    const System::TString& GetWindowNameTrail() const { return m_WindowNameTrail; }
    void SetWindowNameTrail(const System::TString& trail) { m_WindowNameTrail = trail; }
    const float& GetSelectionSizeRatio() const { return m_SelectionSizeRatio; }
    void SetSelectionSizeRatio(const float& ratio) { m_SelectionSizeRatio = ratio; }
    const float& GetOscilSelCountRatio() const { return m_OscilSelCountRatio; }
    void SetOscilSelCountRatio(const float& ratio) { m_OscilSelCountRatio = ratio; }
    const float& GetOscilSelAmplitude() const { return m_OscilSelAmplitude; }
    void SetOscilSelAmplitude(const float& amplitude) { m_OscilSelAmplitude = amplitude; }
    const float& GetCameraBlendTime() const { return m_CameraBlendTime; }
    void SetCameraBlendTime(const float& time) { m_CameraBlendTime = time; }
    const float& GetCameraMenuBlendTime() const { return m_CameraMenuBlendTime; }
    void SetCameraMenuBlendTime(const float& time) { m_CameraMenuBlendTime = time; }
    const Math::Vec3& GetMinSelScale() const { return m_MinSelScale; }
    void SetMinSelScale(const Math::Vec3& scale) { m_MinSelScale = scale; }
    const System::ManagedPointer<New3D::MeshInstance>& GetSelectionBox() const { return m_SelectionBox; }
    void SetSelectionBox(const System::ManagedPointer<New3D::MeshInstance>& mesh) { m_SelectionBox = mesh; }
    const System::ManagedPointer<New3D::MeshInstance>& GetDragBox() const { return m_DragBox; }
    void SetDragBox(const System::ManagedPointer<New3D::MeshInstance>& mesh) { m_DragBox = mesh; }
    const System::ManagedPointer<New3D::MeshInstance>& GetInvalidBox() const { return m_InvalidBox; }
    void SetInvalidBox(const System::ManagedPointer<New3D::MeshInstance>& mesh) { m_InvalidBox = mesh; }
    const System::TString& GetPlacePieceDownSound() const { return m_PlacePieceDownSound; }
    void SetPlacePieceDownSound(const System::TString& sound) { m_PlacePieceDownSound = sound; }
    const System::TString& GetDeletePieceSound() const { return m_DeletePieceSound; }
    void SetDeletePieceSound(const System::TString& sound) { m_DeletePieceSound = sound; }
    const System::TString& GetDefeatSound() const { return m_DefeatSound; }
    void SetDefeatSound(const System::TString& sound) { m_DefeatSound = sound; }
    const System::TString& GetVictorySound() const { return m_VictorySound; }
    void SetVictorySound(const System::TString& sound) { m_VictorySound = sound; }

    // ---- the game state

    void OnInitialized() override;
    void BeginState(const System::TString& previousName) override;
    void EndState(const System::TString& nextName) override;
    void Update(float dt, bool firstStep) override;
    // The editor camera pass.
    void CameraUpdate(Entities::Camera& camera, unsigned pass) override;
    const char* GetToluaType() const override { return "Vorn::LevelEditor"; }
    // The root widget's "OnKeyPress"; always false.
    virtual bool OnKeyPress(UI::Widget* widget, Msg::Message* message, void* user);

    // Calls the page script's function with the page; its boolean result, false without the function.
    bool ScriptedEventBool(const System::TString& functionName);
    // Calls the page script's function with the page, the integer and the boolean; nothing without it.
    void ScriptedEventIntBool(const System::TString& functionName, int value, bool flag);
    void ShowNewTutorials();
    void OnPickup(int value, bool flag);

    // ---- services, set by the application before the page is first entered

    void SetBackgroundManager(BackgroundManager* manager);
    void SetSoundPlayer(SoundPlayer* player);
    void SetLightsManager(LightsManager* manager);
    void SetCameraManager(Cam::CameraManager* manager);
    void SetLocaleManager(Localization::LocaleManager* manager);
    // In order: two fixed editing views, the game camera, the zoom camera, the rotating camera of victory
    // and defeat, the replay camera. The page destroys them with its level resources.
    void SetCameraModes(Cam::ICameraMode* firstFixed, Cam::ICameraMode* secondFixed, GameCameraMode* game,
                        GameCameraMode* zoom, Cam::ICameraMode* rotating, AutomaticCameraMode* replay);
    void SetGameFactory(GameFactory factory) { m_GameFactory = factory; }
    LevelContext* GetContext() const { return m_Context; }

    // ---- play, stop and retry

    void Play(bool replaying, bool suppressTutorials);
    void Stop();
    void RetryFromCheckpoint() { m_RetryRequest = true; }
    void RestartFromCheckpoint();
    static void OnRetryFadeOutDone(void* page);
    bool OnPlayButton(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnStopButton(UI::Widget* widget, Msg::Message* message, void* user);
    // Reads the byte-order tag in front of a snapshot; a stream without one is read from where it stood.
    static void ReadEndiannessTag(System::IDataStream& stream);
    static void WriteEndiannessTag(System::IDataStream& stream);

    // IGame::Callback
    void OnWin() override;
    void OnLoose() override;
    void OnWinStart() override;
    void OnWaitPlayer() override;
    void OnReplayOver() override;
    void OnAnchorEvent(int cursor, bool held) override;

    // ---- script-facing operations

    bool IsPlaying() const { return m_Game != nullptr; }
    bool IsReplaying() const { return false; }
    void ClearCheckpoint();
    void StartMiniLevel();
    void PreserveReplay() {}
    float GetGameTime();
    void SetNumActivePlayers(int count) { m_NumActivePlayers = count; }
    int GetNumActivePlayers() const { return m_NumActivePlayers; }
    void FastForward(bool fast);
    void AbandonVorns();
    void CheatCode(const System::TString& code);
    void SetTutorialsEnabled(bool enabled);
    int GetNumTotalSaved();
    int GetNumSaveNeeded();
    int GetTargetScore();
    int GetNumKilled();
    void ResetCursors();
    float GetMaximumGameTime();
    void PlayEffectTo2DPosition(float x, float y, float depth, float scaleX, float scaleY, float scaleZ,
                                const char* effectName);
    // Accepts the replay camera, the second fixed camera and the game camera while the debug panels are
    // hidden; any other mode leaves the camera manager without a mode.
    void SetCameraMode(Cam::ICameraMode* mode, float blendTimeMs);
    static const Math::AABB& GetDefaultLevelBounds();

    // ---- IPieceOwner

    void OnPieceCreated(Piece* piece) override;
    void RemovePiece(Piece* piece) override;
    void RefreshPieceSkins() override;
    IGame* GetGame() override { return m_Game; }
    GameCameraMode* GetGameCameraMode() override { return m_GameCamera; }
    GameCameraMode* GetZoomCameraMode() override { return m_ZoomCamera; }
    AutomaticCameraMode* GetReplayCameraMode() override { return m_ReplayCamera; }
    void SetPointerScreenPosition(const Math::Vec2& position) override;
    void ReleaseLevelResources() override;
    // The page script's "OnPickup" with the pick id as Lua's signed number and the large flag.
    void OnPickup(std::uint32_t pickId, int large) override
    {
        OnPickup(static_cast<int>(pickId), large != 0);
    }

    // ---- level files

    // True for a path that ends with ".blv", in any case.
    static bool IsBinaryLevelFile(const System::TString& path);
    // The common dialog, started in the designer's level folder "@/Levels/" (made on first use) with the
    // game's levels offered to open: false when the user cancels; a saved name without any "." gets the
    // extension of the filter chosen.
    static bool ShowFileDialog(const char* title, const char* filter, System::TString& path, bool open);
    bool WriteLevelFile(const System::TString& path);
    bool SaveLevelToStream(System::IDataStream& stream, bool binary);
    bool OpenLevel(const System::TString& path);
    // The page begins on the level its script's "GetLevelName" names below the game's level folder (the
    // one the player last played), or on a new level when it names none or that one does not open.
    void OpenLastPlayedLevel();
    bool LoadLevel(System::IDataStream& stream, bool levelPropertiesFirst, bool binary, bool rebuildSplines,
                   bool newIds);
    const System::TString& GetOpenedLevelPath() const { return m_OpenedLevelPath; }
    const System::TString& GetLevelFileName() const override { return m_LevelFileName; }
    void SetLevelFileName(const System::TString& name) { m_LevelFileName = name; }
    bool OnNewLevelButton(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnOpenLevelButton(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnImportLevelButton(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnSaveLevelButton(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnSaveLevelAsButton(UI::Widget* widget, Msg::Message* message, void* user);

    // ---- piece list and level clearing

    void AddPiece(Piece* piece, const System::TString& templateName);
    void DeleteSelection();
    void DuplicateSelection();
    void RequestDuplicate() { m_DuplicateRequest = true; }
    bool IsDuplicateRequested() const { return m_DuplicateRequest; }
    void ResetSelectionToTemplate();
    void ResetLevelProperties();
    void ClearLevel(bool resetLevelProperties, bool forgetFileName);
    const System::TVector<Piece*>& GetPieces() const { return m_Pieces; }

    // ---- inventory

    bool AddInventoryItem(const System::TString& name, UI::Widget* window, Piece* piece, int count, float x);
    bool OnInventoryButtonClick(UI::Widget* widget, Msg::Message* message, void* user);
    Piece* CreateInventoryPiece(const System::TString& buttonName);
    void ClearInventory();
    void FillInventories();
    const InventoryMap& GetInventory() const { return m_Inventory; }
    // The entry of that button name, or null.
    InventoryEntry* FindInventoryEntry(const System::TString& buttonName) const;
    void ResetInventoryCounts();

    // ---- debug panels and interface release

    void ToggleDebugPanels();
    void ReleaseInterface();

    // ---- editing interface

    void SetUpEditorWidgets();
    void SetLayerVisible(int layer, bool visible);
    void SetButtonImages(UI::Widget* button, Piece* piece);
    // Not idle, a press tracked or a script link being drawn.
    bool IsBusy() const;
    bool OnLayerButtonClick(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnMainButton(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnSelectTool(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnGlobalButton(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnLightSaveButton(UI::Widget* widget, Msg::Message* message, void* user);
    bool OnLightEditButton(UI::Widget* widget, Msg::Message* message, void* user);
    const System::TVector<UI::Button*>& GetLayerButtons() const { return m_LayerButtons; }

    // ---- keyboard and pointer input

    void ProcessPointerButtons();
    void UpdatePress(float dt);
    void UpdateEditMode(float dt);
    SplinePiece* GetEditedSpline();
    bool StartSplineEditing(UI::Widget* widget, Msg::Message* message, void* user);
    bool MergeOrSplitSplines(UI::Widget* widget, Msg::Message* message, void* user);
    bool IsGridShown() const { return m_GridShown; }
    // Seconds the merge-or-split hint still shows.
    float GetHintTimer() const { return m_HintTimer; }
    // The step's work of modes 2 and 3: the spline tools ("x" and "s" switch them) or the decoration brush.
    void UpdateSplineEditMode(float dt);
    // A button's new state in modes 2 and 3: to the spline tools, or the brush's paint timer and eraser.
    void ProcessSplineButton(int button, bool down);
    // The pointer to the spline editor's current tool.
    void UpdateSplineToolCursor();

    // ---- selection, dragging and piece editing

    Piece* PickPiece(const Math::Vec3& rayOrigin, const Math::Vec3& rayDirection, const Math::Vec2& point);
    void Select(Piece* piece);
    void Deselect(Piece* piece);
    void ClearSelection();
    bool IsSelected(const Piece* piece) const;
    void SelectInBox(const Math::Vec2& first, const Math::Vec2& second, bool add);
    void UpdateSelectionBounds();
    bool IsInSelectionBounds(const Math::Vec2& point) const;
    void StartSelectionDrag(bool newPiece);
    void MoveSelection(const Math::Vec2& delta, bool snap);
    bool EndDrag();
    void CancelDrag();
    void NudgeSelection(const Math::Vec2& direction, bool fast);
    bool RotateSelection(const Math::Vec3& angles, bool update);
    void ResetSelectionRotation();
    Math::Vec3 SnapToPlacementGrid(const Math::Vec3& point, const Math::Vec3& offset) const;
    bool IsOnPlacementGrid(const Math::Vec3& point) const;
    void DeletePiece(Piece* piece);
    void RemoveLinkAt(ScriptPiece* piece, const Math::Vec2& point);
    void BeginPress();
    void EndPress();
    static bool IsSplinePiece(const Piece* piece);
    void StartLink(ScriptPiece* piece);
    // The link source links to the hovered piece, if any, and is forgotten.
    void FinishLink();
    // The piece as a script piece, or null when its class is none.
    static ScriptPiece* AsScriptPiece(Piece* piece);
    // Null while no link is being drawn.
    ScriptPiece* GetLinkSource() const { return m_LinkSource; }
    void RefreshPropertyWindow();
    void EndDecorationPainting();
    void PaintDecorationAt(SplineDecoration* decoration, const Math::Vec2& point);
    void EraseDecorationAt(const Math::Vec2& point, float radius);
    void DrawSelection(Entities::Camera& camera, unsigned pass);
    // A spline piece's feedback: its spline in `color`, but in mode 2 (where the spline editor draws it);
    // false, drawing nothing, for any other piece.
    bool DrawPieceSpline(const Piece* piece, const Math::Color& color) const;
    // Mode 2: the spline editor; mode 3: the brush's text and circle.
    void DrawSplineModes();
    void CheckSplinePieces();
    const System::TVector<Piece*>& GetSelection() const { return m_Selection; }
    const Math::Vec2& GetSelectionMin() const { return m_SelectionMin; }
    const Math::Vec2& GetSelectionMax() const { return m_SelectionMax; }
    std::int32_t GetEditMode() const { return m_EditMode; }
    Piece* GetHoveredPiece() const { return m_HoveredPiece; }
    void SetHoveredPiece(Piece* piece) { m_HoveredPiece = piece; }
    const Math::Vec3& GetPointerPosition() const { return m_PointerPosition; }
    void SetPointerPosition(const Math::Vec3& position) { m_PointerPosition = position; }
    SplineEditor& GetSplineEditor() { return m_SplineEditor; }

protected:
    // Un-projects the pointer's screen position through the copied camera and cuts the ray with the play
    // plane; false, leaving `point` alone, when the ray runs parallel to the plane.
    bool PointerToPlayPlane(const Math::Vec2& screen, Math::Vec3& unprojected, Math::Vec3& point) const;
    // Hands the game one pointer's point on the play plane.
    void UpdateGameCursor(int pointer, const Math::Vec3& point, bool mainButtonDown);
    // The editing steps of the update: the edit mode, the pointer's buttons inside the editing area, the
    // editing camera's pointer control.
    void UpdateEditing(float dt);
    // The game steps of the update: cursor and skip states, the game's own step, the script events, the
    // retry fade and the creature counter.
    void UpdateGame(float dt, bool firstStep);
    void PlayEndSound(const System::TString& sound);
    void PlayEditSound(const System::TString& sound);
    // The editing part of the widget set-up: inventory windows, property panel, layer buttons, toolbar
    // and light editor handlers.
    void SetUpEditingWidgets();
    // One toggle button per rendering layer, in the layers' order, in a row from the template's place.
    void AddLayerButtons();
    void ShowWorldWindow(UI::Widget* window);
    bool OnWorldTab(UI::Widget* widget, Msg::Message* message, void* user);
    void DropGame();
    // The edited spline piece, without its mesh while edited, becomes the spline editor's, with that tool;
    // false when there is no piece to edit.
    bool EditSplineWith(int tool);
    UI::Widget* FindGameWidget(const char* name) const;

    std::int32_t m_EditMode = ModeIdle;
    System::TVector<Piece*> m_Selection;
    Math::Vec2 m_SelectionMin;
    Math::Vec2 m_SelectionMax;

    // Press, drag and link state.
    Math::Vec2 m_DragStart;              // the anchor's position when the drag began
    Math::Vec2 m_GrabOffset;             // pointer point minus anchor position
    bool m_DragNewPiece = false;         // the drag places a piece just taken from the inventory
    bool m_BoxSelectionActive = false;   // the press has become a box selection
    std::int32_t m_PaintStroke = 0;      // unused word of the paint state
    Math::Vec2 m_PressPoint;             // the press in level coordinates
    float m_PaintTimer = -1.0f;          // seconds; below 0 while no stroke runs
    bool m_EraseSwitch = false;          // right button held while painting
    ScriptPiece* m_LinkSource = nullptr; // the script piece a link is drawn from
    bool m_SelectionMadeAtPress = false;
    bool m_ModifierAtPress = false;
    Math::Vec2 m_BoxFirst;
    Math::Vec2 m_BoxSecond;

    Piece* m_HoveredPiece = nullptr;

    // Press tracking.
    Piece* m_PressedPiece = nullptr;
    std::uint32_t m_ShownSignature = 0; // gizmo capabilities last shown
    float m_HintTimer = 0.0f;           // seconds the spline hint stays shown
    bool m_PressActive = false;
    Piece* m_ShownPiece = nullptr; // the piece last shown in the property window
    float m_PressTime = 0.0f;      // milliseconds
    bool m_BoxSelectionPending = false;
    Math::Vec2 m_PressScreen; // pixels

    bool m_DuplicateRequest = false;
    System::TString m_OpenedLevelPath;
    Math::Vec3 m_PlayPlaneNormal = Math::Vec3(0.0f, 0.0f, -1.0f);
    float m_PlayPlaneDistance = 0.0f;
    System::TString m_LevelFileName;
    // The opened level was read only in part: "Save" does not write over its file.
    bool m_LevelReadInPart = false;
    IGame* m_Game = nullptr;
    System::AutoMemStream* m_RunStream = nullptr;

    // The widgets of the editing interface.
    UI::Widget* m_CurrentInventoryWindow = nullptr;
    UI::Widget* m_MountainWindow = nullptr;
    UI::Widget* m_IceWindow = nullptr;
    UI::Widget* m_VolcanoWindow = nullptr;
    UI::Widget* m_SpaceWindow = nullptr;
    UI::Widget* m_CenterPieceWindow = nullptr;
    UI::Widget* m_PropPanel = nullptr;
    UI::Widget* m_AliveCounter = nullptr;
    UI::Widget* m_ToSaveCounter = nullptr;
    UI::Widget* m_StatsLabel = nullptr;
    UI::Widget* m_PressACheck = nullptr;
    System::TVector<UI::Button*> m_LayerButtons;
    UI::EventHandle m_KeyEventHandle = nullptr;

    PropEditor* m_PropEditor = nullptr;
    PieceGizmo* m_PieceGizmo = nullptr;
    System::AutoMemStream* m_Snapshot = nullptr;
    LevelContext* m_Context = nullptr;
    InventoryMap m_Inventory;
    System::TVector<Piece*> m_Pieces;
    Math::Vec3 m_GridOrigin;
    Math::Vec3 m_GridStep = Math::Vec3(2.5f, 2.5f, 2.5f);
    Math::Vec3 m_PointerPosition;
    Math::Mat4 m_ViewMatrix;
    Math::Mat4 m_ProjectionMatrix;
    Math::Vec3 m_CameraPosition;

    // The properties, in their order, with the scale after "InvalidBox" and the counter after "GameMode".
    bool m_GameMode = false;
    std::int32_t m_InventoryCounter = 0;
    System::TString m_WindowNameTrail;
    float m_SelectionSizeRatio = 1.1f;
    float m_OscilSelCountRatio = 0.1f;
    float m_OscilSelAmplitude = 0.075f;
    float m_CameraBlendTime = 1000.0f;
    float m_CameraMenuBlendTime = 0.0f;
    Math::Vec3 m_MinSelScale = Math::Vec3(10.0f, 10.0f, 10.0f);
    System::ManagedPointer<New3D::MeshInstance> m_SelectionBox;
    System::ManagedPointer<New3D::MeshInstance> m_DragBox;
    System::ManagedPointer<New3D::MeshInstance> m_InvalidBox;
    float m_BoxScale = 1.0f;
    System::TString m_PlacePieceDownSound;
    System::TString m_DeletePieceSound;
    System::TString m_DefeatSound;
    System::TString m_VictorySound;

    bool m_GridShown = false;
    Cam::ICameraMode* m_FirstFixedCamera = nullptr;
    Cam::ICameraMode* m_SecondFixedCamera = nullptr;
    GameCameraMode* m_GameCamera = nullptr;
    GameCameraMode* m_ZoomCamera = nullptr;
    Cam::ICameraMode* m_RotatingCamera = nullptr;
    AutomaticCameraMode* m_ReplayCamera = nullptr;
    Entities::IController* m_DetachedController = nullptr;
    // The first camera's field of view when Play began.
    float m_EditingFOV = 1.4f;
    std::int32_t m_NumActivePlayers = 0;
    bool m_RetryRequest = false;
    SplineEditor m_SplineEditor;

    Piece* m_PaintedDecoration = nullptr; // the spline decoration being painted
    // The inventory button of the piece being placed; a cancelled drag gives it its count back.
    System::TString m_PlacedPieceButton;
    GameFactory m_GameFactory = nullptr;
};

} // namespace Vorn
