// A mesh resource: the levels of detail of one model (level 0 closest to the camera), its named
// attachment points (tags), its animation constraints and its material skins. The mesh manager
// files containers under resource ids and mesh instances draw them.
//
// Ownership: the container owns its meshes and its skins. The constraints lie in level 0's file
// memory, which level 0's mesh keeps alive; the container never frees them. A skin's replacement
// materials belong to the material manager; the skin only asks for them while it is in use.
//
// Rule of use: copies carry nothing (a copied container or skin is empty), so the skin array is
// sized before its elements are filled and never grown afterwards.
#pragma once

#include "Math/Mat4.h"
#include "New3D/MaterialData.h"
#include "System/EntityId.h"
#include "System/FourCC.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"

#include <cstdint>

namespace Anim
{
class AnimConstraints;
}

namespace New3D
{

class Mesh;

class LodContainer
{
public:
    struct Tag
    {
        // Relative to its joint, or to the model when the level has no skeleton.
        Math::Mat4 Matrix;
        // A joint number, turned into a joint index by the skeleton's joint table; a number outside
        // the table counts as the root.
        std::int32_t Joint = 0;
    };

    // Alternative materials for some of the model's materials, in use while a mesh instance has it
    // selected. Acquire and Release are matched one for one.
    class MaterialSkin
    {
    public:
        MaterialSkin() = default;
        // An empty skin: nothing of `other` is copied.
        MaterialSkin(const MaterialSkin&) {}
        MaterialSkin& operator=(const MaterialSkin&) = delete;

        const System::TString& GetName() const { return m_Name; }
        void SetName(const System::TString& name) { m_Name = name; }

        // The first user makes the replacement materials.
        void Acquire();
        // The last user gives them back.
        void Release();
        unsigned GetUseCount() const { return m_UseCount; }
        // The material instance replacing `defaultMaterial`; 0 when the skin does not replace it or
        // is not in use.
        System::EntityId GetReplacement(System::EntityId defaultMaterial) const;
        // Sets (or replaces) the record for `defaultMaterial`, with no instance yet.
        void AddReplacement(System::EntityId defaultMaterial, const MaterialSourceData& record);
        unsigned GetReplacementCount() const { return static_cast<unsigned>(m_Replacements.size()); }

    private:
        struct Replacement
        {
            MaterialSourceData Record;
            System::EntityId Instance = 0; // non-zero exactly while the skin is in use
        };

        System::TString m_Name;
        System::TMap<System::EntityId, Replacement> m_Replacements;
        unsigned m_UseCount = 0;
    };

    LodContainer() = default;
    // An empty container: nothing of `other` is copied.
    LodContainer(const LodContainer&) : LodContainer() {}
    LodContainer& operator=(const LodContainer&) = delete;
    // Deletes the meshes in level order, then the skins and tags.
    ~LodContainer();

    // Resizes the level array; new levels are null, dropped levels are deleted.
    void SetNumLods(unsigned count);
    unsigned GetLodCount() const { return static_cast<unsigned>(m_Lods.size()); }
    // Level `index`, below GetLodCount; null until set.
    Mesh* GetLod(unsigned index);
    const Mesh* GetLod(unsigned index) const;
    // Takes ownership of `mesh`; a mesh stored there before is deleted.
    void SetLod(unsigned index, Mesh* mesh);

    // The first tag of a name stays.
    void AddTag(System::FourCC name, const Tag& tag);
    bool TagExists(System::FourCC name) const;
    // A missing name is logged with the tags there are, and gives a shared identity tag on the root.
    const Tag& GetTag(System::FourCC name) const;
    System::TMap<System::FourCC, Tag>& AccessTags() { return m_Tags; }
    const System::TMap<System::FourCC, Tag>& AccessTags() const { return m_Tags; }
    // Logs the names of the tags.
    void DumpTag() const;

    // Null when the model has none.
    Anim::AnimConstraints* GetConstraints() const { return m_Constraints; }
    void SetConstraints(Anim::AnimConstraints* constraints) { m_Constraints = constraints; }

    // Indexed by the skin index of MeshInstance::SetSkinIdx; skin 0 is "default" when any was found.
    System::TVector<MaterialSkin>& GetMaterialSkins() { return m_Skins; }
    const System::TVector<MaterialSkin>& GetMaterialSkins() const { return m_Skins; }

    // The id the mesh manager files this container under; 0 until it makes an instance.
    System::EntityId GetResourceId() const { return m_ResourceId; }
    void SetResourceId(System::EntityId id) { m_ResourceId = id; }
    // The name the mesh manager filed the resource id under, or "Unknown resource name".
    System::TString GetResourceName() const;

private:
    void LogTags() const;

    System::TVector<Mesh*> m_Lods;
    System::TMap<System::FourCC, Tag> m_Tags;
    Anim::AnimConstraints* m_Constraints = nullptr;
    System::TVector<MaterialSkin> m_Skins;
    System::EntityId m_ResourceId = 0;
};

// The four characters of a FourCC, lowest byte first.
System::TString FourCCText(System::FourCC fourCC);

} // namespace New3D
