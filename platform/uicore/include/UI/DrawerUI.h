// The interface's drawer: a queue of textured, coloured quads in pixels (y down) that the widgets fill
// each frame and that Draw sends through the render manager in the 2D pass, in queue order, one draw for
// each run of quads that share a material. Reset empties it for the next frame.
//
// The queue holds as many quads as its vertices allow (four a quad); past that, quads are dropped with
// one WARNING a frame. Quads lie at a depth of 1 less the depth step for each level of the interface's
// tree, nearer for deeper widgets; unless told to keep the depth test, the drawer switches it off while
// it draws so that the queue paints in order. Text of scale 1 shows the font at its pixel size on a
// screen as high as the reference height.
#pragma once

#include "Font/Font.h"
#include "New3D/DXDefaultVertices.h"
#include "System/EntityId.h"
#include "System/TVector.h"
#include "UI/Rect.h"

#include <cstdint>

namespace UI
{

class DrawerUI : public Font::IQuadSink
{
public:
    enum Flags : unsigned
    {
        // Draw with the depth test as the 2D pass set it.
        KeepDepthTest = 1,
    };

    DrawerUI(unsigned maxVertices, float depthStep, float referenceHeight, unsigned flags);
    DrawerUI(const DrawerUI&) = delete;
    DrawerUI& operator=(const DrawerUI&) = delete;

    // Queues a quad of the material instance (0: the default material) cut to the clip rectangle.
    void AddQuad(System::EntityId material, const Font::GlyphQuad& quad, std::uint32_t color) override;
    // The tree level of the quads queued from now on.
    void SetLevel(unsigned level) { m_Level = level; }
    // Quads queued from now on are cut to the rectangle (pixels) within the clip already set; PopClip
    // goes back to that one.
    void PushClip(const Rect& pixels);
    void PopClip();

    // Sends the queue through the render manager; nothing without one, or without a material manager.
    void Draw();
    void Reset();

    // From text scale to screen pixels on a screen of that height.
    float GetScreenScale(unsigned screenHeight) const;
    unsigned GetMaxQuads() const { return m_MaxQuads; }
    unsigned GetQuadCount() const { return static_cast<unsigned>(m_Materials.size()); }
    // The queued vertices, four a quad (top-left, top-right, bottom-left, bottom-right).
    const System::TVector<New3D::DXDefaultVertices::Colored>& GetVertices() const { return m_Vertices; }
    const System::TVector<System::EntityId>& GetMaterials() const { return m_Materials; }

private:
    unsigned m_MaxQuads;
    float m_DepthStep;
    float m_ReferenceHeight;
    unsigned m_Flags;
    unsigned m_Level = 0;
    bool m_Warned = false;
    System::TVector<Rect> m_Clips;
    System::TVector<New3D::DXDefaultVertices::Colored> m_Vertices;
    System::TVector<System::EntityId> m_Materials;
    System::TVector<std::uint16_t> m_Indices;
};

} // namespace UI
