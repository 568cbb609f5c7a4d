// The spline editor's add/remove tool: a click adds a node at the snapped pointer, between the two nodes
// of the segment under it or at the nearer end; a right click removes the node nearest to the pointer.
#pragma once

#include "Math/Vec2.h"
#include "Vorn/ISplineEditorTool.h"

namespace Vorn
{

class Spline;

class AddRemoveNodeTool : public ISplineEditorTool
{
public:
    explicit AddRemoveNodeTool(SplineEditor& editor) : ISplineEditorTool(editor) {}

    void SetPointer(const Math::Vec2& worldPosition) override;
    void OnButtonDown(int button) override;
    void Draw() override;

private:
    void AddNode(Spline& spline);
    void RemoveNode(Spline& spline);

    Math::Vec2 m_Pointer; // local frame of the current spline
};

} // namespace Vorn
