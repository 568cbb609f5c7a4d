/*
 * Simulates one particle emitter on the CPU, working from its own copy of the emitter properties.
 * Update runs the emission timers, then ages and moves the living particles, and last adds a burst
 * of new ones. The particles form a queue with the oldest in front, which is what lets expired
 * ones be taken off that end alone. The methods ending in Modified turn properties into working
 * state (buffer capacity, palette, timer, active flag), so a changed property takes effect once
 * its method, or Reset, has run. GetColor then reads the prepared palette.
 */
#include "New3D/DXParticleEmitter.h"

#include "New3D/MaterialManager.h"
#include "System/EnumsManager.h"
#include "System/Log.h"
#include "System/Random.h"

#include <algorithm>
#include <cmath>
#include <limits>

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
    LibraryLoad() { RegisterParticleEnums(); }
} s_LibraryLoad;

// Caps a count from effect data and logs the cut: 70000 particles with a limit of 65536 give
// 65536.
std::uint32_t Limited(std::uint32_t value, std::uint32_t limit, const char* what)
{
    if (value <= limit)
        return value;
    Tprintf("WARNING> A particle emitter asks for %u %s, it keeps %u\n", value, what, limit);
    return limit;
}

// Every random value is one draw of generator 0; the order of the draws is part of the behaviour, so
// each component is drawn in a statement of its own.
float Uniform()
{
    // Steps of 1/10000 that stay below 1: a draw of 12345 leaves 2345 and gives 0.2345.
    return static_cast<float>(Trand(0) % 10000) / 10000.0f;
}

// Equal bounds still use up a draw, so the random sequence does not depend on whether a range is a
// single value. Example: 2 to 4 with a draw of 0.25 gives 2.5.
float Between(float min, float max)
{
    return min + Uniform() * (max - min);
}

float ValueOf(const FloatRange& range)
{
    return Between(range.min, range.max);
}

Math::Vec2 ValueOf(const Vec2Range& range)
{
    // y is drawn before x; swapping the two lines would change the particles a given random
    // sequence produces.
    const float y = Between(range.min.y, range.max.y);
    const float x = Between(range.min.x, range.max.x);
    return Math::Vec2(x, y);
}

Math::Vec3 ValueOf(const Vec3Range& range)
{
    // Drawn in the order z, y, x, for the same reason as the two-component version.
    const float z = Between(range.min.z, range.max.z);
    const float y = Between(range.min.y, range.max.y);
    const float x = Between(range.min.x, range.max.x);
    return Math::Vec3(x, y, z);
}

// The upper bound is left out: 3 to 6 yields 3, 4 or 5. An empty or reversed range returns min
// without using a draw.
std::int32_t ValueOf(const IntRange& range)
{
    if (range.max <= range.min)
        return range.min;
    // In 64 bits, since the distance between two 32-bit bounds can exceed 32 signed bits.
    const std::int64_t span = static_cast<std::int64_t>(range.max) - range.min;
    return static_cast<std::int32_t>(range.min + static_cast<std::int64_t>(Trand(0) % span));
}

// The whole part of a count that effect data gives, within 32 bits.
std::uint32_t WholeCount(float value)
{
    // 2 to the power 32, which a float holds exactly. Converting a float of that size to 32 bits
    // is undefined, so such values saturate instead.
    constexpr float kLimit = 4294967296.0f;
    return value >= kLimit ? std::numeric_limits<std::uint32_t>::max() : static_cast<std::uint32_t>(value);
}

// The texture-atlas cells of tiles that are at least 1 each.
struct Atlas
{
    // Tiles of at least 1 keep columns and cells at 1 or more, so the divisions and remainders
    // below never meet a zero. The cell count is the whole part of the product: 4 by 2 tiles give
    // 4 columns and 8 cells.
    explicit Atlas(const Math::Vec2& t) : tiles(t), columns(WholeCount(t.x)), cells(WholeCount(t.x * t.y)) {}

    // trunc(frames) mod cells; a negative animation speed runs through the cells backwards.
    std::uint32_t CellAt(float frames) const
    {
        // The common case stays in integers: frame 9.7 of 8 cells is cell 1.
        if (frames >= 0.0f && frames < 4294967296.0f)
            return static_cast<std::uint32_t>(frames) % cells;
        if (!std::isfinite(frames))
            return 0;
        // Negative or very large frames go through double. With 8 cells, -3.5 truncates to -3, and
        // adding 8 gives cell 5.
        double cell = std::fmod(std::trunc(static_cast<double>(frames)), static_cast<double>(cells));
        if (cell < 0.0)
            cell += cells;
        return static_cast<std::uint32_t>(cell);
    }
    // The top-left corner of a cell; past the last row it goes on below, where the texture's
    // wrapping repeats the atlas.
    Math::Vec2 CornerOf(std::uint64_t cell) const
    {
        // With 4 by 2 tiles, cell 5 is column 1 of row 1, so its corner is (0.25, 0.5); cell 9
        // lands in row 2, at (0.25, 1.0).
        return Math::Vec2(static_cast<float>(cell % columns) / tiles.x,
                          static_cast<float>(cell / columns) / tiles.y);
    }

    Math::Vec2 tiles;
    std::uint32_t columns;
    std::uint32_t cells;
};

} // namespace

// The number after each id is the count of name and value pairs that follow it; adding an
// enumerator means raising it too.
void RegisterParticleEnums()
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

// The matrix and velocity are kept as pointers, so they must stay valid until SetMatrixAndVelocity
// replaces them or the emitter is gone.
DXParticleEmitter::DXParticleEmitter(const Math::Mat4* matrix, const Math::Vec3* velocity,
                                     const ParticleEmitterProperties& properties)
    : m_Matrix(matrix), m_Velocity(velocity), m_Properties(properties)
{
    if (MaterialManager* materials = MaterialManager::Inst())
        m_Material = materials->LoadAndInstanciateBlocking(m_Properties.materialName, 0, 0);
    // Without this the palette would still be empty, and GetColor indexes it without a check.
    Reset();
}

DXParticleEmitter::~DXParticleEmitter()
{
    // The manager may be absent here, and a material of 0 means there is no instance to give back.
    MaterialManager* materials = MaterialManager::Inst();
    if (m_Material != 0 && materials)
        materials->RemoveInstance(m_Material);
}

void DXParticleEmitter::Update(float dtMs)
{
    // A remaining time of -1 means no time limit, and this test leaves it untouched.
    if (m_Active && m_Remaining > 0.0f)
    {
        m_Remaining -= dtMs;
        if (m_Remaining <= 0.0f)
        {
            m_Active = false;
            m_Remaining = -1.0f;
        }
    }

    std::int32_t burst = 0;
    if (m_Active)
    {
        // Reset leaves the countdown at 0, so an active emitter bursts on its first step of
        // positive length. One call makes at most one burst, however long the step.
        m_Countdown -= dtMs;
        // Set, not added to: the time past the zero crossing is dropped.
        if (m_Countdown < 0.0f)
        {
            // The rate counts bursts per second: 4 sets the countdown to 250 ms. It is drawn
            // before the burst size, which fixes the order of the random draws.
            const float rate = ValueOf(m_Properties.emissionRate);
            // A rate of 0 or less (effect data) bursts no more until a reset.
            m_Countdown = rate > 0.0f ? 1000.0f / rate : std::numeric_limits<float>::infinity();
            burst = ValueOf(m_Properties.countRange);
        }
    }

    DropAged();
    UpdateParticles(dtMs);
    // Particles that reached the end of their life in this step leave before the burst needs room.
    DropAged();
    // New particles come after the movement step, so they keep their start position and age 0
    // until the next Update.
    for (std::int32_t k = 0; k < burst; ++k)
    {
        Particle* particle = m_Particles.PushBack();
        if (!particle)
            break; // capacity 0
        EmitParticle(*particle);
    }
}

// Age runs from 0 to 1 over the life time: with a life of 2 s, a 50 ms step adds 0.025.
void DXParticleEmitter::UpdateParticles(float dtMs)
{
    const float s = dtMs / 1000.0f;
    // A life of 0 or less (effect data) ends every particle at its first step.
    const float lifeTime = m_Properties.lifeTime;
    const bool lives = lifeTime > 0.0f;
    const float ageStep = lives ? s / lifeTime : 0.0f;
    // Cells run through in a whole life, so age times this gives the current frame. Speed 10 over
    // 2 s makes 20, and age 0.25 is frame 5.
    const float lifeFrames = lives ? m_Properties.animationSpeed * lifeTime : 0.0f;
    const Math::Vec3 step = m_Properties.acceleration * s;
    const Atlas atlas(GetTiles());
    for (unsigned k = 0; k < m_Particles.GetSize(); ++k)
    {
        Particle& particle = m_Particles[k];
        // Velocity changes before position, so the step already moves with the new velocity: from
        // rest, acceleration 10 over 0.1 s gives velocity 1 and a move of 0.1.
        particle.velocity += step;
        particle.position += particle.velocity * s;
        particle.age = lives ? particle.age + ageStep : 1.0f;
        // The sum is 64 bits wide so that adding the start frame cannot overflow. It may pass the
        // last cell, which CornerOf allows for.
        const std::uint64_t cell = std::uint64_t{atlas.CellAt(particle.age * lifeFrames)} + particle.frame;
        particle.uv = atlas.CornerOf(cell);
    }
}

// Random values are drawn in the order position, direction, speed, size, start frame. The last
// draw is made only with randomStartFrame on.
void DXParticleEmitter::EmitParticle(Particle& particle)
{
    particle.position = ValueOf(m_Properties.positionRange);
    particle.velocity = ValueOf(m_Properties.directionRange);
    // The direction range sets the heading alone; the length comes from the speed range.
    particle.velocity.Normalize(); // a zero direction stays zero
    particle.velocity *= ValueOf(m_Properties.speedRange);
    // Absolute particles take the matrix and the inherited velocity once, at birth, so later
    // changes of either do not reach them. Other particles keep the values as drawn, and
    // inheritVelocity has no effect on them.
    if (m_Properties.coordinateSystem == PCS_Absolute)
    {
        if (m_Matrix)
        {
            particle.position = m_Matrix->TransformPoint(particle.position);
            particle.velocity = m_Matrix->TransformVector(particle.velocity);
        }
        if (m_Properties.inheritVelocity && m_Velocity)
            particle.velocity += *m_Velocity;
    }
    particle.size = ValueOf(m_Properties.sizeRange);
    particle.age = 0.0f;
    if (m_Properties.randomStartFrame)
    {
        const Atlas atlas(GetTiles());
        particle.frame = Trand(0) % atlas.cells;
        particle.uv = atlas.CornerOf(particle.frame);
    }
    else
    {
        particle.frame = 0;
        particle.uv = Math::Vec2(0.0f, 0.0f);
    }
}

void DXParticleEmitter::DropAged()
{
    // Stopping at the first younger particle is enough: each step adds the same amount to all
    // ages, so none behind it can be older.
    while (!m_Particles.IsEmpty() && m_Particles.Front().age >= 1.0f)
        m_Particles.PopFront();
}

// EmissionTimeModified also settles the active flag, through IsEmittingModified.
void DXParticleEmitter::Reset()
{
    MaxParticlesModified();
    m_Countdown = 0.0f;
    ColorScaleModified();
    EmissionTimeModified();
}

// Either pointer may be null: EmitParticle then leaves out the transform or the inherited
// velocity.
void DXParticleEmitter::SetMatrixAndVelocity(const Math::Mat4* matrix, const Math::Vec3* velocity)
{
    m_Matrix = matrix;
    m_Velocity = velocity;
}

void DXParticleEmitter::EmissionTimeModified()
{
    // Written as a negation so that NaN, like zero and negative times, becomes -1, the mark for no
    // limit.
    if (!(m_Properties.emissionTime > 0.0f))
        m_Properties.emissionTime = -1.0f;
    // Seconds become milliseconds, the unit of Update: 2.5 gives 2500.
    m_Remaining = m_Properties.emissionTime == -1.0f ? -1.0f : m_Properties.emissionTime * 1000.0f;
    IsEmittingModified();
}

void DXParticleEmitter::IsEmittingModified()
{
    // Reads the remaining time, which must therefore be set first. Comparing with -1 exactly works
    // because that value is assigned as a constant.
    m_Active = m_Properties.isEmitting && (m_Remaining > 0.0f || m_Remaining == -1.0f);
}

void DXParticleEmitter::MaxParticlesModified()
{
    m_Particles.SetCapacity(Limited(m_Properties.maxParticles, kMaxParticles, "particles"));
}

// Samples the color keys into a table, so that GetColor needs no key search. The search takes the
// first key at or after t, which expects the keys in ascending time.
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
        // Each entry is sampled at its middle: 4 entries use 0.125, 0.375, 0.625 and 0.875.
        const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(size);
        std::size_t j = 0;
        while (j < last && !(t <= keys[j].time))
            ++j;
        // Times before the first key or after the last take that key's color unblended.
        if (j == 0 || (j == last && t >= keys[j].time))
        {
            m_Palette[k] = keys[j].color;
            continue;
        }
        const Math::ColorKey& before = keys[j - 1];
        const Math::ColorKey& after = keys[j];
        // Linear blend: keys at 0.2 and 0.6 with t = 0.3 weigh 0.75 and 0.25. The search has
        // passed the earlier key, so t lies beyond its time and the divisor is not zero, even with
        // duplicate key times.
        m_Palette[k] = (before.color * (after.time - t) + after.color * (t - before.time)) *
                       (1.0f / (after.time - before.time));
    }
}

const Math::Color& DXParticleEmitter::GetColor(float t) const
{
    // With 4 entries, t = 0.6 gives 2.4 and picks entry 2. Values of 1 or more take the last
    // entry; zero, negative and NaN values take the first.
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
    // With 1.0f as first argument, std::max also returns 1 for NaN, so an Atlas built from this
    // has at least one cell.
    return Math::Vec2(std::max(1.0f, m_Properties.tiles.x), std::max(1.0f, m_Properties.tiles.y));
}

} // namespace New3D
