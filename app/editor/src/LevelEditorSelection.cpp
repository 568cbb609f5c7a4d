// The selection: picking the piece under the pointer, which pieces are selected with the anchor first, the
// press that selects, toggles, boxes or drags, its bounds, moving, nudging and turning it on the placement
// grid, cancelling a drag, deleting a piece, the select tool, and the change test of the property window.
#include "EditorPointer.h"

#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "Input/InputManager.h"
#include "Math/AABB2.h"
#include "Math/Line.h"
#include "System/Log.h"
#include "UI/Widget.h"
#include "UI/WidgetManager.h"
#include "Vorn/InterfaceNames.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Piece.h"
#include "Vorn/PieceGizmo.h"
#include "Vorn/PropEditor.h"
#include "Vorn/SplinePiece.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Vorn
{

namespace
{

// A point this close to its snapped place lies on the grid.
constexpr float OnGridTolerance = 0.0001f;
// The inventory count a deleted piece gives back to its button stays enabled from this count on.
constexpr int EnabledCount = 1;
// The class of spline decorations, which never show the gizmo panel.
constexpr System::ClassId SplineDecorationClassId = 0x52F1C2E0;
// A spline is picked only this close to the pointer.
constexpr float SplinePickDistance = 5.0f;
// A nudge moves this far, or a grid step when fast.
constexpr float SlowNudge = 0.25f;
constexpr float FastNudge = 2.5f;
// A spline needs this many nodes to be a ground.
constexpr int SplineMinNodes = 2;
// The property window below the property panel, and the bands of it that the property editor and the
// gizmo fill (the window's fractions, y down).
const char* const PropWindowName = "/PropWindow";
const Math::Vec2 PropertyBandMin(0.05f, 0.1f);
const Math::Vec2 PropertyBandMax(0.9f, 0.7f);
const Math::Vec2 GizmoBandMin(0.05f, 0.75f);
const Math::Vec2 GizmoBandMax(0.9f, 0.95f);

bool InheritsFrom(const Piece* piece, System::ClassId id)
{
    return piece && CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), id);
}

// One more piece for the button to make, which enables it again.
void ReturnInventoryCount(LevelEditor::InventoryEntry* entry)
{
    if (!entry)
        return;
    ++entry->Count;
    if (entry->Button)
        entry->Button->SetEnabled(entry->Count >= EnabledCount);
}

// The piece's grid point: its snap offset, in its own frame, taken to the world.
Math::Vec3 SnapPoint(const Piece& piece)
{
    const Math::Vec2& offset = piece.GetSnapToGridOffset();
    return piece.GetTransform().TransformPoint(Math::Vec3(offset.x, offset.y, 0.0f));
}

// The piece's model centre in the world: its model offset undone, through its transform.
Math::Vec3 ModelCentre(const Piece& piece)
{
    return piece.GetTransform().TransformPoint(-piece.GetModelOffset());
}

bool HasEmptySpline(const SplinePiece& piece)
{
    const Spline* spline = piece.GetSpline();
    return !spline || spline->GetNodeCount() < SplineMinNodes;
}

} // namespace

bool LevelEditor::IsSplinePiece(const Piece* piece)
{
    return InheritsFrom(piece, SplinePiece::StaticClassId);
}

bool LevelEditor::IsSelected(const Piece* piece) const
{
    return std::find(m_Selection.begin(), m_Selection.end(), piece) != m_Selection.end();
}

Piece* LevelEditor::PickPiece(const Math::Vec3& rayOrigin, const Math::Vec3& rayDirection,
                              const Math::Vec2& point)
{
    const Math::Line ray(rayOrigin, rayDirection);
    const Piece* levelProperties = m_Context ? m_Context->CurrentLevel : nullptr;
    Piece* boxPiece = nullptr;
    float boxSize = FLT_MAX;
    Piece* splinePiece = nullptr;
    float splineDistance = 0.0f;
    for (Piece* piece : m_Pieces)
    {
        if (!piece->GetVisibleForRendering())
            continue;
        if (IsSplinePiece(piece))
        {
            const Spline* spline = static_cast<SplinePiece*>(piece)->GetSpline();
            const float distance =
                spline ? spline->ClosestPoint(Math::Vec3(point.x, point.y, 0.0f), nullptr, nullptr) : -1.0f;
            if (distance >= 0.0f && distance < SplinePickDistance &&
                (!splinePiece || distance < splineDistance))
            {
                splinePiece = piece;
                splineDistance = distance;
            }
            continue;
        }
        if (piece == levelProperties)
            continue;
        // The smallest box under the pointer wins, so a crate lying on a platform can be picked.
        const Math::AABB& box = piece->GetPickBBox();
        if (!box.Intersects(ray))
            continue;
        const float size = box.GetHalfSize().Length();
        if (size < boxSize)
        {
            boxPiece = piece;
            boxSize = size;
        }
    }
    return boxPiece ? boxPiece : splinePiece;
}

void LevelEditor::Select(Piece* piece)
{
    if (!piece || IsSelected(piece))
        return;
    if (m_Context && m_Context->CurrentLevel && IsSelected(m_Context->CurrentLevel))
        return;
    m_Selection.push_back(piece);
    // The anchor, which snapping moves onto the grid, is the first selected piece already on it.
    for (std::size_t i = 0; i < m_Selection.size(); ++i)
    {
        if (IsOnPlacementGrid(SnapPoint(*m_Selection[i])))
        {
            std::swap(m_Selection[0], m_Selection[i]);
            break;
        }
    }
    RefreshPropertyWindow();
}

void LevelEditor::Deselect(Piece* piece)
{
    const auto found = std::find(m_Selection.begin(), m_Selection.end(), piece);
    if (found == m_Selection.end())
        return;
    m_Selection.erase(found);
    RefreshPropertyWindow();
}

void LevelEditor::ClearSelection()
{
    CancelDrag();
    m_Selection.clear();
    RefreshPropertyWindow();
}

void LevelEditor::SelectInBox(const Math::Vec2& first, const Math::Vec2& second, bool add)
{
    const Math::AABB2 area(Math::Vec2(std::min(first.x, second.x), std::min(first.y, second.y)),
                           Math::Vec2(std::max(first.x, second.x), std::max(first.y, second.y)));
    const Piece* levelProperties = m_Context ? m_Context->CurrentLevel : nullptr;
    // A copy: selecting refreshes the property window, which may change the piece list.
    const System::TVector<Piece*> pieces = m_Pieces;
    for (Piece* piece : pieces)
    {
        if (piece == levelProperties || !piece->GetVisibleForRendering())
            continue;
        const Math::AABB& box = piece->GetPickBBox();
        if (box.IsEmpty() || !area.Intersects(Math::AABB2(box.min.ToVec2(), box.max.ToVec2())))
            continue;
        if (add)
            Select(piece);
        else
            Deselect(piece);
    }
}

bool LevelEditor::IsInSelectionBounds(const Math::Vec2& point) const
{
    return m_SelectionMin.x <= point.x && point.x < m_SelectionMax.x && m_SelectionMin.y <= point.y &&
           point.y < m_SelectionMax.y;
}

void LevelEditor::BeginPress()
{
    m_PressActive = true;
    m_PressedPiece = m_HoveredPiece;
    m_PressScreen = GetEditingPointerPixels();
    m_BoxFirst = m_PointerPosition.ToVec2();
    m_BoxSecond = m_BoxFirst;
    m_PressTime = 0.0f;
    m_BoxSelectionPending = false;
    m_BoxSelectionActive = false;
    m_SelectionMadeAtPress = false;
    const Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
    if (keyboard.IsShiftHeld() || keyboard.IsControlHeld())
    {
        // The press adds or removes pieces, one or a box of them.
        m_BoxSelectionPending = true;
        return;
    }
    // A press on the selection keeps it for a drag.
    if (IsInSelectionBounds(m_BoxFirst))
        return;
    CancelDrag();
    m_Selection.clear();
    RefreshPropertyWindow();
    if (m_PressedPiece)
        Select(m_PressedPiece);
    m_SelectionMadeAtPress = true;
}

void LevelEditor::EndPress()
{
    if (m_PressActive && m_EditMode == ModeIdle)
    {
        const Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
        const bool shift = keyboard.IsShiftHeld();
        const bool ctrl = keyboard.IsControlHeld();
        if (m_BoxSelectionActive)
        {
            if (shift != ctrl)
                SelectInBox(m_BoxFirst, m_BoxSecond, shift);
        }
        else if (m_BoxSelectionPending)
        {
            if (shift && !ctrl)
                Select(m_PressedPiece);
            else if (ctrl && !shift)
                Deselect(m_PressedPiece);
        }
        else if (!m_SelectionMadeAtPress)
        {
            // A click inside the selection without moving keeps only the clicked piece.
            ClearSelection();
            if (m_PressedPiece)
                Select(m_PressedPiece);
        }
    }
    m_PressActive = false;
    m_BoxSelectionActive = false;
    m_BoxSelectionPending = false;
}

void LevelEditor::StartSelectionDrag(bool newPiece)
{
    if (m_Selection.empty())
        return;
    const Math::Vec3 anchor = m_Selection.front()->GetPosition();
    m_DragStart = anchor.ToVec2();
    m_GrabOffset = m_PointerPosition.ToVec2() - m_DragStart;
    m_DragNewPiece = newPiece;
    m_EditMode = ModeDragging;
}

bool LevelEditor::EndDrag()
{
    for (const Piece* piece : m_Selection)
        if (!piece->GetVisible())
            return false;
    m_EditMode = ModeIdle;
    m_DragNewPiece = false;
    PlayEditSound(m_PlacePieceDownSound);
    return true;
}

void LevelEditor::CancelDrag()
{
    if (m_EditMode != ModeDragging)
        return;
    if (m_DragNewPiece)
    {
        // The piece just taken from the inventory was never put down: it goes again.
        Piece* placed = m_Selection.empty() ? nullptr : m_Selection.front();
        m_Selection.clear();
        RefreshPropertyWindow();
        if (placed)
        {
            // Deleting gives the count back only to the button the piece's UIOwner names; the button it
            // was taken from gets it here when that is another one.
            const bool ownerReturnsIt = placed->GetUIOwner() == m_PlacedPieceButton;
            DeletePiece(placed);
            if (!ownerReturnsIt)
                ReturnInventoryCount(FindInventoryEntry(m_PlacedPieceButton));
        }
    }
    else if (!m_Selection.empty())
    {
        const Math::Vec3 anchor = m_Selection.front()->GetPosition();
        MoveSelection(Math::Vec2(m_DragStart.x - anchor.x, m_DragStart.y - anchor.y), false);
    }
    m_DragNewPiece = false;
    m_PlacedPieceButton.clear();
    m_EditMode = ModeIdle;
}

void LevelEditor::MoveSelection(const Math::Vec2& delta, bool snap)
{
    Math::Vec2 move = delta;
    Piece* levelProperties = m_Context ? m_Context->CurrentLevel : nullptr;
    if (snap && !m_Selection.empty())
    {
        Piece* anchor = m_Selection.front();
        const Math::Vec3 position = anchor->GetPosition();
        const Math::Vec2& local = anchor->GetSnapToGridOffset();
        const Math::Vec3 offset = anchor->GetTransform().RotateVector(Math::Vec3(local.x, local.y, 0.0f));
        const Math::Vec3 snapped = SnapToPlacementGrid(position + Math::Vec3(delta.x, delta.y, 0.0f), offset);
        move = Math::Vec2(snapped.x - position.x, snapped.y - position.y);
    }
    for (Piece* piece : m_Selection)
    {
        if (piece == levelProperties)
            continue;
        piece->SetPosition(piece->GetPosition() + Math::Vec3(move.x, move.y, 0.0f));
    }
    UpdateSelectionBounds();
}

void LevelEditor::NudgeSelection(const Math::Vec2& direction, bool fast)
{
    if (m_EditMode != ModeIdle || m_Selection.empty())
        return;
    MoveSelection(direction * (fast ? FastNudge : SlowNudge), fast);
}

bool LevelEditor::RotateSelection(const Math::Vec3& angles, bool update)
{
    if (m_Selection.empty())
        return true;
    Math::Vec3 centre(0.0f, 0.0f, 0.0f);
    for (const Piece* piece : m_Selection)
        centre += ModelCentre(*piece);
    centre /= static_cast<float>(m_Selection.size());

    const Math::Mat3 turn = Math::Mat4::MakeRotation(angles).GetRotationMat();
    for (Piece* piece : m_Selection)
    {
        // Turned about the selection centre as one rigid body: the frame turns, and the position turns
        // about the centre with it.
        const Math::Mat4& transform = piece->GetTransform();
        const Math::Mat3 rotation = (transform.GetRotationMat() * turn).Orthonormalized();
        const Math::Vec3 position = (transform.GetPosition() - centre) * turn + centre;
        piece->SetTransform(Math::Mat4(rotation, position));
    }
    if (update)
        UpdateSelectionBounds();
    return true;
}

void LevelEditor::ResetSelectionRotation()
{
    if (m_EditMode != ModeIdle || m_Selection.size() != 1)
        return;
    Piece* piece = m_Selection.front();
    piece->SetTransform(Math::Mat4(Math::Mat3::Identity, piece->GetPosition()));
    UpdateSelectionBounds();
}

Math::Vec3 LevelEditor::SnapToPlacementGrid(const Math::Vec3& point, const Math::Vec3& offset) const
{
    const auto snap = [](float value, float origin, float step)
    { return origin + std::floor((value - origin) / step + 0.5f) * step; };
    const Math::Vec3 v = point + offset;
    const Math::Vec3 snapped(snap(v.x, m_GridOrigin.x, m_GridStep.x), snap(v.y, m_GridOrigin.y, m_GridStep.y),
                             snap(v.z, m_GridOrigin.z, m_GridStep.z));
    return snapped - offset;
}

bool LevelEditor::IsOnPlacementGrid(const Math::Vec3& point) const
{
    const Math::Vec3 snapped = SnapToPlacementGrid(point, Math::Vec3(0.0f, 0.0f, 0.0f));
    return std::fabs(point.x - snapped.x) < OnGridTolerance &&
           std::fabs(point.y - snapped.y) < OnGridTolerance &&
           std::fabs(point.z - snapped.z) < OnGridTolerance;
}

void LevelEditor::UpdateSelectionBounds()
{
    m_SelectionMin = Math::Vec2::Max;
    m_SelectionMax = Math::Vec2::Min;
    for (Piece* piece : m_Selection)
    {
        const Math::AABB& box = piece->GetPickBBox();
        if (box.IsEmpty())
            continue;
        m_SelectionMin.x = std::min(m_SelectionMin.x, std::min(box.min.x, box.max.x));
        m_SelectionMin.y = std::min(m_SelectionMin.y, std::min(box.min.y, box.max.y));
        m_SelectionMax.x = std::max(m_SelectionMax.x, std::max(box.min.x, box.max.x));
        m_SelectionMax.y = std::max(m_SelectionMax.y, std::max(box.min.y, box.max.y));
    }
}

void LevelEditor::DeletePiece(Piece* piece)
{
    if (IsSplinePiece(piece))
    {
        auto* spline = static_cast<SplinePiece*>(piece);
        if (Spline* record = spline->GetSpline())
        {
            m_SplineEditor.RemoveSpline(record);
            spline->RebuildCurve(SplineHandle(), false);
        }
    }
    ReturnInventoryCount(FindInventoryEntry(piece->GetUIOwner()));
    Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
    entities.Release(piece->GetId(), true);
    entities.Flush();
}

void LevelEditor::EndDecorationPainting()
{
    m_PaintTimer = -1.0f;
    if (!m_PaintedDecoration)
        return;
    DeletePiece(m_PaintedDecoration);
    m_PaintedDecoration = nullptr;
    CancelDrag();
    m_Selection.clear();
    RefreshPropertyWindow();
    m_EditMode = ModeIdle;
}

bool LevelEditor::OnSelectTool(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*user*/)
{
    EndDecorationPainting();
    CancelDrag();
    if (m_Game)
        return false;
    m_SplineEditor.SetTool(SplineEditor::ToolNone);
    if (m_Selection.size() == 1 && IsSplinePiece(m_Selection.front()))
    {
        auto* piece = static_cast<SplinePiece*>(m_Selection.front());
        if (HasEmptySpline(*piece))
        {
            Tprintf("DEBUG> Deleting current spline because it is empty\n");
            DeletePiece(piece);
            ClearSelection();
        }
        else
        {
            piece->GenerateMesh(true);
        }
    }
    CheckSplinePieces();
    m_EditMode = ModeIdle;
    return false;
}

void LevelEditor::CheckSplinePieces()
{
    for (const Piece* piece : m_Pieces)
        if (IsSplinePiece(piece) && HasEmptySpline(*static_cast<const SplinePiece*>(piece)))
            Tprintf("ERROR> A SplinePiece has an empty spline\n");
}

void LevelEditor::RefreshPropertyWindow()
{
    UpdateSelectionBounds();

    LevelProperties* levelProperties = m_Context ? m_Context->CurrentLevel : nullptr;
    if (levelProperties)
        levelProperties->SetAdjustMode(m_Selection.size() == 1 && m_Selection.front() == levelProperties);

    const bool single = !m_Game && m_Selection.size() == 1 && !m_GameMode;

    bool gizmo = !m_Selection.empty();
    bool flipHorizontally = gizmo;
    bool flipVertically = gizmo;
    bool rotate = gizmo;
    for (Piece* piece : m_Selection)
    {
        if (InheritsFrom(piece, SplineDecorationClassId) || !piece->GetMoveable())
            gizmo = false;
        flipHorizontally = flipHorizontally && piece->GetFlippableHoriz();
        flipVertically = flipVertically && piece->GetFlippableVert();
        rotate = rotate && piece->GetRotatable();
    }
    const std::uint32_t signature =
        gizmo ? ((static_cast<std::uint32_t>(rotate) * 2 + flipVertically) * 2 + flipHorizontally) * 2 + 1
              : 0;

    Piece* shown = single ? m_Selection.front() : nullptr;
    if (signature == m_ShownSignature && shown == m_ShownPiece)
        return;
    m_ShownSignature = signature;
    m_ShownPiece = shown;

    if (m_PropEditor)
        m_PropEditor->Clear();
    if (m_PieceGizmo)
        m_PieceGizmo->Clear();
    UI::WidgetManager* widgets = UI::WidgetManager::Inst();
    UI::Widget* window =
        widgets ? widgets->FindWidget(LevelEditorPath + PropPath + PropWindowName, false) : nullptr;
    if (!window)
        return;
    Localization::LocaleManager* locale = m_Context ? m_Context->Locale : nullptr;
    if (single && m_PropEditor)
        m_PropEditor->Build(this, shown, window, PropertyBandMin, PropertyBandMax, m_GameMode, locale);
    if (gizmo && m_PieceGizmo)
        m_PieceGizmo->Build(window, GizmoBandMin, GizmoBandMax, m_GameMode, locale, flipHorizontally,
                            flipVertically, rotate);
}

} // namespace Vorn
