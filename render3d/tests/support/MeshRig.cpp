/*
 * Starts the render, resource and mesh managers for a test, puts generated mesh and texture files
 * in its data folder, and builds skeleton and constraints images in memory. The folder is mounted
 * before the managers are made, and the render rig is torn down before the folder because members
 * are destroyed in reverse order.
 */
#include "support/MeshRig.h"

#include "Anim/ConstraintsWriter.h"
#include "New3D/MaterialManager.h"
#include "New3D/MeshFormat.h"

#include <cstring>

namespace RenderTest
{

MeshRig::MeshRig()
{
    // A failed open is just remembered: the managers are still made, so a test has to check Ok()
    // itself.
    m_Opened = m_Render.Open();
    m_Render.AddResourceManagers();
    New3D::MeshManager::CreateInst();
}

void MeshRig::WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) const
{
    m_Data.Write(path, std::string(bytes.begin(), bytes.end()));
}

void MeshRig::WriteLodSet(const std::string& name, const std::vector<MeshWriter::LevelDesc>& levels) const
{
    for (unsigned level = 0; level < levels.size(); ++level)
        WriteFile(New3D::MeshFileName(name, level), MeshWriter::WriteLevel(levels[level]));
}

void MeshRig::WriteTexture(const std::string& name) const
{
    m_Data.Write(name + ".tga", Tga(2, 2, 0xFF808080u, false));
}

Anim::SkeletonDesc ChainSkeleton(unsigned joints)
{
    Anim::SkeletonDesc skeleton;
    for (unsigned j = 0; j < joints; ++j)
    {
        Anim::JointDesc joint;
        joint.Number = j;
        // The cast comes before the subtraction so that joint 0 gets the signed value -1.
        joint.Parent = static_cast<std::int32_t>(j) - 1;
        if (j > 0)
            joint.BindLocal.SetPosition(Math::Vec3(1.0f, 0.0f, 0.0f));
        skeleton.Joints.push_back(joint);
    }
    return skeleton;
}

std::vector<std::uint8_t> SkeletonImage(const Anim::SkeletonDesc& skeleton)
{
    const System::TVector<std::uint8_t> image = Anim::WriteSkeletonImage(skeleton, false);
    return std::vector<std::uint8_t>(image.begin(), image.end());
}

SkeletonBlock::SkeletonBlock(const Anim::SkeletonDesc& skeleton)
{
    const std::vector<std::uint8_t> image = SkeletonImage(skeleton);
    // Rounds up to whole words, which keeps the image aligned for the in-place cast: 13 bytes take
    // 4 words, with the spare bytes zero. Initialize is still given the unrounded byte count.
    m_Words.resize((image.size() + 3) / 4);
    std::memcpy(m_Words.data(), image.data(), image.size());
    Get()->Initialize(false, image.size());
}

std::vector<std::uint8_t> ConstraintsImage(unsigned joints)
{
    Anim::ConstraintsDesc constraints;
    constraints.Joints.resize(joints);
    const System::TVector<std::uint8_t> image = Anim::WriteConstraintsImage(constraints, false);
    return std::vector<std::uint8_t>(image.begin(), image.end());
}

} // namespace RenderTest
