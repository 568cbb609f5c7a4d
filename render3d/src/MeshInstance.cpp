/*
 * Keeps the state of one placed mesh: its transforms, detail level, chosen skin and material
 * overrides, while the geometry and skins stay in a shared LodContainer. SetLodContainer comes
 * first, since it sizes the transform array and the skin functions depend on the container. The
 * skin in use is held by Acquire and Release on the container's entry, so each change of skin or
 * container must release the old one. At lookup GetMaterialOverride combines overrides, skin and
 * default material.
 */
#include "New3D/MeshInstance.h"

#include "Anim/Skeleton.h"
#include "New3D/LodContainer.h"
#include "New3D/Mesh.h"
#include "New3D/MeshFormat.h"
#include "System/Log.h"

namespace New3D
{

MeshInstance::MeshInstance(System::EntityId resource) : m_Resource(resource), m_FourCCFilter(NoMaterialName)
{
}

MeshInstance::~MeshInstance()
{
    ClearSkin();
    delete[] m_Transforms;
}

void MeshInstance::SetLodContainer(LodContainer* container)
{
    const int skin = m_SkinIndex;
    // The skin must be released while m_Container still points to the container it was acquired
    // from.
    ClearSkin();
    m_Flags &= ~SkeletonInUse;
    m_Container = container;

    unsigned count = 1;
    const Anim::Skeleton* skeleton = nullptr;
    // The skeleton of level 0 decides the number of transforms; with SingleTransform set there is
    // one, whatever the skeleton.
    if (container && !(m_Flags & SingleTransform) && container->GetLodCount() > 0 && container->GetLod(0))
        skeleton = container->GetLod(0)->GetSkeleton();
    if (skeleton)
    {
        count = skeleton->GetNumJoints();
        m_Flags |= SkeletonInUse;
    }
    if (count > m_TransformCount)
    {
        delete[] m_Transforms;
        m_Transforms = new Math::Mat4[count];
        if (m_TransformCount > 1 && skeleton)
        {
            for (unsigned j = 0; j < m_TransformCount; ++j)
                m_Transforms[j] = skeleton->GetBindPoseLocal(j);
            m_Flags |= TransformsDirty;
        }
    }
    m_TransformCount = count;

    // The skin is carried over by index, not by name, and is dropped when the new container has
    // too few skins.
    if (skin >= 0 && container && static_cast<unsigned>(skin) < container->GetMaterialSkins().size())
        SetSkinIdx(skin);
}

Mesh* MeshInstance::GetCurrentLod()
{
    return const_cast<Mesh*>(static_cast<const MeshInstance*>(this)->GetCurrentLod());
}

const Mesh* MeshInstance::GetCurrentLod() const
{
    if (!m_Container || m_Container->GetLodCount() == 0)
        return nullptr;
    // The empty case has returned already, otherwise this unsigned subtraction would wrap. A
    // current level of 5 in a container with 3 levels yields level 2.
    const unsigned last = m_Container->GetLodCount() - 1;
    return m_Container->GetLod(m_CurrentLod < last ? m_CurrentLod : last);
}

// The index is not checked and must be below the transform count.
void MeshInstance::SetTransform(const Math::Mat4& matrix, unsigned index)
{
    m_Transforms[index] = matrix;
    m_Flags |= TransformsDirty;
}

Anim::AnimConstraints* MeshInstance::GetConstraints() const
{
    return m_Container ? m_Container->GetConstraints() : nullptr;
}

// A negative index removes the skin. An index out of range is refused before anything is released,
// so the present skin survives.
void MeshInstance::SetSkinIdx(int index)
{
    if (index == m_SkinIndex)
        return;
    const unsigned skins = m_Container ? static_cast<unsigned>(m_Container->GetMaterialSkins().size()) : 0;
    if (index >= 0 && static_cast<unsigned>(index) >= skins)
    {
        Tprintf("WARNING> Mesh instance has no skin %d (%u skins)\n", index, skins);
        return;
    }
    if (m_SkinIndex >= 0)
        m_Container->GetMaterialSkins()[m_SkinIndex].Release();
    m_SkinIndex = -1;
    if (index >= 0)
    {
        m_SkinIndex = index;
        m_Container->GetMaterialSkins()[index].Acquire();
    }
}

// An unknown name leaves the present skin unchanged.
void MeshInstance::SetSkinName(const System::TString& name)
{
    if (!m_Container)
        return;
    const auto& skins = m_Container->GetMaterialSkins();
    for (unsigned i = 0; i < skins.size(); ++i)
    {
        if (skins[i].GetName() == name)
        {
            SetSkinIdx(static_cast<int>(i));
            return;
        }
    }
}

bool MeshInstance::HasMaterialOverride(System::FourCC materialName) const
{
    return m_MaterialOverrides.count(materialName) != 0;
}

void MeshInstance::SetMaterialOverride(System::FourCC materialName, System::EntityId material)
{
    m_MaterialOverrides[materialName] = material;
}

void MeshInstance::RemoveMaterialOverride(System::FourCC materialName)
{
    m_MaterialOverrides.erase(materialName);
}

// An override for the material name wins over the skin, and the skin wins over the default.
System::EntityId MeshInstance::GetMaterialOverride(System::FourCC materialName,
                                                   System::EntityId defaultMaterial) const
{
    auto found = m_MaterialOverrides.find(materialName);
    if (found != m_MaterialOverrides.end())
        return found->second;
    if (m_SkinIndex < 0)
        return defaultMaterial;
    // A skin index of 0 or more implies a container, because SetSkinIdx accepts none without one.
    const System::EntityId replacement =
        m_Container->GetMaterialSkins()[m_SkinIndex].GetReplacement(defaultMaterial);
    // A skin need not replace each material; a result of 0 means it has nothing for this one.
    return replacement != 0 ? replacement : defaultMaterial;
}

} // namespace New3D
