/*
 * Builds the animation groups of the creature and the level pieces and writes them all into one
 * pack file. The creature's movement comes from a table of recipes, whose joints swing or sweep
 * about the z axis and are sampled into rotation keys. The pieces reuse the same step with no
 * moves where only a name, a length and looping are wanted, and some then get markers. The door,
 * the spawner's hatch and the fan's spin need another kind of track or another axis, so they are
 * assembled by hand. Everything runs at 30 frames a second.
 */
#include "DataBuilder/CreatureAnimations.h"

#include "DataBuilder/CreatureModel.h"
#include "MeshWriter/ChunkBytes.h"

#include <cmath>
#include <vector>

namespace DataBuilder
{

namespace
{

constexpr float AnimationPi = 3.14159265f;
// At 30 frames a second this gives ten keys a second. The last key is placed separately, so a
// length need not be a multiple of three.
constexpr unsigned KeyEvery = 3; // frames between keys

enum class Motion
{
    Swing, // rest + amplitude x sin(cycles x turn + phase)
    Sweep, // from rest to rest + amplitude over the animation
};

// One joint's share of an animation. The angles turn the joint about z; AngleAt converts them to
// radians.
struct JointMove
{
    CreatureJoint joint;
    Motion motion;
    float restDegrees;
    float amplitudeDegrees;
    // Read by swings only, in fractions of a full cycle: 0.25 starts the swing at its peak, since
    // sin(90 degrees) = 1.
    float phaseTurns = 0.0f;
};

struct AnimationRecipe
{
    const char* name;
    unsigned frames;
    bool loop;
    // Whole numbers bring a swing back to its starting angle at the end, which a loop needs to
    // close without a jump. With 0.5 and no phase a swing goes out to its amplitude and back to
    // rest once, as the hits and the landing do. Sweeps ignore it.
    float cycles; // of every swing over the animation
    std::vector<JointMove> moves;
};

constexpr Motion Sw = Motion::Swing;
constexpr Motion Sp = Motion::Sweep;

// The creature's animations, built on the first call and kept from then on. Each move gives joint,
// motion, rest, amplitude and an optional phase. Opposite signs make a pair of limbs swing against
// each other: in "walk" the left leg is at +30 degrees when the right leg is at -30 and the left
// arm at -25.
const std::vector<AnimationRecipe>& Recipes()
{
    static const std::vector<AnimationRecipe> recipes = {
        {"idle",
         60,
         true,
         1,
         {{CJ_Body, Sw, 0, 2}, {CJ_Head, Sw, 0, 3, 0.25f}, {CJ_LeftArm, Sw, 0, 4}, {CJ_RightArm, Sw, 0, -4}}},
        {"walk",
         30,
         true,
         1,
         {{CJ_LeftLeg, Sw, 0, 30},
          {CJ_RightLeg, Sw, 0, -30},
          {CJ_LeftArm, Sw, 0, -25},
          {CJ_RightArm, Sw, 0, 25},
          {CJ_Body, Sw, 0, 2, 0.25f}}},
        {"walk_left",
         30,
         true,
         1,
         {{CJ_LeftLeg, Sw, 0, 30},
          {CJ_RightLeg, Sw, 0, -30},
          {CJ_LeftArm, Sw, 0, -25},
          {CJ_RightArm, Sw, 0, 25},
          {CJ_Body, Sw, 8, 2, 0.25f}}},
        {"walk_right",
         30,
         true,
         1,
         {{CJ_LeftLeg, Sw, 0, 30},
          {CJ_RightLeg, Sw, 0, -30},
          {CJ_LeftArm, Sw, 0, -25},
          {CJ_RightArm, Sw, 0, 25},
          {CJ_Body, Sw, -8, 2, 0.25f}}},
        {"fall",
         30,
         true,
         2,
         {{CJ_LeftArm, Sw, 150, 15},
          {CJ_RightArm, Sw, 150, -15},
          {CJ_LeftLeg, Sw, 10, 15},
          {CJ_RightLeg, Sw, -10, -15}}},
        // Pulled into a canon's barrel: curled up, arms over the head.
        {"enter_canon",
         10,
         false,
         1,
         {{CJ_Body, Sw, 0, 20}, {CJ_LeftArm, Sw, 160, 10}, {CJ_RightArm, Sw, 160, -10}}},
        {"flying",
         30,
         true,
         1,
         {{CJ_Body, Sw, 0, 10},
          {CJ_LeftArm, Sw, 90, 20},
          {CJ_RightArm, Sw, 90, -20},
          {CJ_LeftLeg, Sw, 20, 10},
          {CJ_RightLeg, Sw, -20, 10}}},
        {"rope",
         40,
         true,
         1,
         {{CJ_LeftArm, Sw, 170, 3},
          {CJ_RightArm, Sw, 170, 3},
          {CJ_LeftLeg, Sw, 0, 8},
          {CJ_RightLeg, Sw, 0, 8, 0.5f}}},
        {"attachedadditive", 40, true, 1, {{CJ_Body, Sw, 0, 5}}},
        {"trolley",
         40,
         true,
         1,
         {{CJ_LeftArm, Sw, 170, 2},
          {CJ_RightArm, Sw, 170, 2},
          {CJ_LeftLeg, Sw, 30, 5},
          {CJ_RightLeg, Sw, 30, 5}}},
        {"trolley_add", 40, true, 1, {{CJ_LeftLeg, Sw, 0, 10}, {CJ_RightLeg, Sw, 0, -10}}},
        {"jump_land",
         12,
         false,
         0.5f,
         {{CJ_LeftLeg, Sw, 0, 25}, {CJ_RightLeg, Sw, 0, 25}, {CJ_Body, Sw, 0, -12}}},
        {"death",
         30,
         false,
         1,
         {{CJ_Body, Sp, 0, -90}, {CJ_Head, Sp, 0, -20}, {CJ_LeftArm, Sp, 0, 120}, {CJ_RightArm, Sp, 0, 100}}},
        {"death_blow",
         30,
         false,
         1,
         {{CJ_Body, Sp, 0, 180}, {CJ_LeftArm, Sp, 0, 170}, {CJ_RightArm, Sp, 0, 170}}},
        {"death_eaten",
         30,
         false,
         1,
         {{CJ_Body, Sp, 0, 60}, {CJ_Head, Sp, 0, 30}, {CJ_LeftLeg, Sp, 0, 40}, {CJ_RightLeg, Sp, 0, -40}}},
        {"hit_top", 15, false, 0.5f, {{CJ_Head, Sw, 0, -20}, {CJ_Body, Sw, 0, -8}}},
        {"hit_head_right", 15, false, 0.5f, {{CJ_Head, Sw, 0, 25}}},
        {"hit_head_back", 15, false, 0.5f, {{CJ_Head, Sw, 0, 30}, {CJ_Body, Sw, 0, 10}}},
        {"hit_head_left", 15, false, 0.5f, {{CJ_Head, Sw, 0, -25}}},
        {"hit_head_front", 15, false, 0.5f, {{CJ_Head, Sw, 0, -30}, {CJ_Body, Sw, 0, -10}}},
        {"win_laugh", 40, false, 4, {{CJ_Body, Sw, 0, 6}, {CJ_Head, Sw, 10, 8}}},
        {"win_jump",
         30,
         false,
         2,
         {{CJ_LeftArm, Sw, 160, 15},
          {CJ_RightArm, Sw, 160, -15},
          {CJ_LeftLeg, Sw, 0, 20},
          {CJ_RightLeg, Sw, 0, 20}}},
        {"win_laugh2",
         40,
         false,
         3,
         {{CJ_Body, Sw, -5, 8}, {CJ_LeftArm, Sw, 40, 20}, {CJ_RightArm, Sw, 40, 20}}},
        {"win_dance",
         60,
         false,
         4,
         {{CJ_Body, Sw, 0, 12},
          {CJ_LeftArm, Sw, 120, 40},
          {CJ_RightArm, Sw, 120, -40},
          {CJ_LeftLeg, Sw, 0, 20},
          {CJ_RightLeg, Sw, 0, -20}}},
        {"win_skate",
         60,
         false,
         2,
         {{CJ_Body, Sw, -15, 8},
          {CJ_LeftLeg, Sw, 20, 25},
          {CJ_RightLeg, Sw, -20, 25},
          {CJ_LeftArm, Sw, 60, 30},
          {CJ_RightArm, Sw, -60, 30}}},
        {"saved", 30, false, 1, {{CJ_LeftArm, Sp, 0, 170}, {CJ_RightArm, Sp, 0, 170}, {CJ_Head, Sp, 0, 15}}},
        // Played while a spawner holds the creature: it uncurls from a ball.
        {"spawn",
         20,
         false,
         1,
         {{CJ_Body, Sp, 60, -60},
          {CJ_Head, Sp, 40, -40},
          {CJ_LeftArm, Sp, 150, -150},
          {CJ_RightArm, Sp, 150, -150}}},
        // Waiting in a swallower's mouth, swallowed by it, and thrown out of a teleporter exit.
        {"tobeeaten",
         30,
         true,
         2,
         {{CJ_LeftArm, Sw, 120, 30}, {CJ_RightArm, Sw, 120, -30}, {CJ_Head, Sw, 0, 10}}},
        {"eaten", 20, false, 1, {{CJ_Body, Sp, 0, 30}, {CJ_LeftArm, Sp, 0, 160}, {CJ_RightArm, Sp, 0, 160}}},
        {"teleport",
         20,
         false,
         1,
         {{CJ_LeftArm, Sw, 90, 40},
          {CJ_RightArm, Sw, 90, -40},
          {CJ_LeftLeg, Sw, 0, 20},
          {CJ_RightLeg, Sw, 0, -20}}},
        // The global speaker's: a wave, and three ways of talking with head and arms.
        {"sign", 40, true, 2, {{CJ_RightArm, Sw, 150, 25}, {CJ_Head, Sw, 0, 5}}},
        {"talk", 30, true, 2, {{CJ_Head, Sw, 0, 8}, {CJ_LeftArm, Sw, 20, 15}, {CJ_RightArm, Sw, -20, -15}}},
        {"talk2", 40, true, 3, {{CJ_Head, Sw, 5, 6}, {CJ_RightArm, Sw, 60, 30}, {CJ_Body, Sw, 0, 3}}},
        {"talk3",
         40,
         true,
         2,
         {{CJ_Head, Sw, -5, 10, 0.25f}, {CJ_LeftArm, Sw, 60, 30}, {CJ_Body, Sw, 0, -3}}},
    };
    return recipes;
}

// The joint's angle in radians at `along`, which runs from 0 at the first key to 1 at the last.
// The walk's left leg at 0.25 gives 0 + 30 x sin(90 degrees) = 30 degrees, about 0.52; the body's
// sweep in "death" at 0.5 gives 0 - 90 x 0.5 = -45 degrees, about -0.79.
float AngleAt(const JointMove& move, float along, float cycles)
{
    const float degrees =
        move.motion == Motion::Sweep
            ? move.restDegrees + move.amplitudeDegrees * along
            : move.restDegrees +
                  move.amplitudeDegrees * std::sin(2.0f * AnimationPi * (cycles * along + move.phaseTurns));
    return degrees * AnimationPi / 180.0f;
}

// Samples a recipe into one rotation track for each move; without moves the animation has no
// tracks. A recipe that does not loop needs at least one frame, because its last key is the
// unsigned frame count less one.
Anim::AnimationDesc AnimationOf(const AnimationRecipe& recipe)
{
    Anim::AnimationDesc animation;
    animation.Name = recipe.name;
    animation.NumFrames = recipe.frames;
    animation.FrameRate = 30.0f;
    animation.Flags = Anim::FileFormat::AnimBlending | (recipe.loop ? Anim::FileFormat::AnimLoop : 0u);
    // A loop's last key is its first again, one frame past the end, so the cycle closes.
    const unsigned lastKey = recipe.loop ? recipe.frames : recipe.frames - 1;
    for (const JointMove& move : recipe.moves)
    {
        Anim::TrackDesc track;
        track.Channel = move.joint;
        track.Kind = Anim::FileFormat::TrackRotation;
        // The clamp shortens the last step where needed: "jump_land" with 12 frames gets keys at
        // 0, 3, 6, 9 and 11. The frame never passes lastKey, so the loop has to end by the break
        // once that key is stored.
        for (unsigned frame = 0;; frame = std::min(frame + KeyEvery, lastKey))
        {
            // The divisor equals lastKey in both cases, so `along` reaches exactly 1 at the last
            // key. The max keeps a one-frame animation, whose lastKey is 0, from dividing by zero.
            const float along = float(frame) / float(recipe.loop ? recipe.frames : std::max(1u, lastKey));
            track.Frames.push_back(float(frame));
            // The creature's left and right limbs lie apart along z, so turning about z swings
            // them forwards and backwards.
            track.Rotations.push_back(
                Math::Quat::FromAxisAngle(Math::Vec3(0, 0, 1), AngleAt(move, along, recipe.cycles)));
            if (frame == lastKey)
                break;
        }
        animation.Tracks.push_back(track);
    }
    return animation;
}

} // namespace

Anim::GroupDesc CreatureAnimations()
{
    Anim::GroupDesc group;
    group.Name = CreatureAnimGroup;
    for (const AnimationRecipe& recipe : Recipes())
        group.Animations.push_back(AnimationOf(recipe));
    return group;
}

// The gate's recipes have no moves: each yields a name, a length and a loop flag but moves no
// joint.
Anim::GroupDesc GateAnimations()
{
    Anim::GroupDesc group;
    group.Name = GateAnimGroup;
    for (const AnimationRecipe& recipe :
         {AnimationRecipe{"open", 15, false, 1, {}}, AnimationRecipe{"raise", 15, false, 1, {}},
          AnimationRecipe{"idle", 30, true, 1, {}}})
        group.Animations.push_back(AnimationOf(recipe));
    return group;
}

Anim::GroupDesc ButtonAnimations()
{
    Anim::GroupDesc group;
    group.Name = ButtonAnimGroup;
    for (const AnimationRecipe& recipe :
         {AnimationRecipe{"on", 8, false, 1, {}}, AnimationRecipe{"off", 8, false, 1, {}}})
        group.Animations.push_back(AnimationOf(recipe));
    return group;
}

// Raises joint 1 by DoorLift. It is built by hand because AnimationOf makes rotation tracks only.
Anim::GroupDesc DoorAnimations()
{
    Anim::AnimationDesc open;
    open.Name = "open";
    open.NumFrames = 15;
    open.FrameRate = 30.0f;
    open.Flags = Anim::FileFormat::AnimBlending;
    Anim::TrackDesc lift;
    lift.Channel = 1;
    lift.Kind = Anim::FileFormat::TrackTranslation;
    // Frame 14 is the last of 15, so the door is fully up when the animation ends. A change of
    // NumFrames has to move this key too.
    lift.Frames = {0.0f, 14.0f};
    lift.Values = {Math::Vec3(0.0f, 0.0f, 0.0f), Math::Vec3(0.0f, DoorLift, 0.0f)};
    open.Tracks.push_back(lift);
    Anim::GroupDesc group;
    group.Name = DoorAnimGroup;
    group.Animations.push_back(open);
    return group;
}

Anim::GroupDesc SpawnerAnimations()
{
    Anim::GroupDesc group;
    group.Name = SpawnerAnimGroup;
    for (const AnimationRecipe& recipe :
         {AnimationRecipe{"idle", 60, true, 1, {}}, AnimationRecipe{"spawnstart", 9, false, 1, {}},
          AnimationRecipe{"spawnend", 9, false, 1, {}}, AnimationRecipe{"victory", 15, false, 1, {}},
          AnimationRecipe{"defeat", 15, false, 1, {}}})
        group.Animations.push_back(AnimationOf(recipe));
    // The hatch drops, the piece made at "spawn" rides it down, is let go at "release", and the hatch
    // comes back up.
    Anim::AnimationDesc spawn;
    spawn.Name = "spawn_vorn";
    spawn.NumFrames = SpawnerSpawnFrames;
    spawn.FrameRate = 30.0f;
    spawn.Flags = Anim::FileFormat::AnimBlending | Anim::FileFormat::AnimLoop;
    spawn.Markers = {{2.0f, "spawn"}, {18.0f, "release"}};
    Anim::TrackDesc drop;
    drop.Channel = 1;
    drop.Kind = Anim::FileFormat::TrackTranslation;
    // The lowest point is keyed at 18, the frame of the "release" marker, so the two have to
    // change together. The last key returns to the first position at SpawnerSpawnFrames, which
    // closes the loop; that constant has to stay above 18 to keep the keys in order.
    drop.Frames = {0.0f, 18.0f, float(SpawnerSpawnFrames)};
    drop.Values = {Math::Vec3(0.0f, 0.0f, 0.0f), Math::Vec3(0.0f, -SpawnerDrop, 0.0f),
                   Math::Vec3(0.0f, 0.0f, 0.0f)};
    spawn.Tracks.push_back(drop);
    group.Animations.push_back(spawn);
    return group;
}

// Seven animations without tracks: the two loops last a second, the five others a third of one.
Anim::GroupDesc KillerAnimations()
{
    Anim::GroupDesc group;
    group.Name = KillerAnimGroup;
    for (const AnimationRecipe& recipe :
         {AnimationRecipe{"idle", 30, true, 1, {}}, AnimationRecipe{"fall", 10, false, 1, {}},
          AnimationRecipe{"crush", 10, false, 1, {}}, AnimationRecipe{"takeoff", 10, false, 1, {}},
          AnimationRecipe{"attack", 10, false, 1, {}}, AnimationRecipe{"attackloop", 30, true, 1, {}},
          AnimationRecipe{"backtoidle", 10, false, 1, {}}})
        group.Animations.push_back(AnimationOf(recipe));
    return group;
}

Anim::GroupDesc SwallowerAnimations()
{
    AnimationRecipe swallowRecipe{"swallow", SwallowFrames, false, 1, {}};
    Anim::AnimationDesc swallow = AnimationOf(swallowRecipe);
    // The recipe step sets no markers, so they are added afterwards. Their frames belong within
    // SwallowFrames.
    swallow.Markers = {
        {SwallowTakenAt, "swallow"}, {SwallowHiddenAt, "swallowed"}, {SwallowDoneAt, "available"}};
    Anim::GroupDesc group;
    group.Name = SwallowerAnimGroup;
    group.Animations.push_back(AnimationOf(AnimationRecipe{"idle", 30, true, 1, {}}));
    group.Animations.push_back(swallow);
    return group;
}

Anim::GroupDesc TeleporterAnimations()
{
    Anim::GroupDesc group;
    group.Name = TeleporterAnimGroup;
    for (const AnimationRecipe& recipe :
         {AnimationRecipe{"idle", 30, true, 1, {}}, AnimationRecipe{"out", 15, false, 1, {}}})
        group.Animations.push_back(AnimationOf(recipe));
    return group;
}

// The two animations differ only in name. Neither has a track, and both carry the same markers, 8
// frames or about 0.27 seconds apart.
Anim::GroupDesc BouncerAnimations()
{
    Anim::GroupDesc group;
    group.Name = BouncerAnimGroup;
    for (const char* name : {"bumpleft", "bumpright"})
    {
        Anim::AnimationDesc bump = AnimationOf(AnimationRecipe{name, 12, false, 1, {}});
        bump.Markers = {{1.0f, "flipin"}, {9.0f, "flipout"}};
        group.Animations.push_back(bump);
    }
    return group;
}

Anim::GroupDesc CanonAnimations()
{
    Anim::AnimationDesc fire = AnimationOf(AnimationRecipe{"fire", CanonFireFrames, false, 1, {}});
    // The markers are in frame order, with "fire" a third of a second in. CanonFireFrames has to
    // stay above 11 for the last one to lie within the animation.
    fire.Markers = {{4.0f, "lookback"}, {8.0f, "stopspark"}, {10.0f, "fire"}, {11.0f, "smoke"}};
    Anim::GroupDesc group;
    group.Name = CanonAnimGroup;
    group.Animations.push_back(fire);
    return group;
}

// The waiting loops; the blast runs once, with "applyforce" one frame after "blow".
Anim::GroupDesc BombAnimations()
{
    Anim::GroupDesc group;
    group.Name = BombAnimGroup;
    group.Animations.push_back(AnimationOf(AnimationRecipe{"wait", 30, true, 1, {}}));
    Anim::AnimationDesc blow = AnimationOf(AnimationRecipe{"blow", 10, false, 1, {}});
    blow.Markers.push_back(Anim::MarkerDesc{2.0f, "blow"});
    blow.Markers.push_back(Anim::MarkerDesc{3.0f, "applyforce"});
    group.Animations.push_back(blow);
    return group;
}

Anim::GroupDesc FanAnimations()
{
    Anim::AnimationDesc spin;
    spin.Name = "spin";
    spin.NumFrames = FanSpinFrames;
    spin.FrameRate = 30.0f;
    spin.Flags = Anim::FileFormat::AnimBlending | Anim::FileFormat::AnimLoop;
    Anim::TrackDesc turn;
    turn.Channel = 1;
    turn.Kind = Anim::FileFormat::TrackRotation;
    // A quarter turn a key, the loop closing on the first.
    for (unsigned key = 0; key <= 4; ++key)
    {
        // Multiplying before dividing by 4 puts key 4 exactly on FanSpinFrames, where the loop
        // starts again.
        turn.Frames.push_back(float(key * FanSpinFrames / 4));
        // Key 4 is a full turn, the same rotation as key 0. The keys between them are what make
        // the rotor turn, since the first and last alone would hold one pose.
        turn.Rotations.push_back(Math::Quat::FromAxisAngle(Math::Vec3(0, 1, 0), 1.5707963f * float(key)));
    }
    spin.Tracks.push_back(turn);
    Anim::GroupDesc group;
    group.Name = FanAnimGroup;
    group.Animations.push_back(spin);
    group.Animations.push_back(AnimationOf(AnimationRecipe{"blur", 11, false, 1, {}}));
    return group;
}

// Gathers the twelve groups into one file image and passes on the result of the write. A new group
// has to be added to this list to reach the pack.
bool WriteAnimationPack()
{
    const System::TVector<std::uint8_t> bytes = Anim::WriteAnimationFile(
        {CreatureAnimations(), GateAnimations(), ButtonAnimations(), DoorAnimations(), SpawnerAnimations(),
         KillerAnimations(), BouncerAnimations(), CanonAnimations(), SwallowerAnimations(),
         TeleporterAnimations(), BombAnimations(), FanAnimations()});
    return MeshWriter::WriteFileAtomically((System::TString("~/") + AnimationPackName).c_str(),
                                           std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace DataBuilder
