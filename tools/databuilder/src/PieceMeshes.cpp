#include "DataBuilder/PieceMeshes.h"

#include "Anim/SkeletonWriter.h"
#include "DataBuilder/GameTextures.h"

#include <cstdio>
#include <utility>

namespace DataBuilder
{

namespace
{

// The band of the spline ground: 2 units either side of its curve, 14 deep, as the ground templates
// give it.
constexpr float GroundHalfThickness = 2.0f;
constexpr float GroundHalfDepth = 7.0f;
// The tiles' lengths; the ground picks among them to fill its curve.
constexpr float TileLengths[] = {16.0f, 24.0f, 32.0f};

PieceMesh DynamicBox(const char* name, const char* texture, const Math::Vec3& half)
{
    PieceMesh mesh{name, {BoxPart(texture, half * -1.0f, half)}, CollisionModelDesc{}};
    mesh.collision->boxes.push_back(CollisionBoxOf(half * -1.0f, half));
    return mesh;
}

void AddGroundTiles(std::vector<PieceMesh>& meshes, const char* pattern, const char* texture)
{
    for (int i = 0; i < 3; ++i)
    {
        char name[128];
        std::snprintf(name, sizeof(name), pattern, i);
        const float length = TileLengths[i];
        meshes.push_back(PieceMesh{name,
                                   {GroundTilePart(texture, length, GroundHalfThickness, GroundHalfDepth,
                                                   unsigned(length / 4.0f), 16.0f)},
                                   std::nullopt});
    }
}

// Two posts behind the creatures' plane, `width` apart from the corner, `height` tall, and a bar across
// their tops when `barred`: the mini-level pieces' frames. Their collision model is the frame's box (the
// pieces make their zones' bodies themselves).
PieceMesh FramePiece(const char* name, const char* texture, float width, float height, bool barred)
{
    constexpr float Post = 1.0f;
    constexpr float Back = -6.0f;
    std::vector<MeshPart> parts = {
        BoxPart(texture, Math::Vec3(0.0f, 0.0f, Back - Post), Math::Vec3(Post, height, Back)),
        BoxPart(texture, Math::Vec3(width - Post, 0.0f, Back - Post), Math::Vec3(width, height, Back))};
    if (barred)
        parts.push_back(
            BoxPart(texture, Math::Vec3(0.0f, height - Post, Back - Post), Math::Vec3(width, height, Back)));
    PieceMesh mesh{name, parts, CollisionModelDesc{}};
    mesh.collision->boxes.push_back(
        CollisionBoxOf(Math::Vec3(0.0f, 0.0f, Back - Post), Math::Vec3(width, height, Back)));
    return mesh;
}

void AddTag(PieceMesh& mesh, const char* tag, const Math::Mat4& matrix)
{
    mesh.tags.push_back(New3D::MeshTagRecord{matrix, System::FourCC(tag), 0});
}

void AddTag(PieceMesh& mesh, const char* tag, const Math::Vec3& position)
{
    Math::Mat4 spot = Math::Mat4::Identity;
    spot.SetPosition(position);
    AddTag(mesh, tag, spot);
}

// The carriers: a trolley that takes creatures in at its store location, and a car on two wheels with a
// door at either end. The trolley is 14 by 3 round its origin, the car's chassis 14 by 1 (light enough for
// its sprung wheels to carry), both 5 deep (a vehicle deeper than 5 would meet its own wheels); creatures
// ride on top.
void AddCarriers(std::vector<PieceMesh>& meshes)
{
    const Math::Vec3 body(7.0f, 1.5f, 2.5f);
    const Math::Vec3 store(0.0f, 3.5f, 0.0f);
    PieceMesh trolley = DynamicBox(MeshName::Trolley, TextureName::Wood, body);
    AddTag(trolley, "SLOC", store);
    meshes.push_back(trolley);

    PieceMesh car = DynamicBox(MeshName::Car, TextureName::Metal, Math::Vec3(7.0f, 0.5f, 2.5f));
    AddTag(car, "SLOC", store);
    AddTag(car, "RWLS", Math::Vec3(-4.5f, -2.0f, 0.0f));
    AddTag(car, "FWLS", Math::Vec3(4.5f, -2.0f, 0.0f));
    // The rear door's axes are turned by half a turn about y, so that each door swings outward.
    AddTag(car, "DHI0", Math::Vec3(-6.5f, 1.5f, 0.0f));
    AddTag(car, "DHI1", Math::Vec3(6.5f, 1.5f, 0.0f));
    Math::Mat4 rear = Math::Mat4::FromEuler(Math::Vec3(0.0f, 3.14159265f, 0.0f), 0);
    rear.SetPosition(Math::Vec3(-6.5f, 3.0f, 0.0f));
    AddTag(car, "DOR0", rear);
    AddTag(car, "DOR1", Math::Vec3(6.5f, 3.0f, 0.0f));
    meshes.push_back(car);

    // The wheel's box gives the vehicle its wheel radius, 2.
    meshes.push_back(PieceMesh{MeshName::CarWheel, {WheelPart(TextureName::Metal, 2.0f, 1.0f, 16)}, {}});
    meshes.push_back(
        PieceMesh{MeshName::CarDoor,
                  {BoxPart(TextureName::Wood, Math::Vec3(-0.3f, -1.5f, -0.5f), Math::Vec3(0.3f, 1.5f, 0.5f))},
                  {}});
}

MeshWriter::LevelDesc OneJointLevel(const std::vector<MeshPart>& parts)
{
    // Joint 0 is the model's fixed root; the parts ride joint 1 on it.
    Anim::SkeletonDesc skeleton;
    skeleton.Joints.push_back(Anim::JointDesc{});
    Anim::JointDesc moved;
    moved.Number = 1;
    moved.Parent = 0;
    skeleton.Joints.push_back(moved);
    return SkinnedLevel(parts, std::vector<std::uint8_t>(parts.size(), 1), 2,
                        Anim::WriteSkeletonImage(skeleton, false), {}, parts.front().material,
                        parts.front().tag);
}

New3D::MeshTagRecord TagAt(const char* tag, const Math::Vec3& position)
{
    Math::Mat4 spot = Math::Mat4::Identity;
    spot.SetPosition(position);
    return New3D::MeshTagRecord{spot, System::FourCC(tag), 0};
}

// A button: a stone base 6 x 1 with a coloured cap on top; the timed one has a dial before its cap. A door:
// a coloured leaf 2 x 14 standing on its centre.
void AddTriggerPieces(std::vector<PieceMesh>& meshes)
{
    for (const auto& [name, dial] :
         {std::pair{MeshName::RedButton, false}, std::pair{MeshName::RedTimedButton, true}})
    {
        MeshPart cap =
            BoxPart(TextureName::Metal, Math::Vec3(-1.4f, 0.0f, -1.2f), Math::Vec3(1.4f, 1.0f, 1.2f));
        cap.tag = System::FourCC("COLO");
        PieceMesh button{
            name,
            {BoxPart(TextureName::Stone, Math::Vec3(-3.0f, -1.0f, -1.5f), Math::Vec3(3.0f, 0.0f, 1.5f)), cap},
            CollisionModelDesc{},
            {TagAt("WAVO", Math::Vec3(0.0f, 1.5f, 0.0f)), TagAt("WAVI", Math::Vec3(0.0f, 1.5f, 0.0f))}};
        if (dial)
            button.parts.push_back(
                BoxPart(TextureName::Wood, Math::Vec3(-0.6f, -0.6f, -1.8f), Math::Vec3(0.6f, 0.6f, -1.5f)));
        button.collision->boxes.push_back(
            CollisionBoxOf(Math::Vec3(-3.0f, -1.0f, -1.5f), Math::Vec3(3.0f, 1.0f, 1.5f)));
        meshes.push_back(button);
    }
    MeshPart leaf =
        BoxPart(TextureName::Metal, Math::Vec3(-1.0f, -7.0f, -3.0f), Math::Vec3(1.0f, 7.0f, 3.0f));
    leaf.tag = System::FourCC("COLO");
    PieceMesh door{
        MeshName::RedDoor, {leaf}, CollisionModelDesc{}, {TagAt("WAVI", Math::Vec3(0.0f, 7.5f, 0.0f))}, true};
    door.collision->boxes.push_back(
        CollisionBoxOf(Math::Vec3(-1.0f, -7.0f, -3.0f), Math::Vec3(1.0f, 7.0f, 3.0f)));
    meshes.push_back(door);

    // A spawner: a hopper 8 x 5 over a chute 4 wide, all on the joint its spawn animation drops and drawn
    // as one coloured sub-mesh; a released piece is made and held at "SPAW" under the chute.
    MeshPart hopper =
        BoxPart(TextureName::Metal, Math::Vec3(-4.0f, -1.0f, -3.0f), Math::Vec3(4.0f, 4.0f, 3.0f));
    hopper.tag = System::FourCC("COLO");
    New3D::MeshTagRecord spawnSpot = TagAt("SPAW", Math::Vec3(0.0f, -4.5f, 0.0f));
    spawnSpot.Joint = 1;
    PieceMesh spawner{
        MeshName::RedSpawner,
        {hopper, BoxPart(TextureName::Stone, Math::Vec3(-2.0f, -2.0f, -2.0f), Math::Vec3(2.0f, -1.0f, 2.0f))},
        CollisionModelDesc{},
        {spawnSpot, TagAt("WAVI", Math::Vec3(0.0f, 4.5f, 0.0f))},
        true};
    spawner.collision->boxes.push_back(
        CollisionBoxOf(Math::Vec3(-4.0f, -2.0f, -3.0f), Math::Vec3(4.0f, 4.0f, 3.0f)));
    meshes.push_back(spawner);
}

// The teleport pair: a swallower, a stone back with a coloured rim ("COLO") and coloured jaws ("COL2")
// round its mouth "ATTA" at the centre, 10 by 10; an exit, a coloured pad 6 by 2 with its rim, from
// whose spot "TELE" above the pad creatures come out.
void AddTeleportPieces(std::vector<PieceMesh>& meshes)
{
    MeshPart rim =
        BoxPart(TextureName::Metal, Math::Vec3(-5.0f, -5.0f, -3.0f), Math::Vec3(5.0f, 5.0f, -2.0f));
    rim.tag = System::FourCC("COLO");
    MeshPart upperJaw =
        BoxPart(TextureName::Metal, Math::Vec3(-5.0f, 3.0f, -2.0f), Math::Vec3(5.0f, 5.0f, 2.0f));
    upperJaw.tag = System::FourCC("COL2");
    MeshPart lowerJaw =
        BoxPart(TextureName::Metal, Math::Vec3(-5.0f, -5.0f, -2.0f), Math::Vec3(5.0f, -3.0f, 2.0f));
    lowerJaw.tag = System::FourCC("COL2");
    PieceMesh swallower{
        MeshName::Swallower,
        {BoxPart(TextureName::Stone, Math::Vec3(-4.0f, -3.0f, -4.0f), Math::Vec3(4.0f, 3.0f, -3.0f)), rim,
         upperJaw, lowerJaw},
        CollisionModelDesc{},
        {TagAt("ATTA", Math::Vec3(0.0f, 0.0f, 0.0f))}};
    swallower.collision->boxes.push_back(
        CollisionBoxOf(Math::Vec3(-5.0f, -5.0f, -3.0f), Math::Vec3(5.0f, 5.0f, 2.0f)));
    meshes.push_back(swallower);

    MeshPart pad = BoxPart(TextureName::Metal, Math::Vec3(-3.0f, -1.0f, -2.0f), Math::Vec3(3.0f, 1.0f, 2.0f));
    pad.tag = System::FourCC("COLO");
    MeshPart padRim =
        BoxPart(TextureName::Stone, Math::Vec3(-3.5f, -1.0f, -2.5f), Math::Vec3(3.5f, -0.5f, 2.5f));
    padRim.tag = System::FourCC("COL2");
    PieceMesh exit{MeshName::TeleportExit,
                   {pad, padRim},
                   CollisionModelDesc{},
                   {TagAt("TELE", Math::Vec3(0.0f, 4.0f, 0.0f))}};
    exit.collision->boxes.push_back(
        CollisionBoxOf(Math::Vec3(-3.5f, -1.0f, -2.5f), Math::Vec3(3.5f, 1.0f, 2.5f)));
    meshes.push_back(exit);
}

// The bomb, a ball 4 across, and the fan, a rotor 8 wide over its hub, both round their origins.
void AddBlastAndWindPieces(std::vector<PieceMesh>& meshes)
{
    MeshPart ball = SpherePart(TextureName::Metal, 2.0f, 8, 12);
    ball.tag = System::FourCC("COLO");
    PieceMesh bomb{
        MeshName::Bomb,
        {ball, BoxPart(TextureName::Rope, Math::Vec3(-0.2f, 1.8f, -0.2f), Math::Vec3(0.2f, 2.8f, 0.2f))},
        CollisionModelDesc{},
        {TagAt("EXPC", Math::Vec3(0.0f, 0.0f, 0.0f)), TagAt("EXPL", Math::Vec3(0.0f, 2.8f, 0.0f))}};
    bomb.collision->spheres.push_back(CollisionSphereDesc{Math::Vec3(0.0f, 0.0f, 0.0f), 4.0f});
    meshes.push_back(bomb);

    // Two crossed blades in one part: the one sub-mesh its joint turns.
    MeshPart rotor =
        BoxPart(TextureName::Metal, Math::Vec3(-4.0f, -0.5f, -0.6f), Math::Vec3(4.0f, 0.5f, 0.6f));
    const MeshPart crossing =
        BoxPart(TextureName::Metal, Math::Vec3(-0.6f, -0.5f, -4.0f), Math::Vec3(0.6f, 0.5f, 4.0f));
    const auto base = static_cast<std::uint16_t>(rotor.vertices.size());
    rotor.vertices.insert(rotor.vertices.end(), crossing.vertices.begin(), crossing.vertices.end());
    for (std::uint16_t index : crossing.indices)
        rotor.indices.push_back(static_cast<std::uint16_t>(base + index));
    rotor.tag = System::FourCC("COLO");
    // The wind's frame: x across, the third axis up the fan's y.
    Math::Mat4 field = Math::Mat4::Identity;
    field.SetVector(1, Math::Vec3(0.0f, 0.0f, -1.0f));
    field.SetVector(2, Math::Vec3(0.0f, 1.0f, 0.0f));
    field.SetPosition(Math::Vec3(0.0f, 0.6f, 0.0f));
    PieceMesh fan{MeshName::WindFan,
                  {rotor},
                  CollisionModelDesc{},
                  {New3D::MeshTagRecord{field, System::FourCC("FIEL"), 0},
                   TagAt("KIL0", Math::Vec3(-4.0f, -0.5f, 0.0f)), TagAt("KIL1", Math::Vec3(4.0f, 0.5f, 0.0f)),
                   TagAt("WAVO", Math::Vec3(0.0f, 0.5f, 0.0f))},
                  true};
    fan.collision->boxes.push_back(
        CollisionBoxOf(Math::Vec3(-4.0f, -0.5f, -1.0f), Math::Vec3(4.0f, 0.5f, 1.0f)));
    meshes.push_back(fan);
}

} // namespace

std::vector<PieceMesh> PieceMeshes()
{
    std::vector<PieceMesh> meshes;
    meshes.push_back(DynamicBox(MeshName::Crate, TextureName::Wood, Math::Vec3(5.0f, 5.0f, 5.0f)));
    meshes.push_back(DynamicBox(MeshName::Plank, TextureName::Wood, Math::Vec3(25.0f, 0.4f, 4.0f)));

    const float wheelRadius = 6.0f;
    PieceMesh wheel{
        MeshName::Wheel, {WheelPart(TextureName::Metal, wheelRadius, 2.0f, 24)}, CollisionModelDesc{}};
    wheel.collision->spheres.push_back(CollisionSphereDesc{Math::Vec3(0, 0, 0), 2.0f * wheelRadius});
    meshes.push_back(wheel);

    const float pinballRadius = 3.0f;
    for (const PinballColour& colour : PinballColours())
    {
        char name[128];
        std::snprintf(name, sizeof(name), MeshName::Pinballs, colour.name);
        PieceMesh ball{
            name, {SpherePart(PinballTextureName(colour.name), pinballRadius, 8, 12)}, CollisionModelDesc{}};
        ball.collision->spheres.push_back(CollisionSphereDesc{Math::Vec3(0, 0, 0), 2.0f * pinballRadius});
        meshes.push_back(ball);
    }

    // A static block's outline is its mesh cut at the level's plane.
    const std::vector<MeshPart> block = {
        BoxPart(TextureName::Stone, Math::Vec3(-10.0f, -10.0f, -8.0f), Math::Vec3(10.0f, 10.0f, 8.0f))};
    meshes.push_back(PieceMesh{MeshName::Block, block, CollisionModelDesc{{}, {}, {CollisionMeshOf(block)}}});

    meshes.push_back(FramePiece(MeshName::CheckPoint, TextureName::Wood, 15.0f, 8.0f, false));
    // The goal's arrows show on its top, at either end.
    PieceMesh goal = FramePiece(MeshName::Goal, TextureName::Stone, 19.0f, 12.0f, true);
    for (const auto& [tag, x] : {std::pair{"LEAR", 0.0f}, std::pair{"RIAR", 19.0f}})
    {
        Math::Mat4 spot;
        spot.SetPosition(Math::Vec3(x, 14.0f, 0.0f));
        goal.tags.push_back(New3D::MeshTagRecord{spot, System::FourCC(tag), 0});
    }
    meshes.push_back(goal);
    meshes.push_back(FramePiece(MeshName::ExitGate, TextureName::Metal, 2.0f, 12.0f, true));
    AddCarriers(meshes);

    // Collectibles stand upright facing the player; their bodies are spheres the creatures pass.
    for (const auto& [name, radius] : {std::pair{MeshName::Coin, 1.5f}, std::pair{MeshName::Prize, 2.5f}})
    {
        MeshPart face = WheelPart(PinballTextureName("yellow"), radius, 0.3f, 20);
        face.tag = System::FourCC("LAMB");
        PieceMesh coin{name, {face}, CollisionModelDesc{}};
        coin.collision->spheres.push_back(CollisionSphereDesc{Math::Vec3(0, 0, 0), 2.0f * radius});
        meshes.push_back(coin);
    }
    // The magnet has no body: two poles and their yoke, opening downward.
    meshes.push_back(PieceMesh{
        MeshName::Magnet,
        {BoxPart(TextureName::Metal, Math::Vec3(-3.0f, -2.0f, -1.0f), Math::Vec3(-1.5f, 2.0f, 1.0f)),
         BoxPart(TextureName::Metal, Math::Vec3(1.5f, -2.0f, -1.0f), Math::Vec3(3.0f, 2.0f, 1.0f)),
         BoxPart(TextureName::Stone, Math::Vec3(-3.0f, 2.0f, -1.0f), Math::Vec3(3.0f, 3.5f, 1.0f))},
        {}});
    meshes.push_back(DynamicBox(MeshName::SpringBridge, TextureName::Wood, Math::Vec3(22.5f, 0.4f, 4.0f)));
    AddTriggerPieces(meshes);
    AddTeleportPieces(meshes);
    AddBlastAndWindPieces(meshes);
    meshes.push_back(PieceMesh{
        MeshName::RopeBridge,
        {BoxPart(TextureName::Rope, Math::Vec3(-22.0f, -0.5f, -0.5f), Math::Vec3(22.0f, 0.5f, 0.5f))},
        {}});
    meshes.push_back(DynamicBox(MeshName::SeeSaw, TextureName::Wood, Math::Vec3(19.5f, 0.5f, 4.0f)));
    // Either face may lead, whichever way the crusher's line runs.
    PieceMesh crusher = DynamicBox(MeshName::Crusher, TextureName::Metal, Math::Vec3(4.0f, 1.5f, 2.5f));
    CollisionBoxDesc damage = CollisionBoxOf(Math::Vec3(-4.0f, -3.0f, -2.5f), Math::Vec3(4.0f, 3.0f, 2.5f));
    damage.tag = System::FourCC("DAMA");
    crusher.collision->boxes.push_back(damage);
    meshes.push_back(crusher);
    PieceMesh thrower = DynamicBox(MeshName::FlameThrower, TextureName::Metal, Math::Vec3(3.0f, 1.5f, 2.0f));
    thrower.parts.push_back(
        BoxPart(TextureName::Stone, Math::Vec3(-4.0f, -0.6f, -0.6f), Math::Vec3(-3.0f, 0.6f, 0.6f)));
    AddTag(thrower, "ATTK", Math::Vec3(-4.0f, 0.0f, 0.0f));
    AddTag(thrower, "ATTE", Math::Vec3(-4.0f, 0.0f, 0.0f));
    meshes.push_back(thrower);
    meshes.push_back(DynamicBox(MeshName::ShieldPlank, TextureName::Metal, Math::Vec3(18.0f, 0.4f, 4.0f)));
    AddLaunchers(meshes);

    AddGroundTiles(meshes, MeshName::JungleTiles, TextureName::Grass);
    AddGroundTiles(meshes, MeshName::IceTiles, TextureName::Ice);

    // Small icons without collision: the script pieces take no part in the physics.
    const Math::Vec3 icon(2.0f, 2.0f, 2.0f);
    meshes.push_back(PieceMesh{MeshName::ScriptDelay, {BoxPart(TextureName::Metal, icon * -1.0f, icon)}, {}});
    meshes.push_back(PieceMesh{MeshName::ScriptToggle, {SpherePart(TextureName::Wood, 2.0f, 8, 12)}, {}});
    meshes.push_back(
        PieceMesh{MeshName::ScriptInverter, {BoxPart(TextureName::Stone, icon * -1.0f, icon)}, {}});
    meshes.push_back(PieceMesh{
        MeshName::ScriptGroup,
        {BoxPart(TextureName::Selection, Math::Vec3(-3.0f, -1.0f, -1.0f), Math::Vec3(3.0f, 1.0f, 1.0f))},
        {}});

    const Math::Vec3 unit(0.5f, 0.5f, 0.5f);
    meshes.push_back(
        PieceMesh{MeshName::SelectionBox, {BoxPart(TextureName::Selection, unit * -1.0f, unit)}, {}});
    meshes.push_back(PieceMesh{MeshName::DragBox, {BoxPart(TextureName::Drag, unit * -1.0f, unit)}, {}});
    meshes.push_back(
        PieceMesh{MeshName::InvalidBox, {BoxPart(TextureName::Invalid, unit * -1.0f, unit)}, {}});
    return meshes;
}

bool WritePieceMeshes()
{
    bool written = true;
    for (const PieceMesh& mesh : PieceMeshes())
    {
        const System::TString path = "~/" + mesh.name;
        MeshWriter::LevelDesc level =
            mesh.onOneJoint ? OneJointLevel(mesh.parts)
            : mesh.skeleton ? SkinnedLevel(mesh.parts, mesh.partJoints,
                                           static_cast<std::uint32_t>(mesh.skeleton->Joints.size()),
                                           Anim::WriteSkeletonImage(*mesh.skeleton, false), {},
                                           mesh.parts.front().material, mesh.parts.front().tag)
                            : RigidLevel(mesh.parts);
        level.tags = mesh.tags;
        written = MeshWriter::WriteLodSet(path, {level}) && written;
        if (mesh.collision)
            written = WriteCollisionModel(path, *mesh.collision) && written;
    }
    return written;
}

} // namespace DataBuilder
