// The selection feedback drawn each frame while a level is edited: the selected pieces, the selection's
// bounds, the box being drawn or the piece under the pointer, in colours that pulse, and the spline hint.
#include "Input/InputManager.h"
#include "Math/AABB2.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/Piece.h"
#include "Vorn/ScriptPiece.h"

namespace Vorn
{

namespace
{

// The pulse runs between 0 and 1 and back by this much a frame; shared by every page.
constexpr float PulseStep = 0.05f;
float s_PulsePhase = 0.0f;
float s_PulseDirection = 1.0f;

const Math::Vec2 HintPosition(10.0f, 180.0f);
const Math::Vec2 HintScale(0.5f, 0.5f);
const Math::Color HintColour(1.0f, 1.0f, 1.0f, 1.0f);
const char* const SplineHint =
    "Please select two splines to merge, or a point on the spline to split before using this tool";

float AdvancePulse()
{
    s_PulsePhase += s_PulseDirection * PulseStep;
    if (s_PulsePhase < 0.0f)
    {
        s_PulsePhase = 0.0f;
        s_PulseDirection = 1.0f;
    }
    else if (s_PulsePhase > 1.0f)
    {
        s_PulsePhase = 1.0f;
        s_PulseDirection = -1.0f;
    }
    return s_PulsePhase;
}

Math::Color Grey(float level)
{
    return Math::Color(level, level, level, 1.0f);
}

// A piece's pick box, drawn over the scene so that pieces behind others still show.
void DrawPickBox(Utilities::GizmoDrawer& drawer, Piece& piece, const Math::Color& colour)
{
    const bool wasInFront = drawer.IsDrawInFront();
    drawer.SetDrawInFront(true);
    drawer.DrawBox(piece.GetPickBBox(), colour, 0.0f);
    drawer.SetDrawInFront(wasInFront);
}

} // namespace

void LevelEditor::DrawSelection(Entities::Camera& /*camera*/, unsigned /*pass*/)
{
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    const float s = AdvancePulse();

    const Math::Color selected(0.4f * s, 0.5f + 0.5f * s, 0.3f * s, 1.0f);
    const Math::Color hidden(0.5f + 0.5f * s, 1.0f - s, 0.0f, 1.0f);
    for (Piece* piece : m_Selection)
    {
        if (m_EditMode == ModeIdle && piece == m_HoveredPiece)
            continue;
        const Math::Color& colour = m_EditMode == ModeDragging && !piece->GetVisible() ? hidden : selected;
        if (!DrawPieceSpline(piece, colour))
            DrawPickBox(drawer, *piece, colour);
    }

    if (m_Selection.size() > 1)
        drawer.DrawBox(Math::AABB2(m_SelectionMin, m_SelectionMax), Grey(0.3f + 0.5f * s), 0.0f);

    if (m_EditMode == ModeIdle)
    {
        const Math::Color adding(0.5f * s, 0.3f * s, 0.5f + 0.5f * s, 1.0f);
        if (m_PressActive && m_BoxSelectionActive)
        {
            const Input::IKeyboard& keyboard = Input::InputManager::Inst().GetKeyboard();
            const bool shift = keyboard.IsShiftHeld();
            const bool ctrl = keyboard.IsControlHeld();
            const Math::Color removing(0.5f + 0.5f * s, 0.3f * s, 0.5f * s, 1.0f);
            const Math::Color colour = shift && !ctrl   ? adding
                                       : ctrl && !shift ? removing
                                                        : Grey(0.2f + 0.5f * s);
            Math::AABB2 box;
            box.Extend(m_BoxFirst);
            box.Extend(m_BoxSecond);
            drawer.DrawBox(box, colour, 0.0f);
        }
        else if (m_HoveredPiece)
        {
            const Math::Color hoveredSelected(0.0f, 1.0f - s, s, 1.0f);
            const Math::Color& colour = IsSelected(m_HoveredPiece) ? hoveredSelected : adding;
            if (!DrawPieceSpline(m_HoveredPiece, colour))
                DrawPickBox(drawer, *m_HoveredPiece, colour);
        }
    }

    if (m_LinkSource)
        ScriptPiece::DrawLinkArrow(m_LinkSource->GetPosition(), m_PointerPosition,
                                   Math::Color(0.0f, 1.0f, 0.0f, 1.0f), false);

    DrawSplineModes();

    if (m_HintTimer > 0.0f)
        drawer.DrawTextA(0.0f, HintScale, HintPosition, HintColour, SplineHint);
}

} // namespace Vorn
