// The scene rig with what actors draw and animate through: a data folder mounted as the game data with
// textures and written mesh sets, the texture, material, mesh and display managers, and the animation
// manager posting to the entities' messages manager, as start-up wires them.
#pragma once

#include "Entities/Actor.h"
#include "MeshWriter/MeshWriter.h"
#include "New3D/DX8DisplayList.h"
#include "support/RenderRig.h"
#include "support/SceneRig.h"

#include <string>
#include <vector>

namespace EntityTest
{

// One rigid level of a triangle in material "rock" shown from `distance` on, with the tag "GUN" at
// (0, 2, 0).
MeshWriter::LevelDesc RigidLevel(float distance);
// A skinned level of `joints` chained joints, in materials "skin" and "eyes".
MeshWriter::LevelDesc SkinnedLevel(unsigned joints);

// An actor that journals its draws ("Draw:name") and counts its model changes.
class ProbeActor : public Entities::Actor
{
    CF_DECLARE_CLASS(ProbeActor, Entities::Actor, 0x7E570E03)
public:
    void CameraUpdate(Entities::Camera& camera, unsigned flags) override;
    void OnModelChanged() override { ++ModelChanges; }
    int ModelChanges = 0;
};

class ActorRig : public SceneRig
{
public:
    // Writes the sets "rock" (one rigid level), "lods" (rigid levels from 0, 10 and 20) and "hero" (one
    // skinned level of 5 joints).
    ActorRig();
    // Releases the scene while the animation manager is still there.
    ~ActorRig();

    void WriteLodSet(const std::string& name, const std::vector<MeshWriter::LevelDesc>& levels) const;
    void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) const;

    // A registered, flushed actor of the class with the model loaded by name (none for "").
    template <class T = Entities::Actor>
    T* AddActor(System::EntityId id, const std::string& model, System::EntityId parent = 0)
    {
        return static_cast<T*>(Register(T::Inst(), id, model, parent));
    }
    // A camera entity registered and flushed, drawing into the main display list.
    Entities::Camera* AddCamera(System::EntityId id);

    // The entries queued this frame on a layer of the main and shadow lists; ClearLists empties both.
    unsigned MainEntries(New3D::DX8DisplayList::e_Layer layer) const;
    unsigned ShadowEntries(New3D::DX8DisplayList::e_Layer layer) const;
    void ClearLists() const;

private:
    Entities::SceneEntity* Register(CF::IPropContainer* object, System::EntityId id, const std::string& model,
                                    System::EntityId parent);

    RenderTest::DataFolder m_Data;
};

} // namespace EntityTest
