// One stream of particles for the renderer. The effects library makes, updates and edits emitters;
// the display lists queue them by their material and the render manager turns their live particles
// into quads. An emitter keeps its own copy of the properties: after editing them through
// GetPropertiesPtr, the editor calls the matching hook below. Live particles sit in a fixed-capacity
// ring, oldest first; the colour over a particle's life is a palette sampled from the colour keys.
#pragma once

#include "Math/Color.h"
#include "Math/Mat4.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "New3D/ParticleEmitterProperties.h"
#include "System/CircularBuffer.h"
#include "System/EntityId.h"
#include "System/TVector.h"

#include <cstdint>

namespace New3D
{

class DXParticleEmitter
{
public:
    struct Particle
    {
        Math::Vec3 position;
        Math::Vec3 velocity;
        Math::Vec2 size;         // width, height
        Math::Vec2 uv;           // top-left corner of its atlas cell, texture units
        float age = 0.0f;        // 0 at birth, 1 at the end of life
        std::uint32_t frame = 0; // start cell
    };

    // matrix and velocity: the carrier's world matrix and velocity, each may be null, not owned. The
    // emitter takes an instance of the properties' material from the material manager (0, the
    // default material, when the manager cannot load it) and starts as Reset leaves it.
    DXParticleEmitter(const Math::Mat4* matrix, const Math::Vec3* velocity,
                      const ParticleEmitterProperties& properties);
    // Gives the material instance back.
    ~DXParticleEmitter();
    DXParticleEmitter(const DXParticleEmitter&) = delete;
    DXParticleEmitter& operator=(const DXParticleEmitter&) = delete;

    // One simulation step of dtMs milliseconds: the emission time runs down, a burst comes when the
    // countdown crosses zero, the particles move and age, and those of age 1 are dropped.
    void Update(float dtMs);
    // Drops every particle, takes the capacity of maxParticles and applies the palette and the
    // emission time again; the first step of an active emitter emits a burst.
    void Reset();
    void SetMatrixAndVelocity(const Math::Mat4* matrix, const Math::Vec3* velocity);
    // The carrier's matrix, or null.
    const Math::Mat4* GetTransformationMatrix() const { return m_Matrix; }
    const ParticleEmitterProperties& GetProperties() const { return m_Properties; }
    // For editing; call the hook of what was changed afterwards.
    ParticleEmitterProperties* GetPropertiesPtr() { return &m_Properties; }

    // An emission time of 0 or less becomes -1, without end; the emitter emits again when it may.
    void EmissionTimeModified();
    // The emitter emits while isEmitting is set and emission time is left (or without end).
    void IsEmittingModified();
    // Takes the capacity of maxParticles; every live particle is dropped.
    void MaxParticlesModified();
    // Rebuilds the palette from colorScale and paletteSize; without keys or entries it holds one
    // white entry.
    void ColorScaleModified();
    void PaletteSizeModified() { ColorScaleModified(); }

    // Emitting now.
    bool IsActive() const { return m_Active; }
    // The live particles, oldest first.
    System::CircularBuffer<Particle>& GetParticlesBuffer() { return m_Particles; }
    const System::CircularBuffer<Particle>& GetParticlesBuffer() const { return m_Particles; }
    // The material instance id.
    System::EntityId GetMaterial() const { return m_Material; }
    // The colour at fraction t of a particle's life: palette entry trunc(entries x t), clamped to the
    // first and the last entry.
    const Math::Color& GetColor(float t) const;
    // Atlas cells per row and rows, each at least 1.
    Math::Vec2 GetTiles() const;

private:
    void UpdateParticles(float dtMs);
    // Fills a new slot at the young end with a particle at its birth.
    void EmitParticle(Particle& particle);
    // Drops particles from the oldest end while they have reached age 1.
    void DropAged();

    const Math::Mat4* m_Matrix;
    const Math::Vec3* m_Velocity;
    ParticleEmitterProperties m_Properties;
    System::CircularBuffer<Particle> m_Particles;
    float m_Countdown = 0.0f; // milliseconds until the next burst
    System::EntityId m_Material = 0;
    System::TVector<Math::Color> m_Palette;
    float m_Remaining = -1.0f; // emission time left in milliseconds; -1 without end
    bool m_Active = false;
};

} // namespace New3D
