// The creature: a skinned mesh of boxes (body, head, two legs, two arms), each box moved by one joint
// of a seven-joint skeleton, with the joint limits and limb chains of its constraints image. The model
// stands 8 units tall around its origin, facing positive x, feet at y = -4.
#pragma once

#include "Anim/ConstraintsWriter.h"
#include "Anim/SkeletonWriter.h"
#include "DataBuilder/CollisionModelFile.h"
#include "DataBuilder/MeshShapes.h"
#include "MeshWriter/MeshWriter.h"

#include <vector>

namespace DataBuilder
{

constexpr const char* CreatureMeshName = "DATA/objects/characters/creature";
// The female: the same model in a skin of her own.
constexpr const char* FemaleCreatureMeshName = "DATA/objects/characters/creature_female";

// The joints, numbered and on channels in this order; the animations turn them about z.
enum CreatureJoint : unsigned
{
    CJ_Root,
    CJ_Body,
    CJ_Head,
    CJ_LeftLeg,
    CJ_RightLeg,
    CJ_LeftArm,
    CJ_RightArm,
    CJ_Count,
};

Anim::SkeletonDesc CreatureSkeleton();
Anim::ConstraintsDesc CreatureConstraints();
// The boxes, one part each, in joint order from the body on (the root moves no box).
std::vector<MeshPart> CreatureParts(const char* texture);
// The level: one skinned sub-mesh in the texture, each vertex weighted wholly to its box's joint.
MeshWriter::LevelDesc CreatureLevel(const char* texture);
// The body's volume: a box round the model, which the creature takes as its shape.
CollisionModelDesc CreatureCollision();
// Writes both creatures' meshes and their collision models below "~"; false on failure.
bool WriteCreatureMesh();

} // namespace DataBuilder
