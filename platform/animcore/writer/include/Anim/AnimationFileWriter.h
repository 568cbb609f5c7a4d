// Writes animation files (Anim/AnimationFileFormat.h) for tests and content tools. The writer writes what
// it is given, checked or not: the reader is the judge of a file.
#pragma once

#include "Anim/AnimationFileFormat.h"
#include "Math/Quat.h"
#include "Math/Vec3.h"
#include "System/EntityId.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>

namespace Anim
{

struct MarkerDesc
{
    float Frame = 0.0f;
    System::TString Name;
};

struct TrackDesc
{
    unsigned Channel = 0;
    FileFormat::TrackKind Kind = FileFormat::TrackRotation;
    System::TVector<float> Frames;
    // One per frame: rotations for a rotation track (normalised and stored in 16 bits), values otherwise.
    System::TVector<Math::Quat> Rotations;
    System::TVector<Math::Vec3> Values;
};

struct AnimationDesc
{
    // 0: System::IDDispenser::FromString of the name.
    System::EntityId Id = 0;
    System::TString Name;
    unsigned NumFrames = 1;
    float FrameRate = 30.0f;
    std::uint32_t Flags = 0; // FileFormat::AnimFlags
    System::TVector<MarkerDesc> Markers;
    System::TVector<TrackDesc> Tracks;
};

struct GroupDesc
{
    System::TString Name;
    System::TVector<AnimationDesc> Animations;
};

// The bytes of an animation file holding the groups, in order.
System::TVector<std::uint8_t> WriteAnimationFile(const System::TVector<GroupDesc>& groups);

} // namespace Anim
