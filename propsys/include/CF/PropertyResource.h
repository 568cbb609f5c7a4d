// Binds a property handle to a resource: the resource's name (kept lower-cased), its
// manager (not owned) and its resource type.
#pragma once

#include "CF/IPropertyDesc.h"
#include "System/ClassId.h"
#include "System/TString.h"

namespace System
{
class IResourceManager;
}

namespace CF
{

class PropertyResource
{
public:
    // The handle, with a reference of the caller's own; empty when none.
    PropertyHandle GetProperty() const { return m_Property; }
    void SetInstance(PropertyHandle property) { m_Property = std::move(property); }

    const System::TString& GetName() const { return m_Name; }
    void SetName(const System::TString& name)
    {
        m_Name = name;
        m_Name.LowerCase();
    }
    System::IResourceManager* GetManager() const { return m_Manager; }
    void SetManager(System::IResourceManager* manager) { m_Manager = manager; }
    System::ClassId GetType() const { return m_Type; }
    void SetType(System::ClassId type) { m_Type = type; }

private:
    PropertyHandle m_Property;
    System::TString m_Name;
    System::IResourceManager* m_Manager = nullptr;
    System::ClassId m_Type = 0;
};

} // namespace CF
