// Scene files: the input read as a binary scene in this machine's byte order and in the other, and as an
// XML scene, without registering, into scene entities (the property test classes among them are dropped).
#include "FuzzSupport.h"
#include "ObjectClasses.h"

#include "CF/BinLoader.h"
#include "CF/ClassFactory.h"
#include "CF/XMLLoader.h"
#include "Entities/LoadSave.h"
#include "Entities/SceneEntity.h"
#include "System/MemoryStream.h"

namespace
{

struct SceneClasses
{
    SceneClasses()
    {
        Entities::SceneEntity::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
    }

    Fuzz::ObjectClasses objects;
};

void Destroy(const Entities::LoadSave::EntityList& entities)
{
    for (Entities::SceneEntity* entity : entities)
        entity->Destruct(true);
}

void LoadBinary(const std::uint8_t* data, std::size_t size, bool swap)
{
    const Fuzz::InputCopy input(data, size);
    System::MemoryStream stream(input.Data(), input.Size(), swap);
    CF::BinLoader loader(stream);
    Entities::LoadSave scene;
    Entities::LoadSave::EntityList entities;
    System::TVector<unsigned> positions;
    scene.LoadFullSceneFrom(&loader, &entities, false, false, true, &positions);
    Destroy(entities);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<SceneClasses>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    LoadBinary(data, size, false);
    LoadBinary(data, size, true);

    const Fuzz::InputCopy input(data, size);
    System::MemoryStream stream(input.Data(), input.Size(), false);
    CF::XMLLoader loader(stream);
    Entities::LoadSave scene;
    Entities::LoadSave::EntityList entities;
    scene.LoadFullSceneFrom(&loader, &entities, false, false, true);
    Destroy(entities);
    return 0;
}
