// What a particle emitter is made from: the effects library fills these properties from its effect
// files. Times are in seconds and rates per second. The four particle enumerations are registered
// with System::EnumsManager under the ids below when the renderer library is loaded.
#pragma once

#include "Math/ColorKey.h"
#include "Math/Vec2.h"
#include "Math/Vec3.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>

namespace New3D
{

constexpr std::uint32_t ParticleCoordinateSystemEnumId = 0xC7BD2654;
constexpr std::uint32_t ParticleDirectionEnumId = 0x28AD107E;
constexpr std::uint32_t ParticleOrientationEnumId = 0x41064125;
constexpr std::uint32_t ParticleTurnToEnumId = 0x79CC5059;

// Names the four particle enumerations; also run when the library loads.
void RegisterParticleEnums();

enum ParticleCoordinateSystem : std::int32_t
{
    PCS_Relative = 0, // particles stay in emitter space and are drawn with the emitter's matrix
    PCS_Absolute = 1, // particles are born in world space
};

enum ParticleDirection : std::int32_t
{
    PD_NormalizedVelocity = 0,
    PD_Velocity = 1, // the speed stretches axis quads
};

enum ParticleOrientation : std::int32_t
{
    PO_ScreenAligned = 0,
    PO_Up = 1,
    PO_Right = 2,
};

enum ParticleTurnTo : std::int32_t
{
    PTT_Screen = 0,
    PTT_Point = 1, // axis quads face turnToPoint
};

struct Vec3Range
{
    Math::Vec3 min;
    Math::Vec3 max;
};

struct Vec2Range
{
    Math::Vec2 min;
    Math::Vec2 max;
};

struct FloatRange
{
    float min = 0.0f;
    float max = 0.0f;
};

// min inclusive, max exclusive.
struct IntRange
{
    std::int32_t min = 0;
    std::int32_t max = 0;
};

struct ParticleEmitterProperties
{
    Vec3Range auxRange; // carried for the effects library
    Vec3Range positionRange;
    Vec3Range directionRange; // before normalisation
    Vec2Range sizeRange;      // width, height
    Math::Vec3 acceleration;  // units per second squared
    Math::Vec3 turnToPoint;
    FloatRange emissionRate; // bursts per second
    FloatRange speedRange;   // units per second
    IntRange countRange;     // particles per burst
    // The drawn size at age a is size x (1 + (endSizeScale - 1) x a), per axis.
    Math::Vec2 endSizeScale{1.0f, 1.0f};
    // Texture atlas: cells per row, rows; a value below 1 counts as 1.
    Math::Vec2 tiles{1.0f, 1.0f};
    ParticleCoordinateSystem coordinateSystem = PCS_Absolute;
    ParticleDirection direction = PD_NormalizedVelocity;
    ParticleOrientation orientation = PO_ScreenAligned;
    ParticleTurnTo turnTo = PTT_Screen;
    float lifeTime = 1.0f;
    // How long the emitter emits; 0 or less means without end, and reads -1 once applied.
    float emissionTime = -1.0f;
    float animationSpeed = 0.0f; // atlas frames per second
    std::uint32_t maxParticles = 0;
    std::uint32_t paletteSize = 1;
    bool isEmitting = true;
    bool randomStartFrame = false;
    bool inheritVelocity = false;
    System::TString materialName;
    // Colour over life, keys in increasing time.
    System::TVector<Math::ColorKey> colorScale;
};

} // namespace New3D
