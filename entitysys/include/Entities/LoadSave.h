// Scene files: trees of scene entities saved in XML or binary form and loaded back into entities that
// the entities manager registers.
//
// XML: "<Scene version=\"1.0\">", one "<Entity>" element around each entity's object element, then
// "</Scene>". Binary: chunks of System::ChunkWriter over the stream, aligned to 4: "HEAD" with the
// entity count, "OBIN" with each entity's object record followed by its custom-data block ("HaCD", the
// length and the bytes of its FinalizeSerialization, or "NoCD" alone), then the end marker "END.".
// Parents are not stored by the walk: each entity keeps its parent's id in its "Parent" record, and
// registration links it again.
//
// Rule of use: a LoadSave is made for one save or load. Saving is BeginSaveScene, SaveRootTo for each
// root to save, then EndSaveScene, all with one serializer, which owns the record of failed writes: the
// scene's own writes join it, so the caller ends the save with the serializer's EndSave. The count of a
// binary scene is written by EndSaveScene alone: a save that is not ended reads back as empty. After a
// load, the loader's WasReadWhole tells whether the scene was read in part.
#pragma once

#include "System/TVector.h"

#include <cstdint>
#include <memory>

namespace CF
{
class BinLoader;
class BinSerializer;
class SerializeCallback;
class XMLLoader;
class XMLSerializer;
} // namespace CF

namespace System
{
class ChunkWriter;
}

namespace Entities
{

class SceneEntity;

class LoadSave
{
public:
    using EntityList = System::TVector<SceneEntity*>;

    LoadSave();
    virtual ~LoadSave();
    LoadSave(const LoadSave&) = delete;
    LoadSave& operator=(const LoadSave&) = delete;

    // verbose: a "DEBUG> " line names the stream, when it has a name.
    void BeginSaveScene(CF::XMLSerializer* serializer, bool verbose);
    void BeginSaveScene(CF::BinSerializer* serializer, bool verbose);
    // Writes the entity; with recursive, then its subtree depth first, then its following siblings, each
    // with its subtree. The last argument has no effect.
    void SaveRootTo(SceneEntity* entity, CF::XMLSerializer* serializer, bool recursive,
                    CF::SerializeCallback* callback, bool);
    void SaveRootTo(SceneEntity* entity, CF::BinSerializer* serializer, bool recursive,
                    CF::SerializeCallback* callback, bool);
    // The bool has no effect.
    void EndSaveScene(CF::XMLSerializer* serializer, bool);
    void EndSaveScene(CF::BinSerializer* serializer, bool);

    // Reads every entity of the document. register: each is fixed up and registered with link and notify
    // set; an id already registered is released with its subtree first (replace) or the new entity is
    // destroyed (no replace). out, when given, is replaced by the entities kept; with neither register
    // nor out they are destroyed. verbose: a "DEBUG> " line naming the stream, and an "ERROR> " line for
    // each entity skipped. False only for a document that does not parse or holds no element.
    bool LoadFullSceneFrom(CF::XMLLoader* loader, EntityList* out, bool replace, bool reg, bool verbose);
    // The same for a binary scene, except that the entities kept are appended to out, and that
    // positions, when given, receives where the record of each entity read began (the entities
    // dropped for their ids keep theirs). False only for a stream that ends before its entity count.
    bool LoadFullSceneFrom(CF::BinLoader* loader, EntityList* out, bool replace, bool reg, bool verbose,
                           System::TVector<unsigned>* positions);

    // Marks a parentless entity as a scene root, and gives an entity of id 0 a new unique id of range 1.
    void FixupEntity(SceneEntity* entity);

private:
    // The registration step of both loads; drops the entities it destroys from the list.
    void RegisterEntities(EntityList& entities, bool replace);

    // Where the "HEAD" chunk's entity count lies, and the entities saved so far (binary save).
    std::uint64_t m_CountPosition = 0;
    int m_Count = 0;
    // Held from BeginSaveScene to EndSaveScene (binary).
    std::unique_ptr<System::ChunkWriter> m_ChunkWriter;
};

} // namespace Entities
