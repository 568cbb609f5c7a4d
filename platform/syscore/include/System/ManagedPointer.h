// The handle through which an object holds one resource instance. The handle owns its instance: copying
// it makes a new instance of the same resource (CloneInstance), and replacing or destroying it gives the
// instance back (RemoveInstance). T names its resource kind with a static `ResourceClassId`.
#pragma once

#include "System/IManagedPointer.h"
#include "System/IResourceManager.h"

#include <utility>

namespace System
{

template <typename T> class ManagedPointer : public IManagedPointer
{
public:
    ManagedPointer() = default;
    ManagedPointer(const ManagedPointer& other) : m_Manager(other.m_Manager), m_Id(other.CloneId()) {}
    ManagedPointer(ManagedPointer&& other) noexcept
        : m_Manager(other.m_Manager), m_Id(std::exchange(other.m_Id, 0))
    {
    }
    ~ManagedPointer() override { ReleaseInstance(); }

    ManagedPointer& operator=(const ManagedPointer& other)
    {
        if (this != &other)
        {
            ReleaseInstance();
            m_Manager = other.m_Manager;
            m_Id = other.CloneId();
        }
        return *this;
    }
    ManagedPointer& operator=(ManagedPointer&& other) noexcept
    {
        if (this != &other)
        {
            ReleaseInstance();
            m_Manager = other.m_Manager;
            m_Id = std::exchange(other.m_Id, 0);
        }
        return *this;
    }

    ClassId GetClassId() const override { return T::ResourceClassId; }
    IResourceManager* GetManager() const override { return m_Manager; }
    void SetManager(IResourceManager* manager) override
    {
        if (manager != m_Manager)
            ReleaseInstance();
        m_Manager = manager;
    }
    EntityId GetId() const override { return m_Id; }
    void SetId(EntityId id) override
    {
        if (id != m_Id)
            ReleaseInstance();
        m_Id = id;
    }

    // The instance, or null when the handle holds none or its manager no longer knows the id.
    T* Get() const { return m_Manager && m_Id ? static_cast<T*>(m_Manager->Query(m_Id)) : nullptr; }
    T* operator->() const { return Get(); }

private:
    EntityId CloneId() const { return m_Manager && m_Id ? m_Manager->CloneInstance(m_Id) : 0; }
    void ReleaseInstance()
    {
        if (m_Manager && m_Id)
            m_Manager->RemoveInstance(m_Id);
        m_Id = 0;
    }

    IResourceManager* m_Manager = nullptr;
    EntityId m_Id = 0;
};

} // namespace System
