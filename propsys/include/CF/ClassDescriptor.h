// The class factory's record of one registered class. It owns the class's property
// table, response table, event table and class meta data, and destroys them with itself.
#pragma once

#include "CF/ResponseTable.h"
#include "System/ClassId.h"

namespace System
{
class IDataStream;
}

namespace CF
{

class IPropContainer;
class Meta;
class MetaData;
class PropContainer;

class ClassDescriptor
{
public:
    using FactoryFunction = IPropContainer* (*)();
    using PredicateFunction = bool (*)();

    ClassDescriptor(const PropContainer* properties, const ResponseTable* responseTable,
                    const EventTable* eventTable, const Meta* meta, const ClassDescriptor* parentDesc,
                    FactoryFunction factory, PredicateFunction canBeTested, PredicateFunction canBeCopied,
                    int version, bool abstract, System::ClassId baseId, System::ClassId classId,
                    const char* name);
    ~ClassDescriptor();
    ClassDescriptor(const ClassDescriptor&) = delete;
    ClassDescriptor& operator=(const ClassDescriptor&) = delete;

    const PropContainer* GetProperties() const { return m_Properties; }
    const ResponseTable* GetResponseTable() const { return m_ResponseTable; }
    const EventTable* GetEventTable() const { return m_EventTable; }
    const Meta* GetMeta() const { return m_Meta; }
    // The base's descriptor when the class registered; null for a root class or a base
    // that was not registered.
    const ClassDescriptor* GetParentDesc() const { return m_ParentDesc; }
    // Null for an abstract class.
    FactoryFunction GetFactory() const { return m_Factory; }
    PredicateFunction GetCanBeTested() const { return m_CanBeTested; }
    PredicateFunction GetCanBeCopied() const { return m_CanBeCopied; }
    int GetVersion() const { return m_Version; }
    bool GetAbstract() const { return m_Abstract; }
    System::ClassId GetBaseId() const { return m_BaseId; }
    System::ClassId GetClassId() const { return m_ClassId; }
    const char* GetName() const { return m_Name; }

    // The first class meta-data object of exactly `metaClassId`, in this class or the
    // nearest parent descriptor that has one; null when none.
    MetaData* FindFirstMeta(System::ClassId metaClassId) const;

    // The "CLASSDUMP> " lines of the class, with its properties and their meta data.
    void Dump(System::IDataStream& stream, bool withProperties) const;

private:
    const PropContainer* m_Properties;
    const ResponseTable* m_ResponseTable;
    const EventTable* m_EventTable;
    const Meta* m_Meta;
    const ClassDescriptor* m_ParentDesc;
    FactoryFunction m_Factory;
    PredicateFunction m_CanBeTested;
    PredicateFunction m_CanBeCopied;
    int m_Version;
    bool m_Abstract;
    System::ClassId m_BaseId;
    System::ClassId m_ClassId;
    const char* m_Name; // the class's static literal, not copied
};

} // namespace CF
