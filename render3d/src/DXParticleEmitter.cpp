#include "New3D/DXParticleEmitter.h"

#include "New3D/MaterialManager.h"
#include "System/EnumsManager.h"
#include "System/Log.h"

#include <algorithm>

namespace New3D
{

namespace
{

// Effect files give these counts; more would only exhaust memory.
constexpr std::uint32_t kMaxParticles = 65536;
constexpr std::uint32_t kMaxPaletteSize = 4096;

const Math::Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The particle enumerations are named from the moment the library is loaded.
struct LibraryLoad
{
    LibraryLoad()
    {
        System::EnumsManager& enums = System::EnumsManager::Inst();
        enums.RegisterEnum("ParticleCoordinateSystem", ParticleCoordinateSystemEnumId, 2, "PCS_Relative",
                           PCS_Relative, "PCS_Absolute", PCS_Absolute);
        enums.RegisterEnum("ParticleDirection", ParticleDirectionEnumId, 2, "PD_NormalizedVelocity",
                           PD_NormalizedVelocity, "PD_Velocity", PD_Velocity);
        enums.RegisterEnum("ParticleOrientation", ParticleOrientationEnumId, 3, "PO_ScreenAligned",
                           PO_ScreenAligned, "PO_Up", PO_Up, "PO_Right", PO_Right);
        enums.RegisterEnum("ParticleTurnTo", ParticleTurnToEnumId, 2, "PTT_Screen", PTT_Screen, "PTT_Point",
                           PTT_Point);
    }
} s_LibraryLoad;

std::uint32_t Limited(std::uint32_t value, std::uint32_t limit, const char* what)
{
    if (value <= limit)
        return value;
    Tprintf("WARNING> A particle emitter asks for %u %s, it keeps %u\n", value, what, limit);
    return limit;
}

} // namespace

DXParticleEmitter::DXParticleEmitter(const Math::Mat4* matrix, const Math::Vec3* velocity,
                                     const ParticleEmitterProperties& properties)
    : m_Matrix(matrix), m_Velocity(velocity), m_Properties(properties)
{
    if (MaterialManager* materials = MaterialManager::Inst())
        m_Material = materials->LoadAndInstanciateBlocking(m_Properties.materialName, 0, 0);
    Reset();
}

DXParticleEmitter::~DXParticleEmitter()
{
    MaterialManager* materials = MaterialManager::Inst();
    if (m_Material != 0 && materials)
        materials->RemoveInstance(m_Material);
}

void DXParticleEmitter::Reset()
{
    MaxParticlesModified();
    ColorScaleModified();
    EmissionTimeModified();
}

void DXParticleEmitter::SetMatrixAndVelocity(const Math::Mat4* matrix, const Math::Vec3* velocity)
{
    m_Matrix = matrix;
    m_Velocity = velocity;
}

void DXParticleEmitter::EmissionTimeModified()
{
    if (!(m_Properties.emissionTime > 0.0f))
        m_Properties.emissionTime = -1.0f;
    m_Remaining = m_Properties.emissionTime == -1.0f ? -1.0f : m_Properties.emissionTime * 1000.0f;
    IsEmittingModified();
}

void DXParticleEmitter::IsEmittingModified()
{
    m_Active = m_Properties.isEmitting && (m_Remaining > 0.0f || m_Remaining == -1.0f);
}

void DXParticleEmitter::MaxParticlesModified()
{
    m_Particles.SetCapacity(Limited(m_Properties.maxParticles, kMaxParticles, "particles"));
}

void DXParticleEmitter::ColorScaleModified()
{
    const System::TVector<Math::ColorKey>& keys = m_Properties.colorScale;
    const std::uint32_t size = Limited(m_Properties.paletteSize, kMaxPaletteSize, "palette entries");
    if (size == 0 || keys.empty())
    {
        m_Palette.assign(1, kWhite);
        return;
    }
    m_Palette.resize(size);
    const std::size_t last = keys.size() - 1;
    for (std::uint32_t k = 0; k < size; ++k)
    {
        const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(size);
        std::size_t j = 0;
        while (j < last && !(t <= keys[j].time))
            ++j;
        if (j == 0 || (j == last && t >= keys[j].time))
        {
            m_Palette[k] = keys[j].color;
            continue;
        }
        const Math::ColorKey& before = keys[j - 1];
        const Math::ColorKey& after = keys[j];
        m_Palette[k] = (before.color * (after.time - t) + after.color * (t - before.time)) *
                       (1.0f / (after.time - before.time));
    }
}

const Math::Color& DXParticleEmitter::GetColor(float t) const
{
    const float position = static_cast<float>(m_Palette.size()) * t;
    std::size_t entry = 0;
    if (position >= static_cast<float>(m_Palette.size()))
        entry = m_Palette.size() - 1;
    else if (position > 0.0f)
        entry = static_cast<std::size_t>(position);
    return m_Palette[entry];
}

Math::Vec2 DXParticleEmitter::GetTiles() const
{
    return Math::Vec2(std::max(1.0f, m_Properties.tiles.x), std::max(1.0f, m_Properties.tiles.y));
}

} // namespace New3D
