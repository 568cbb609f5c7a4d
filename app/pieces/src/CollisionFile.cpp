/*
 * Derives the name of an actor's collision file from its model resource, the resource's name plus
 * ".meshcol", and parses such a file into a CollisionModel from a copy held in memory.
 */
#include "Vorn/CollisionFile.h"

#include "Entities/Actor.h"
#include "System/FileAccessor.h"
#include "System/IResourceManager.h"
#include "System/Log.h"
#include "System/MemoryStream.h"

#include <memory>

namespace Vorn
{

System::TString GetCollisionFileName(const Entities::Actor& actor)
{
    const Entities::Actor::ModelHandle& model = actor.GetModel();
    System::IResourceManager* manager = model.GetManager();
    // An actor without a model, or whose resource the manager can't describe, gets an empty name
    // and not a bare ".meshcol".
    if (!manager || !model.GetId())
        return System::TString();
    System::ResourceInfos infos;
    if (!manager->GetResourceInfos(manager->GetResource(model.GetId()), &infos))
        return System::TString();
    return infos.Name + ".meshcol";
}

bool CollisionFile::Load(const System::TString& path, const char* kind)
{
    System::FileAccessor* files = System::FileAccessor::Inst();
    if (!files || !files->Exists(path))
    {
        Tprintf("ERROR> Couldn't find collision file '%s'...\n", path.c_str());
        return false;
    }
    std::unique_ptr<System::IDataStream> stream(files->Open(path, System::FileAccessor::Read));
    if (!stream || !stream->IsOpen())
        return false;
    Tprintf("LOADING>  Loading %s: '%s'...\n", kind, path.c_str());
    m_Bytes.resize(stream->GetSize());
    // Cuts the buffer to what was read: if 80 of 100 bytes arrive, the parser sees 80.
    m_Bytes.resize(stream->Read(m_Bytes.data(), m_Bytes.size()));
    System::MemoryStream memory(m_Bytes.data(), m_Bytes.size(), false);
    return LoadCollisionModel(memory, m_Model);
}

} // namespace Vorn
