// The spline editor's edit tool: selects nodes (a click, Shift to add, Ctrl to take away), drags nodes
// and tangent handles, cycles the selection's tangent mode ("t") and deletes the selected nodes. A press
// is a click when it ends within 200 ms and 1.0 units; later or farther it drags. While the tool is
// active the current spline's decorations hold curve parameters, so they follow the curve.
#pragma once

#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/TVector.h"
#include "Vorn/ISplineEditorTool.h"
#include "Vorn/Spline.h"

#include <cstdint>

namespace Vorn
{

class EditSplineTool : public ISplineEditorTool
{
public:
    explicit EditSplineTool(SplineEditor& editor) : ISplineEditorTool(editor) {}

    void Activate() override;
    void Deactivate() override;
    void SetPointer(const Math::Vec2& worldPosition) override;
    void OnButtonDown(int button) override;
    void OnButtonUp(int button) override;
    void Update(float stepMs) override;
    void Draw() override;

    // The selected node indices, in the order they were selected.
    const System::TVector<std::int32_t>& GetSelection() const { return m_Selection; }
    bool IsDragging() const { return m_Dragging; }

private:
    // The nearest node within `limit` (inclusive) of the local point among the selected ones or the others
    // (or all, with `any`); the lowest index on a tie; -1 when none.
    int NearestNode(const Math::Vec3& point, float limit, bool selected, bool any) const;
    // The nearest handle within `limit` (inclusive) of the local point, of the one node `onlyNode` or of
    // every node (-1); false when none. STM_Auto nodes have no handles to pick.
    bool NearestHandle(const Math::Vec3& point, float limit, int onlyNode, int& outNode,
                       SplineNodeObjectType& outPart) const;
    bool IsSelected(int node) const;
    Math::Vec3 PointerPoint() const { return Math::Vec3(m_Pointer.x, m_Pointer.y, 0.0f); }
    // Node -1 drags the part of every selected node.
    void StartDrag(int node, SplineNodeObjectType part);
    void Drag(Spline& spline);
    void DeleteSelection(Spline& spline);
    void CycleTangentMode(Spline& spline);

    Math::Vec2 m_Pointer; // local frame of the current spline
    System::TVector<std::int32_t> m_Selection;
    float m_PressTimer = -1.0f; // ms; -1 without a press, 200 once it drags or was a modifier click
    Math::Vec2 m_PressPosition; // local
    bool m_Dragging = false;
    std::int32_t m_DraggedNode = -1;
    SplineNodeObjectType m_DraggedPart = SNOT_None;
    Math::Vec2 m_GrabOffset;
    bool m_PressedNearSelection = false;
    bool m_PreviousCycleKey = false;
};

} // namespace Vorn
