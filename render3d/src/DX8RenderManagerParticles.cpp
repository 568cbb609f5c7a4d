// Particle quads: the live particles of each emitter become camera-facing quads in the particle batch,
// which the display list draws once per layer.
#include "New3D/DX8RenderManager.h"
#include "New3D/DXParticleEmitter.h"

namespace New3D
{

namespace
{

struct QuadFrame
{
    Math::Vec3 right, up, forward; // camera axes, in the space the particles live in
    Math::Mat4 transform;          // from that space to the world
};

struct Corners
{
    Math::Vec2 t[4]; // texture offsets of corners 0 to 3
};

// The six vertices of one particle: corners p + A + B, p - A + B, p - A - B, p + A - B as two
// triangles.
void WriteQuad(DXDefaultVertices::Colored* out, const Math::Vec3& p, const Math::Vec3& a, const Math::Vec3& b,
               const Math::Vec2& uv, const Corners& corners, std::uint32_t color)
{
    const Math::Vec3 position[4] = {p + a + b, p - a + b, p - a - b, p + a - b};
    static const int kCorner[6] = {0, 1, 2, 0, 2, 3};
    for (int v = 0; v < 6; ++v)
    {
        const int c = kCorner[v];
        const Math::Vec2 texture = uv + corners.t[c];
        out[v] = DXDefaultVertices::Colored{position[c].x, position[c].y, position[c].z,
                                            color,         texture.x,     texture.y};
    }
}

} // namespace

void DX8RenderManager::DrawParticles(const DXParticleEmitter* emitter)
{
    const System::CircularBuffer<DXParticleEmitter::Particle>& particles = emitter->GetParticlesBuffer();
    const ParticleEmitterProperties& properties = emitter->GetProperties();
    const bool screenAligned = properties.orientation == PO_ScreenAligned;
    const bool axis = properties.orientation == PO_Up || properties.orientation == PO_Right;
    const bool facing = properties.turnTo == PTT_Screen || properties.turnTo == PTT_Point;
    if (!m_ParticleBatch || particles.IsEmpty() || !(screenAligned || (axis && facing)))
        return;

    const Math::Mat4 camera = m_View.InversedRotTrans();
    QuadFrame frame{camera.GetVector(0), camera.GetVector(1), camera.GetVector(2), Math::Mat4::Identity};
    const Math::Mat4* matrix = emitter->GetTransformationMatrix();
    if (properties.coordinateSystem == PCS_Relative && matrix)
    {
        const Math::Mat4 toEmitter = matrix->InversedRotTrans();
        frame.right = toEmitter.TransformVector(frame.right);
        frame.up = toEmitter.TransformVector(frame.up);
        frame.forward = toEmitter.TransformVector(frame.forward);
        frame.transform = *matrix;
    }

    DXDefaultVertices::Colored* out =
        m_ParticleBatch->AddPrimitives(emitter->GetMaterial(), 6 * particles.GetSize(), &frame.transform,
                                       PrimitiveType::TriangleList, 0, nullptr, false);
    if (!out)
        return;

    const Math::Vec2 tiles = emitter->GetTiles();
    const float cw = 1.0f / tiles.x, ch = 1.0f / tiles.y;
    Corners corners;
    if (properties.orientation == PO_Up)
        corners = Corners{{{0.0f, 0.0f}, {0.0f, ch}, {cw, ch}, {cw, 0.0f}}};
    else
        corners = Corners{{{cw, 0.0f}, {0.0f, 0.0f}, {0.0f, ch}, {cw, ch}}};
    const Math::Vec3 turnToPoint =
        matrix ? matrix->TransformPoint(properties.turnToPoint) : properties.turnToPoint;

    for (unsigned k = 0; k < particles.GetSize(); ++k, out += 6)
    {
        const DXParticleEmitter::Particle& particle = particles[k];
        const float age = particle.age;
        const float width = (1.0f + (properties.endSizeScale.x - 1.0f) * age) * particle.size.x;
        const float height = (1.0f + (properties.endSizeScale.y - 1.0f) * age) * particle.size.y;
        Math::Vec3 a, b;
        if (screenAligned)
        {
            a = frame.right * width;
            b = frame.up * height;
        }
        else
        {
            // A zero velocity or a facing along the axis gives a quad without area, never NaN.
            const Math::Vec3 along =
                properties.direction == PD_Velocity ? particle.velocity : particle.velocity.Normalized();
            a = along * width;
            const Math::Vec3 faced =
                properties.turnTo == PTT_Screen ? frame.forward : particle.position - turnToPoint;
            b = faced.Cross(a).Normalized() * height;
        }
        WriteQuad(out, particle.position, a, b, particle.uv, corners, emitter->GetColor(age).ToARGB());
    }
}

void DX8RenderManager::FinishParticlesDraw()
{
    if (!m_ParticleBatch)
        return;
    m_ParticleBatch->Render();
    m_ParticleBatch->Reset();
}

} // namespace New3D
