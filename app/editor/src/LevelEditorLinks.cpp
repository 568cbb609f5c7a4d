// Script links made with the pointer: a right press on a script piece starts a link that the release
// finishes on the hovered piece; a right press near one of the selected script piece's link lines removes
// that link.
#include "CF/ClassFactory.h"
#include "Math/Intersection.h"
#include "Vorn/LevelEditor.h"
#include "Vorn/RigidBody.h"
#include "Vorn/ScriptPiece.h"

namespace Vorn
{

namespace
{

// A link is removed when the pointer is closer than this to its line.
constexpr float LinkRemoveDistance = 3.0f;

Math::Vec2 LinkEnd(Piece& piece)
{
    const Math::Vec3 end = CF::ClassFactory::Inst().InheritsFrom(piece.GetClassId(), RigidBody::StaticClassId)
                               ? static_cast<RigidBody&>(piece).GetBodyOrigin()
                               : piece.GetPosition();
    return Math::Vec2(end.x, end.y);
}

} // namespace

ScriptPiece* LevelEditor::AsScriptPiece(Piece* piece)
{
    if (!piece || !CF::ClassFactory::Inst().InheritsFrom(piece->GetClassId(), ScriptPiece::StaticClassId))
        return nullptr;
    return static_cast<ScriptPiece*>(piece);
}

void LevelEditor::StartLink(ScriptPiece* piece)
{
    if (!m_PressActive)
        m_LinkSource = piece;
}

void LevelEditor::FinishLink()
{
    if (m_HoveredPiece)
        m_LinkSource->Link(m_HoveredPiece);
    m_LinkSource = nullptr;
}

void LevelEditor::RemoveLinkAt(ScriptPiece* piece, const Math::Vec2& point)
{
    if (m_PressActive || !piece)
        return;
    ScriptPiece::PieceList linked;
    piece->GetAllLinks(linked);
    const Math::Vec3 start = piece->GetWorldPosition();
    const Math::Vec2 from(start.x, start.y);
    Piece* nearest = nullptr;
    float best = LinkRemoveDistance;
    for (Piece* other : linked)
    {
        const float distance = Math::SegmentDistToPoint(from, LinkEnd(*other), point);
        if (distance < best)
        {
            best = distance;
            nearest = other;
        }
    }
    if (nearest)
        piece->Unlink(nearest);
}

} // namespace Vorn
