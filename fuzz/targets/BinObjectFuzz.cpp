// Binary object files: object records read one after the other until the data ends or breaks, in this
// machine's byte order and in the other, into the property test classes (meshes from the fake manager).
#include "FuzzSupport.h"
#include "ObjectClasses.h"

#include "CF/BinLoader.h"
#include "CF/IPropContainer.h"
#include "System/MemoryStream.h"

namespace
{

void Load(const std::uint8_t* data, std::size_t size, bool swap)
{
    const Fuzz::InputCopy input(data, size);
    System::MemoryStream stream(input.Data(), input.Size(), swap);
    CF::BinLoader loader(stream);
    System::TVector<CF::IPropContainer*> objects;
    for (std::uint64_t at = 0; at < input.Size() && loader.WasReadWhole(); at = stream.Tell())
    {
        loader.Load(&objects, 1, CF::LoadingSessionHolder(), false, nullptr);
        // A record passed over without reading would loop here, not in the loader.
        if (stream.Tell() <= at)
            break;
    }
    for (CF::IPropContainer* object : objects)
        object->Destruct(true);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<Fuzz::ObjectClasses>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Load(data, size, false);
    Load(data, size, true);
    return 0;
}
