// XML object files: every object of the document, read into the property test classes (meshes from the
// fake manager).
#include "FuzzSupport.h"
#include "ObjectClasses.h"

#include "CF/IPropContainer.h"
#include "CF/XMLLoader.h"
#include "System/MemoryStream.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<Fuzz::ObjectClasses>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // No terminating zero after the text: the reader adds its own.
    const Fuzz::InputCopy input(data, size);
    System::MemoryStream stream(input.Data(), input.Size(), false);
    CF::XMLLoader loader(stream);
    System::TVector<CF::IPropContainer*> objects;
    loader.Load(&objects, 0, CF::LoadingSessionHolder(), false, nullptr);
    for (CF::IPropContainer* object : objects)
        object->Destruct(true);
    return 0;
}
