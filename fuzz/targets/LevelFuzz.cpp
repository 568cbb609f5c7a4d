// Level files: the input read as the level editor reads a level, as a binary level (in this machine's byte
// order, in the other, and after a play snapshot's byte-order tag) and as an XML level, into pieces that are
// not registered (objects of other classes among them are dropped by the page, here destroyed).
#include "FuzzSupport.h"

#include "CF/ClassFactory.h"
#include "System/MemoryStream.h"
#include "Vorn/LevelFiles.h"
#include "Vorn/LevelProperties.h"
#include "Vorn/StartLevelPOI.h"

namespace
{

struct LevelClasses
{
    LevelClasses()
    {
        Vorn::LevelProperties::RegClass();
        Vorn::StartLevelPOI::RegClass();
        CF::ClassFactory::Inst().BuildInheritanceTable();
    }
};

void Read(const std::uint8_t* data, std::size_t size, bool binary, bool swap, std::int64_t start)
{
    const Fuzz::InputCopy input(data, size);
    System::MemoryStream stream(input.Data(), input.Size(), swap);
    if (!stream.Seek(start, System::IDataStream::SeekStart))
        return;
    Entities::LoadSave::EntityList entities;
    Vorn::LevelFiles::ReadLevel(stream, binary, entities);
    for (Entities::SceneEntity* entity : entities)
        entity->Destruct(true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<LevelClasses>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::SilenceLog();
    Read(data, size, true, false, 0);
    Read(data, size, true, true, 0);
    Read(data, size, true, false, 4);
    Read(data, size, false, false, 0);
    return 0;
}
