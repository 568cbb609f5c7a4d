// The selection: which pieces are selected with the anchor first, its bounds, moving it on the placement
// grid, cancelling a drag, deleting a piece, and the change test of the property window.
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "UI/Widget.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/Piece.h"
#include "Vorn/SplinePiece.h"

#include <algorithm>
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

} // namespace

bool LevelEditor::IsSplinePiece(const Piece* piece)
{
    return InheritsFrom(piece, SplinePiece::StaticClassId);
}

bool LevelEditor::IsSelected(const Piece* piece) const
{
    return std::find(m_Selection.begin(), m_Selection.end(), piece) != m_Selection.end();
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
}

} // namespace Vorn
