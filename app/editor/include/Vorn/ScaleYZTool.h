// The spline editor's scale tool: dragging changes the depth and thickness scales of the node nearest to
// where the drag started, a right drag its torsion, by 0.05 a world unit of pointer motion, unbounded.
#pragma once

#include "Math/Vec2.h"
#include "Vorn/ISplineEditorTool.h"

namespace Vorn
{

class ScaleYZTool : public ISplineEditorTool
{
public:
    explicit ScaleYZTool(SplineEditor& editor) : ISplineEditorTool(editor) {}

    void Activate() override;
    void SetPointer(const Math::Vec2& worldPosition) override;
    void OnButtonDown(int button) override;
    void OnButtonUp(int button) override;
    void Update(float stepMs) override;
    void Draw() override;

private:
    Math::Vec2 m_Anchor;      // local frame; where the drag started
    Math::Vec2 m_LastPointer; // world
    Math::Vec2 m_Motion;      // world: pointer minus the last pointer
    bool m_Scaling = false;
    bool m_Twisting = false;
};

} // namespace Vorn
