// Profile files: the input is profile 0 of the current player, loaded by the profiles manager.
#include "FuzzSupport.h"
#include "ProfileRecord.h"

namespace
{

struct Rig
{
    Rig()
    {
        Fuzz::SilenceLog();
        (new Fuzz::ProfilesManager)->PreInitialize(1);
        Save::ProfilesManager::Inst()->SetCurrentPlayer(Fuzz::ProfilePlayer);
    }
    ~Rig() { Save::ProfilesManager::DestroyInst(); }

    Fuzz::Folders folders;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::Once<Rig>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Rig& rig = Fuzz::Once<Rig>();
    rig.folders.WriteUserFile(Fuzz::ProfileFile, Fuzz::Text(data, size));
    Save::ProfilesManager::Inst()->Initialize();
    return 0;
}
