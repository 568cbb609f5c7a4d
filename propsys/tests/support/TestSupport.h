// What several test files share: a dump stream and a resource manager that keeps its
// resources by name.
#pragma once

#include "System/IResourceManager.h"
#include "System/Log.h"
#include "System/MemoryStream.h"
#include "System/TMap.h"
#include "System/TString.h"
#include "System/TVector.h"
#include "TestSupport/LogCapture.h"

namespace PropTest
{

// A stream over a buffer of its own, for dumps.
class TextStream
{
public:
    TextStream() : Stream(m_Buffer, sizeof(m_Buffer), false) {}
    System::TString Text() const { return System::TString(m_Buffer, Stream.Tell()); }

    System::MemoryStream Stream;

private:
    char m_Buffer[1 << 16];
};

struct FakeMesh
{
    static constexpr System::ClassId ResourceClassId = 0x7E57AE51;
};

// Resources are names; "missing" cannot be loaded. Records every name asked for.
class FakeMeshManager : public System::IResourceManager
{
public:
    FakeMeshManager();
    ~FakeMeshManager() override;

    const char* GetName() const override { return "FakeMeshManager"; }
    System::EntityId GetId() const override { return 0x7E57AE50; }

    bool Load(const System::TString& name, LoadCallback callback, System::ClassId classId, void* userData,
              unsigned flags) override;
    bool GetResourceInfos(System::EntityId resourceId, System::ResourceInfos* infos) const override;
    bool GetResources(System::TVector<System::EntityId>* resourceIds) const override;
    System::EntityId Instanciate(System::EntityId resourceId) override;
    void RemoveInstance(System::EntityId instanceId) override { m_Instances.erase(instanceId); }
    void* Query(System::EntityId instanceId) override;
    bool Exists(System::EntityId instanceId) const override { return m_Instances.count(instanceId) != 0; }
    System::EntityId GetResource(System::EntityId instanceId) const override;
    System::EntityId GetResourceIdFromName(const System::TString& name) const override;
    void GetFileExts(System::TVector<System::TString>*) const override {}
    bool StripOffExtension() const override { return StripsExtension; }
    void ReloadAllResources() override {}
    void ReloadResource(System::EntityId) override {}
    void ProcessPendingLoads() override {}
    System::EntityId CloneInstance(System::EntityId instanceId) override
    {
        return Instanciate(GetResource(instanceId));
    }
    void OnResourceDestroyed(System::EntityId) override {}

    // A resource of that name, loaded at once.
    System::EntityId AddResource(const System::TString& name);
    std::size_t InstanceCount() const { return m_Instances.size(); }

    bool StripsExtension = false;
    System::TVector<System::TString> LoadRequests;

private:
    System::TMap<System::EntityId, System::TString> m_Resources;
    System::TMap<System::EntityId, System::EntityId> m_Instances; // instance -> resource
    System::EntityId m_NextId = 1;
};

} // namespace PropTest
