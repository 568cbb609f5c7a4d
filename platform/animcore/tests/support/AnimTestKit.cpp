/*
 * Supports the animation tests with a message recorder, in-place images, a manager fixture,
 * description builders and comparisons. The builders fill plain descriptions, which the writer
 * library turns into bytes: LoadPack sends groups through WriteAnimationFile, a scratch file and
 * the manager, while ReadySkeleton initialises a written skeleton image inside its own block.
 * ManagerRig sets up the file accessor and animation manager singletons and destroys them again,
 * so the lifetimes of two rigs must not overlap.
 */
#include "support/AnimTestKit.h"

#include "System/Failure.h"
#include "System/FileAccessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AnimTest
{

// Needs a non-null message, since it is copied before anything else happens. The copy keeps the
// record usable after the message itself is deleted below.
void RecordingPostOffice::PostMessage(System::EntityId sender, System::EntityId receiver,
                                      const Msg::Message* message, float delay, float extra, bool deleteAfter,
                                      float timeToLive, bool keep)
{
    Posts.push_back({sender, receiver, *message, delay, extra, deleteAfter, timeToLive, keep});
    // The callback gets its own copy because it may post again, which can grow Posts and leave a
    // reference into it dangling.
    const Post post = Posts.back();
    // A delayed post is recorded but never reaches OnDeliver, because Execute and Flush do nothing
    // here.
    if (delay == 0.0f && OnDeliver)
        OnDeliver(post);
    // A queued message is the queue's; one delivered at once goes when asked.
    if (delay != 0.0f || deleteAfter)
        delete message;
}

// Asking for more than there is takes what there is: size 100 of 40 bytes gives a block of 40. The
// minimum is worked out twice because m_Block is initialised before m_Size and cannot read it.
InPlaceImage::InPlaceImage(const System::TVector<std::uint8_t>& bytes, std::size_t size)
    : m_Block(new unsigned char[std::min(size, bytes.size())]), m_Size(std::min(size, bytes.size()))
{
    if (m_Size)
        std::memcpy(m_Block.get(), bytes.data(), m_Size);
}

// Initialize works in place on the block m_Image owns, so the reference Get returns is good only
// as long as this object lives.
ReadySkeleton::ReadySkeleton(const Anim::SkeletonDesc& desc) : m_Image(Anim::WriteSkeletonImage(desc, false))
{
    // Every description the tests ready is a valid skeleton.
    const bool initialized = m_Image.AsSkeleton().Initialize(false, m_Image.Size());
    VORN_ASSERT(initialized);
}

ManagerRig::ManagerRig()
{
    System::FileAccessor::CreateInst().Mount("~", m_Folder.Path().c_str(), System::FileAccessor::Read);
    Anim::AnimationManager::CreateInst().SetPostOffice(&PostOffice);
}

ManagerRig::~ManagerRig()
{
    // The manager goes first, in reverse order of creation. PostOffice and m_Folder are members,
    // so they outlive both calls.
    Anim::AnimationManager::DestroyInst();
    System::FileAccessor::DestroyInst();
}

void ManagerRig::WriteFile(const std::string& path, const System::TVector<std::uint8_t>& bytes) const
{
    // Building the string from an iterator range keeps zero bytes, which a C string would end at.
    m_Folder.WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

bool ManagerRig::LoadPack(const std::string& path, const System::TVector<Anim::GroupDesc>& groups,
                          bool uncompress)
{
    WriteFile(path, Anim::WriteAnimationFile(groups));
    return Manager().LoadBinaryFile(path, path, false, nullptr, uncompress, false);
}

Anim::SkeletonDesc ChainSkeleton(unsigned joints)
{
    Anim::SkeletonDesc desc;
    for (unsigned j = 0; j < joints; ++j)
    {
        Anim::JointDesc joint;
        joint.Number = 100 + j;
        // The cast comes before the subtraction so that joint 0 gets -1, meaning no parent. Joint
        // 3 gets number 103, parent 2 and a turn of 0.3 radians about z.
        joint.Parent = static_cast<std::int32_t>(j) - 1;
        if (j > 0)
            joint.BindLocal =
                Math::Mat4(Math::Mat3::FromQuat(Math::Quat::FromAxisAngle(Math::Vec3(0, 0, 1), 0.1f * j)),
                           Math::Vec3(0.0f, 1.0f, 0.0f));
        desc.Joints.push_back(joint);
    }
    return desc;
}

Anim::AnimationDesc SwingAnimation(const System::TString& name, unsigned frames, unsigned channels,
                                   float phase, bool loop)
{
    Anim::AnimationDesc animation;
    animation.Name = name;
    animation.NumFrames = frames;
    animation.Flags = Anim::FileFormat::AnimBlending | (loop ? Anim::FileFormat::AnimLoop : 0u);
    System::TVector<float> keyFrames;
    // Keys stop below `frames`, so the last frame has one only when it is a multiple of 10: 31
    // frames give keys at 0, 10, 20 and 30, but 25 give 0, 10 and 20.
    for (unsigned f = 0; f < frames; f += 10)
        keyFrames.push_back(static_cast<float>(f));
    for (unsigned c = 0; c < channels; ++c)
    {
        System::TVector<Math::Quat> rotations;
        // The swing stays within half a radian either way. With phase 0.5, channel 2 at frame 10
        // turns by 0.5 * sin(1 + 1), about 0.45 radians.
        for (float f : keyFrames)
            rotations.push_back(
                Math::Quat::FromAxisAngle(Math::Vec3(1, 0, 0), 0.5f * std::sin(0.1f * f + phase * c)));
        animation.Tracks.push_back(RotationTrack(c, keyFrames, rotations));
    }
    System::TVector<Math::Vec3> moves;
    for (float f : keyFrames)
        moves.push_back(Math::Vec3(0.0f, 0.0f, 0.05f * f));
    animation.Tracks.push_back(ValueTrack(0, Anim::FileFormat::TrackTranslation, keyFrames, moves));
    return animation;
}

// Give one rotation per frame: the file writer stores only the frame count, so a reader has no
// other way to know how many keys follow.
Anim::TrackDesc RotationTrack(unsigned channel, const System::TVector<float>& frames,
                              const System::TVector<Math::Quat>& rotations)
{
    Anim::TrackDesc track;
    track.Channel = channel;
    track.Kind = Anim::FileFormat::TrackRotation;
    track.Frames = frames;
    track.Rotations = rotations;
    return track;
}

// The kind must not be TrackRotation, for which the file writer would take the keys from
// Rotations, left empty here.
Anim::TrackDesc ValueTrack(unsigned channel, Anim::FileFormat::TrackKind kind,
                           const System::TVector<float>& frames, const System::TVector<Math::Vec3>& values)
{
    Anim::TrackDesc track;
    track.Channel = channel;
    track.Kind = kind;
    track.Frames = frames;
    track.Values = values;
    return track;
}

Anim::ChannelMask AllChannels()
{
    Anim::ChannelMask mask;
    for (unsigned c = 0; c < Anim::AnimationBuffer::NumChannels; ++c)
        mask.Set(c);
    return mask;
}

bool Near(const Math::Mat4& a, const Math::Mat4& b, float tolerance)
{
    // The negated test makes a NaN element count as different, since any comparison with NaN is
    // false.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(std::fabs(a(r, c) - b(r, c)) <= tolerance))
                return false;
    return true;
}

bool Near(const Math::Vec3& a, const Math::Vec3& b, float tolerance)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance &&
           std::fabs(a.z - b.z) <= tolerance;
}

// Both quaternions must be of unit length, as the dot product is then the cosine of half the angle
// between them. The default tolerance of 1e-6 lets through about 0.003 radians.
bool SameRotation(const Math::Quat& a, const Math::Quat& b, float tolerance)
{
    return std::fabs(std::fabs(a.Dot(b)) - 1.0f) <= tolerance;
}

// The word goes in as the host orders its bytes. `at` need not be a multiple of 4, but `at + 4`
// must not exceed the size of the vector.
void PutWord(System::TVector<std::uint8_t>& bytes, std::size_t at, std::uint32_t word)
{
    std::memcpy(&bytes[at], &word, 4);
}

} // namespace AnimTest
