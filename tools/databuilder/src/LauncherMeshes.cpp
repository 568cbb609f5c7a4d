#include "Anim/SkeletonWriter.h"
#include "DataBuilder/GameTextures.h"
#include "DataBuilder/PieceMeshes.h"
#include "Math/Constants.h"

namespace DataBuilder
{

namespace
{

New3D::MeshTagRecord LauncherTag(const char* tag, const Math::Vec3& position, std::int32_t joint)
{
    Math::Mat4 spot = Math::Mat4::Identity;
    spot.SetPosition(position);
    return New3D::MeshTagRecord{spot, System::FourCC(tag), joint};
}

// A canon: a stone base below its pivot at the origin and a barrel on joint 1 turning about the pivot. The
// barrel's bind pose is half a turn about z, so in its joint's space it runs along +x while it shows along
// the model's -x, where the canon fires at angle 0; its tags are kept in that joint space.
PieceMesh CanonMesh(const char* name, const char* barrelTexture)
{
    constexpr float Length = 7.0f;
    PieceMesh canon{
        name,
        {BoxPart(barrelTexture, Math::Vec3(-Length, -1.2f, -1.2f), Math::Vec3(0.0f, 1.2f, 1.2f)),
         BoxPart(TextureName::Stone, Math::Vec3(-3.0f, -4.0f, -2.5f), Math::Vec3(3.0f, -1.0f, 2.5f))},
        CollisionModelDesc{}};
    canon.collision->boxes.push_back(
        CollisionBoxOf(Math::Vec3(-4.0f, -4.0f, -2.5f), Math::Vec3(4.0f, 2.0f, 2.5f)));
    Anim::SkeletonDesc skeleton;
    skeleton.Joints.push_back(Anim::JointDesc{});
    Anim::JointDesc barrel;
    barrel.Number = 1;
    barrel.Parent = 0;
    barrel.BindLocal = Math::Mat4::FromEuler(Math::Vec3(0.0f, 0.0f, Math::Pi), 0);
    skeleton.Joints.push_back(barrel);
    canon.skeleton = skeleton;
    canon.partJoints = {1, 0};
    canon.tags = {LauncherTag("ARRO", Math::Vec3(Length, 0.0f, 0.0f), 1),
                  LauncherTag("ATTA", Math::Vec3(Length - 2.0f, 0.0f, 0.0f), 1),
                  LauncherTag("SPAR", Math::Vec3(Length, 0.0f, 0.0f), 1),
                  LauncherTag("SMOK", Math::Vec3(Length + 0.5f, 0.0f, 0.0f), 1),
                  LauncherTag("TLEF", Math::Vec3(Length, 1.2f, 0.0f), 1),
                  LauncherTag("TRIG", Math::Vec3(Length, -1.2f, 0.0f), 1),
                  LauncherTag("TLEU", Math::Vec3(Length, -1.2f, 0.0f), 1),
                  LauncherTag("TRIU", Math::Vec3(Length, 1.2f, 0.0f), 1)};
    return canon;
}

} // namespace

void AddLaunchers(std::vector<PieceMesh>& meshes)
{
    // The bouncers' faces are their "FLIP" sub-mesh, on the joint their bounce animations nudge.
    MeshPart ring = WheelPart(TextureName::Metal, 3.0f, 1.5f, 20);
    ring.tag = System::FourCC("FLIP");
    PieceMesh round{MeshName::RoundBouncer, {ring}, CollisionModelDesc{}};
    round.collision->spheres.push_back(CollisionSphereDesc{Math::Vec3(0, 0, 0), 6.0f});
    round.onOneJoint = true;
    meshes.push_back(round);
    MeshPart face =
        BoxPart(TextureName::Metal, Math::Vec3(-1.0f, -4.0f, -1.5f), Math::Vec3(1.0f, 4.0f, 1.5f));
    face.tag = System::FourCC("FLIP");
    PieceMesh bumper{MeshName::Bumper, {face}, CollisionModelDesc{}};
    bumper.collision->boxes.push_back(
        CollisionBoxOf(Math::Vec3(-1.0f, -4.0f, -1.5f), Math::Vec3(1.0f, 4.0f, 1.5f)));
    bumper.onOneJoint = true;
    meshes.push_back(bumper);

    meshes.push_back(CanonMesh(MeshName::FixedCanon, TextureName::Metal));
    meshes.push_back(CanonMesh(MeshName::AimedCanon, TextureName::Wood));
}

} // namespace DataBuilder
