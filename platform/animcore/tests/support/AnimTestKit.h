// What the animation tests and the benchmark share: a recording post office, a mounted data folder with a
// manager, images held in place as file memory holds them, and skeleton and animation builders.
#pragma once

#include "Anim/AnimConstraints.h"
#include "Anim/AnimationFileWriter.h"
#include "Anim/AnimationManager.h"
#include "Anim/Skeleton.h"
#include "Anim/SkeletonWriter.h"
#include "Msg/IMessageManager.h"
#include "Msg/Message.h"
#include "System/TVector.h"
#include "TestSupport/ScratchFolder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace AnimTest
{

// Records every post; a message without delay is handed to OnDeliver (when set) before the post returns.
class RecordingPostOffice : public Msg::IMessageManager
{
public:
    struct Post
    {
        System::EntityId Sender;
        System::EntityId Receiver;
        Msg::Message Message;
        float Delay;
        float Extra;
        bool DeleteAfter;
        float TimeToLive;
        bool Keep;
    };

    void PostMessage(System::EntityId sender, System::EntityId receiver, const Msg::Message* message,
                     float delay, float extra, bool deleteAfter, float timeToLive, bool keep) override;
    void Execute(float /*dt*/) override {}
    void Flush() override {}
    const char* GetName() const override { return "RecordingPostOffice"; }
    System::EntityId GetId() const override { return 0x7E570FF1; }

    std::function<void(const Post&)> OnDeliver;
    System::TVector<Post> Posts;
};

// The bytes of an image in a block of exactly their size, aligned as file memory is.
class InPlaceImage
{
public:
    // The first `size` bytes of `bytes` (all of them by default).
    explicit InPlaceImage(const System::TVector<std::uint8_t>& bytes, std::size_t size = SIZE_MAX);

    unsigned char* Data() { return m_Block.get(); }
    std::size_t Size() const { return m_Size; }
    Anim::Skeleton& AsSkeleton() { return *reinterpret_cast<Anim::Skeleton*>(Data()); }
    Anim::AnimConstraints& AsConstraints() { return *reinterpret_cast<Anim::AnimConstraints*>(Data()); }

private:
    std::unique_ptr<unsigned char[]> m_Block;
    std::size_t m_Size;
};

// A skeleton image, checked and ready.
class ReadySkeleton
{
public:
    explicit ReadySkeleton(const Anim::SkeletonDesc& desc);
    const Anim::Skeleton& Get() { return m_Image.AsSkeleton(); }

private:
    InPlaceImage m_Image;
};

// A fresh data folder mounted as "~", an animation manager posting to a recording post office; all gone
// afterwards.
class ManagerRig
{
public:
    ManagerRig();
    ~ManagerRig();
    ManagerRig(const ManagerRig&) = delete;
    ManagerRig& operator=(const ManagerRig&) = delete;

    Anim::AnimationManager& Manager() { return Anim::AnimationManager::Inst(); }
    void WriteFile(const std::string& path, const System::TVector<std::uint8_t>& bytes) const;
    // Writes the groups as the file `path` and loads it as a pack under that name.
    bool LoadPack(const std::string& path, const System::TVector<Anim::GroupDesc>& groups,
                  bool uncompress = false);

    RecordingPostOffice PostOffice;

private:
    TestSupport::ScratchFolder m_Folder;
};

// `joints` joints in a chain: joint j (number 100 + j) hangs from j - 1, one unit up and turned a little.
Anim::SkeletonDesc ChainSkeleton(unsigned joints);
// `frames` frames at 30 per second, blending on, looping when asked: every channel below `channels`
// swings about x (rotation keys every 10 frames, `phase` radians apart), channel 0 also moves along z.
Anim::AnimationDesc SwingAnimation(const System::TString& name, unsigned frames, unsigned channels,
                                   float phase, bool loop);
// A rotation key track of one channel.
Anim::TrackDesc RotationTrack(unsigned channel, const System::TVector<float>& frames,
                              const System::TVector<Math::Quat>& rotations);
// A translation (or scale) key track of one channel.
Anim::TrackDesc ValueTrack(unsigned channel, Anim::FileFormat::TrackKind kind,
                           const System::TVector<float>& frames, const System::TVector<Math::Vec3>& values);

// Every channel.
Anim::ChannelMask AllChannels();

bool Near(const Math::Mat4& a, const Math::Mat4& b, float tolerance = 1e-4f);
bool Near(const Math::Vec3& a, const Math::Vec3& b, float tolerance = 1e-4f);
// The same rotation (q or -q).
bool SameRotation(const Math::Quat& a, const Math::Quat& b, float tolerance = 1e-6f);

// Overwrites the four bytes at `at` with `word`.
void PutWord(System::TVector<std::uint8_t>& bytes, std::size_t at, std::uint32_t word);

} // namespace AnimTest
