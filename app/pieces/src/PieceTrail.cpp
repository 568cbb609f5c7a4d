/*
 * Gives a piece a trail and the batch that its geometry is drawn from. CreateTrail must come
 * first: without a trail, DrawTrail does nothing and SetTrailActive only records the flag.
 * DrawTrail fills the batch and queues its raw pointer on the main display list, which renders it
 * later through RenderTrailBatch, so the batch has to outlive that rendering.
 */
#include "New3D/DX8DisplayList.h"
#include "New3D/DX8DisplayManager.h"
#include "System/Log.h"
#include "Vorn/Piece.h"
#include "Vorn/Trail.h"

namespace Vorn
{

void Piece::CreateTrail()
{
    int segments = m_TrailNumSegs;
    if (segments > MaxTrailSegments)
    {
        Tprintf("WARNING> Piece %u: TrailNumSegs %d is above %d, using %d\n", static_cast<unsigned>(GetId()),
                segments, MaxTrailSegments, MaxTrailSegments);
        segments = MaxTrailSegments;
    }
    m_Trail = std::make_unique<Trail>();
    m_Trail->Init(segments);
    // Sized from the clamped count, two for each segment, to match what Init was given: 50
    // segments give 100.
    m_TrailBatch = std::make_unique<ColoredDrawBatch>(static_cast<unsigned>(2 * segments), 2u, 0u);
    m_Trail->SetColor(m_TrailColor);
    m_Trail->SetURange(m_TrailURange);
    m_Trail->SetMaterial(m_TrailMaterial.GetId());
    m_Trail->SetVSpeed(m_TrailVSpeed);
    m_Trail->SetFadeSpeed(m_TrailFadeSpeed);
    // The trail takes the distance squared: a setting of 3 is passed as 9.
    m_Trail->SetMinDistanceSquared(m_TrailDistBetweenTrails * m_TrailDistBetweenTrails);
}

void Piece::ReleaseTrail()
{
    if (m_Trail)
        m_Trail->Clear();
    m_Trail.reset();
    m_TrailBatch.reset();
}

void Piece::SetTrailActive(bool on)
{
    // Only a change of state touches the trail: switching on drops the old points, switching off
    // ends the current segment and leaves it to be drawn.
    if (m_Trail && on && !m_TrailActive)
        m_Trail->Empty();
    else if (m_Trail && !on && m_TrailActive)
        m_Trail->EndSegment();
    m_TrailActive = on;
}

void Piece::DrawTrail()
{
    if (!m_Trail || !m_Trail->Draw(*m_TrailBatch))
        return;
    New3D::DX8DisplayManager* displays = New3D::DX8DisplayManager::Inst();
    if (!displays || !displays->GetMainDisplayList())
        return;
    // The display list rewinds the batch when it clears its layers after the frame.
    displays->GetMainDisplayList()->AddToLayer(
        GetBackground() ? New3D::DX8DisplayList::Layer0 : New3D::DX8DisplayList::Layer2, m_TrailBatch.get(),
        &Piece::RenderTrailBatch, nullptr, New3D::ShadowNone, false, true);
}

void Piece::RenderTrailBatch(New3D::IDisplayListElement* element, void*)
{
    static_cast<ColoredDrawBatch*>(element)->Render();
}

} // namespace Vorn
