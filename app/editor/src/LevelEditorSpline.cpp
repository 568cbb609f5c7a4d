// The level editor's spline commands, spline editing (mode 2) and decoration painting (mode 3).
#include "CF/ClassFactory.h"
#include "Entities/EntitiesManager.h"
#include "System/Log.h"
#include "Utilities/GizmoDrawer.h"
#include "Vorn/LevelContext.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/PieceCreation.h"
#include "Vorn/Spline.h"
#include "Vorn/SplineDecoration.h"
#include "Vorn/SplinePiece.h"

namespace Vorn
{

namespace
{

const char* const SplinePieceTemplateName = "SplinePieceTpl";
constexpr unsigned SplineCloneIdRange = 1;
// A decoration is painted or erased only on a spline this near to the point.
constexpr float DecorationReach = 10.0f;
// Seconds the merge-or-split hint stays shown.
constexpr float SplineHintSeconds = 5.0f;
// A paint rate at or below this paints once per press.
constexpr float SplineOnePaintRate = 0.0001f;

// The spline piece of the list holding that spline, or null.
SplinePiece* SplineOwner(const System::TVector<Piece*>& pieces, const Spline* spline)
{
    // The first match wins. The class is tested before the downcast, because the list may hold
    // pieces of other classes.
    for (Piece* piece : pieces)
    {
        if (LevelEditor::IsSplinePiece(piece) && static_cast<SplinePiece*>(piece)->GetSpline() == spline)
            return static_cast<SplinePiece*>(piece);
    }
    return nullptr;
}

// A spline piece whose spline has nodes.
SplinePiece* SplinePieceWithNodes(Piece* piece)
{
    if (!LevelEditor::IsSplinePiece(piece))
        return nullptr;
    auto* splinePiece = static_cast<SplinePiece*>(piece);
    const Spline* spline = splinePiece->GetSpline();
    // A piece with no spline and one whose spline has no nodes both give null, so a merge never
    // starts with an empty side.
    return spline && spline->GetNodeCount() > 0 ? splinePiece : nullptr;
}

// The piece as a decoration brush, or null.
SplineDecoration* SplineBrush(Piece* piece)
{
    const bool brush =
        piece && CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), SplineDecoration::StaticClassId);
    return brush ? static_cast<SplineDecoration*>(piece) : nullptr;
}

} // namespace

// Returns the selected spline piece when it is the whole selection. Otherwise it clears the
// selection and adds a new, selected piece with a new spline, so a call can change the level: with
// two spline pieces selected it returns neither of them but a third. Null means that the template
// gave no spline piece.
SplinePiece* LevelEditor::GetEditedSpline()
{
    if (m_Selection.size() == 1 && IsSplinePiece(m_Selection.front()))
        return static_cast<SplinePiece*>(m_Selection.front());
    Tprintf("DEBUG> Creating a new spline...\n");
    ClearSelection();
    Piece* made = CreatePiece(SplinePieceTemplateName, Math::Mat4::Identity, 0);
    if (!IsSplinePiece(made))
    {
        Tprintf("ERROR> No spline piece can be made from '%s'\n", SplinePieceTemplateName);
        // A piece of another class was made but not yet added to the level, so it is deleted here.
        if (made)
            DeletePiece(made);
        return nullptr;
    }
    auto* piece = static_cast<SplinePiece*>(made);
    AddPiece(piece, SplinePieceTemplateName);
    Select(piece);
    // The spline is made by m_SplineEditor and the piece is attached through the handle found for
    // it. That lookup has to succeed, because its result is dereferenced at once.
    const Spline* spline = m_SplineEditor.CreateSpline();
    piece->RebuildCurve(*m_SplineEditor.FindHandle(spline), false);
    return piece;
}

// Points the spline editor at the edited piece's spline and picks the tool. It goes through
// GetEditedSpline, so a tool change while no single spline piece is selected makes a new piece. On
// false neither the current spline nor the tool has changed.
bool LevelEditor::EditSplineWith(int tool)
{
    SplinePiece* piece = GetEditedSpline();
    if (!piece)
        return false;
    piece->GenerateMesh(false);
    m_SplineEditor.SetCurrentSpline(piece->GetSpline());
    m_SplineEditor.SetTool(tool);
    return true;
}

bool LevelEditor::StartSplineEditing(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*user*/)
{
    // Pressing the command again during spline editing is let through and goes back to the edit
    // tool; another busy mode or a running game refuses it.
    if (m_Game || (IsBusy() && m_EditMode != ModeSplineEditing))
        return false;
    // The mode changes only once a piece is there to edit, so a failed start leaves the editor in
    // its former mode.
    if (EditSplineWith(SplineEditor::ToolEdit))
        m_EditMode = ModeSplineEditing;
    return false;
}

// One command with two meanings: with two spline pieces selected in idle mode it merges them, and
// while one is being edited it splits it at the selection. When neither applies, it starts the
// hint timer instead.
bool LevelEditor::MergeOrSplitSplines(UI::Widget* /*widget*/, Msg::Message* /*message*/, void* /*user*/)
{
    if (IsBusy() && m_EditMode != ModeSplineEditing)
        return false;
    if (m_EditMode == ModeIdle && m_Selection.size() == 2)
    {
        SplinePiece* first = SplinePieceWithNodes(m_Selection[0]);
        SplinePiece* second = SplinePieceWithNodes(m_Selection[1]);
        if (first && second)
        {
            // The first selected piece survives and the second is deleted, so the order of
            // selection decides which piece remains after a merge.
            m_SplineEditor.JoinSplines(*second->GetSpline(), *first->GetSpline());
            DeletePiece(second);
            // Keeps index 0, the surviving piece, and drops the entry of the deleted one.
            m_Selection.resize(1);
            first->GenerateMesh(true);
            return false;
        }
    }
    if (m_EditMode == ModeSplineEditing && m_Selection.size() == 1 && IsSplinePiece(m_Selection.front()))
    {
        auto* piece = static_cast<SplinePiece*>(m_Selection.front());
        Spline* shortened = piece->GetSpline();
        if (shortened && m_SplineEditor.CanSplitAtSelection(*shortened))
        {
            // The piece keeps the shortened spline, and the part cut off goes to the clone made
            // below.
            const Spline* cut = m_SplineEditor.SplitSpline(*shortened);
            // Editing ends before the pieces are changed. Neither half stays selected, so one has
            // to be selected again before it can be edited further.
            m_SplineEditor.SetTool(SplineEditor::ToolNone);
            m_EditMode = ModeIdle;
            ClearSelection();
            // The clone must not share the piece's spline: let it go for the copy, then attach it again.
            piece->RebuildCurve(SplineHandle(), false);
            auto* clone = static_cast<SplinePiece*>(piece->Clone());
            piece->RebuildCurve(*m_SplineEditor.FindHandle(shortened), false);
            Entities::EntitiesManager& entities = Entities::EntitiesManager::Inst();
            // The id is set before the clone is added and registered, so that it is known under
            // its own id from the start.
            clone->SetId(entities.GenerateUniqueEntityId(SplineCloneIdRange));
            clone->SetTransform(piece->GetTransform());
            clone->RebuildCurve(*m_SplineEditor.FindHandle(cut), false);
            // The piece's template name, which the spline template hides.
            AddPiece(clone, static_cast<const Piece*>(piece)->GetTemplate());
            entities.Register(clone, true, CF::LoadingSessionHolder(), true, 0);
            // The meshes come last, once both pieces hold their final curves.
            piece->GenerateMesh(true);
            clone->GenerateMesh(true);
            return false;
        }
    }
    m_HintTimer = SplineHintSeconds;
    return false;
}

// Runs once per update with dt in milliseconds. In spline editing it maps held keys to tools and
// updates the spline editor; in decoration painting it paints or erases at the pointer, as the
// timer and switch set by ProcessSplineButton tell it.
void LevelEditor::UpdateSplineEditMode(float dt)
{
    if (m_EditMode == ModeSplineEditing)
    {
        const int tool = m_SplineEditor.GetCurrentTool();
        // A held key leaves the edit tool for its own tool, and its release goes back. With both
        // keys pressed in the same update add/remove wins, because the scale test below then no
        // longer finds the edit tool.
        if (m_SplineEditor.IsKeyDown(SEK_AddRemoveTool))
        {
            if (tool == SplineEditor::ToolEdit)
                EditSplineWith(SplineEditor::ToolAddRemove);
        }
        else if (tool == SplineEditor::ToolAddRemove)
        {
            EditSplineWith(SplineEditor::ToolEdit);
        }
        // Read again because the block above may have changed the tool. Releasing the add/remove
        // key while the scale key is held thus goes through the edit tool to the scale tool in one
        // update.
        const int afterAddRemove = m_SplineEditor.GetCurrentTool();
        if (m_SplineEditor.IsKeyDown(SEK_ScaleTool))
        {
            if (afterAddRemove == SplineEditor::ToolEdit)
                EditSplineWith(SplineEditor::ToolScale);
        }
        else if (afterAddRemove == SplineEditor::ToolScale)
        {
            EditSplineWith(SplineEditor::ToolEdit);
        }
        m_SplineEditor.Update(dt);
        return;
    }
    SplineDecoration* decoration = SplineBrush(m_PaintedDecoration);
    if (m_EditMode != ModeDecorationPainting || !decoration)
        return;
    const float rate = decoration->GetSpawnVel();
    const Math::Vec2 point(m_PointerPosition.x, m_PointerPosition.y);
    // m_PaintTimer is negative while the paint button is up, exactly 0 just after a press, and
    // otherwise the seconds counted since the press or the last paint. A rate of 4 paints when the
    // timer has passed 0.25, so the first decoration also waits that long. A rate of 0 paints at 0
    // and then not again until the next press.
    if ((rate <= SplineOnePaintRate && m_PaintTimer == 0.0f) ||
        (rate > SplineOnePaintRate && 1.0f / rate < m_PaintTimer))
    {
        PaintDecorationAt(decoration, point);
        // Any value above 0 would do to stop the paint-once case, which tests for exactly 0.
        m_PaintTimer = 0.001f;
    }
    else if (m_PaintTimer < 0.0f)
    {
        // Erasing happens only while the paint button is up; it then repeats in each update for as
        // long as the erase button is held.
        if (m_EraseSwitch)
            EraseDecorationAt(point, decoration->GetBrushSize());
    }
    else
    {
        m_PaintTimer += dt / 1000.0f;
    }
}

void LevelEditor::ProcessSplineButton(int button, bool down)
{
    if (m_EditMode == ModeSplineEditing)
    {
        if (down)
            m_SplineEditor.OnButtonDown(button);
        else
            m_SplineEditor.OnButtonUp(button);
    }
    else if (m_EditMode == ModeDecorationPainting)
    {
        // A press sets 0, which starts painting, and a release sets -1, which stops the timer from
        // counting.
        if (button == 0)
            m_PaintTimer = down ? 0.0f : -1.0f;
        else if (button == 1)
            m_EraseSwitch = down;
    }
}

// Paints on the closest spline within reach, with the point taken at z 0. Without a brush, a level
// or a near spline nothing happens.
void LevelEditor::PaintDecorationAt(SplineDecoration* decoration, const Math::Vec2& point)
{
    LevelProperties* level = m_Context ? m_Context->CurrentLevel : nullptr;
    float distance = 0.0f;
    const Math::Vec3 at(point.x, point.y, 0.0f);
    Spline* spline = m_SplineEditor.FindClosestSpline(at, &distance);
    if (!decoration || !level || !spline || distance > DecorationReach)
        return;
    SplineDecoration::PaintDecoration(*spline, *decoration, at, *level);
    // The decoration is stored through the spline, so the piece showing that spline has to rebuild
    // before it appears.
    if (SplinePiece* owner = SplineOwner(m_Pieces, spline))
        owner->RebuildDecorations();
}

// The reach is measured from the point to the spline, not from the brush's edge: a brush of radius
// 20 still erases nothing on a spline 15 away.
void LevelEditor::EraseDecorationAt(const Math::Vec2& point, float radius)
{
    float distance = 0.0f;
    const Math::Vec3 at(point.x, point.y, 0.0f);
    Spline* spline = m_SplineEditor.FindClosestSpline(at, &distance);
    if (!spline || distance > DecorationReach)
        return;
    SplineDecoration::EraseDecorations(*spline, at, radius);
    if (SplinePiece* owner = SplineOwner(m_Pieces, spline))
        owner->RebuildDecorations();
}

// True says that the piece is a spline piece, not that something was drawn: a piece without a
// spline and one seen during spline editing also give true.
bool LevelEditor::DrawPieceSpline(const Piece* piece, const Math::Color& color) const
{
    if (!IsSplinePiece(piece))
        return false;
    const Spline* spline = static_cast<const SplinePiece*>(piece)->GetSpline();
    // While a spline is edited the spline editor draws it.
    if (spline && m_EditMode != ModeSplineEditing)
        m_SplineEditor.DrawSpline(*spline, color);
    return true;
}

void LevelEditor::DrawSplineModes()
{
    if (m_EditMode == ModeSplineEditing)
    {
        m_SplineEditor.Draw();
        return;
    }
    if (m_EditMode != ModeDecorationPainting)
        return;
    Utilities::GizmoDrawer& drawer = Utilities::GizmoDrawer::Inst();
    const Math::Color white(1.0f, 1.0f, 1.0f, 1.0f), red(1.0f, 0.0f, 0.0f, 1.0f);
    drawer.DrawTextA(0.0f, Math::Vec2(0.5f, 0.5f), Math::Vec2(10.0f, 160.0f), white,
                     System::TString("Clic on a spline to paint the selected decoration"));
    // The circle has the same radius that EraseDecorationAt is given, so it shows the area the
    // erase button works on.
    if (const SplineDecoration* decoration = SplineBrush(m_PaintedDecoration))
        drawer.DrawCircle(Math::Vec3(m_PointerPosition.x, m_PointerPosition.y, 0.0f),
                          decoration->GetBrushSize(), red, Math::Vec3(0.0f, 0.0f, 1.0f), 16, 0.0f);
}

void LevelEditor::UpdateSplineToolCursor()
{
    m_SplineEditor.SetPointer(Math::Vec2(m_PointerPosition.x, m_PointerPosition.y));
}

} // namespace Vorn
